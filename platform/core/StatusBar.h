#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QString>

class QSizeGrip;

// A status bar with two text panels: panel 0 of a fixed width at the left end, panel 1
// from the end of panel 0 to the right edge, with the size grip in its corner. Qt's
// temporary status messages are never used, so nothing writes over them.
class TStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);

    void setPanelText(int panel, const QString &text);
    QString panelText(int panel) const;
    QLabel *panel(int index) const { return index == 0 ? m_panel0 : m_panel1; }
    QSizeGrip *sizeGrip() const { return m_grip; }

    static constexpr int panel0Width = 98;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placePanels();

    QLabel *m_panel0;
    QLabel *m_panel1;
    QSizeGrip *m_grip;
};
