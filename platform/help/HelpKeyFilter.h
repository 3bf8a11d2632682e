#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The help keys of one window (see installHelpKeys): a child of the window that watches the
// application's events for F1, Shift+F1 and the "what's this" clicks aimed at the window,
// its controls and its open menus.
class HelpKeyFilter : public QObject
{
    Q_OBJECT
public:
    HelpKeyFilter(QWidget *window, unsigned command);

    // The help keys a window has, or null.
    static HelpKeyFilter *of(const QWidget *window);

    void setCommand(unsigned command) { m_command = command; }

    // The help context that F1 asks for when it reaches this widget (a control, a menu or a
    // pop-up of the window), 0 for none.
    int contextFor(QWidget *target) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool serves(QWidget *target) const;
    void send(int context) const;
    void closeMenus() const;

    QWidget *m_window;
    unsigned m_command;
};
