#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QString>

class QSizeGrip;

// A status bar with two text panels: the count panel of a fixed width at the left end,
// the hint panel from its end to the right edge, with the size grip in its corner. Qt's
// temporary status messages are never used, so nothing writes over them.
class TStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);

    // The two panels and no other, so that no number can reach a panel it does not name.
    enum class Panel { Count, Hint };

    void setPanelText(Panel panel, const QString &text);
    QString panelText(Panel panel) const;
    QLabel *panel(Panel panel) const { return panel == Panel::Count ? m_countPanel : m_hintPanel; }
    QSizeGrip *sizeGrip() const { return m_grip; }

    static constexpr int countPanelWidth = 98;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placePanels();
    void fitCountPanel();

    QLabel *m_countPanel;
    QLabel *m_hintPanel;
    QSizeGrip *m_grip;
};
