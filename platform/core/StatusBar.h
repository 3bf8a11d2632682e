#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QString>

// A status bar with two text panels: panel 0 of a fixed width, panel 1 reaching to the
// right edge. Qt's temporary status messages are never used, so nothing writes over them.
class TStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);

    void setPanelText(int panel, const QString &text);
    QString panelText(int panel) const;
    QLabel *panel(int index) const { return index == 0 ? m_panel0 : m_panel1; }

private:
    QLabel *m_panel0;
    QLabel *m_panel1;
};
