#include "platform/core/StatusBar.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QSizeGrip>

TStatusBar::TStatusBar(QWidget *parent)
    : QStatusBar(parent), m_countPanel(new QLabel(this)), m_hintPanel(new QLabel(this)),
      m_grip(new QSizeGrip(m_hintPanel))
{
    // The panels are placed by hand: QStatusBar's own layout leaves gaps between its
    // items and keeps its grip outside the last one.
    setSizeGripEnabled(false);
    for (QLabel *p : {m_countPanel, m_hintPanel}) {
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setTextFormat(Qt::PlainText);
        p->setMinimumWidth(0);
    }
    placePanels();
}

void TStatusBar::setPanelText(Panel which, const QString &text)
{
    panel(which)->setText(text);
}

QString TStatusBar::panelText(Panel which) const
{
    return panel(which)->text();
}

void TStatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    placePanels();
}

void TStatusBar::showEvent(QShowEvent *event)
{
    QStatusBar::showEvent(event);
    placePanels();
}

void TStatusBar::placePanels()
{
    const int h = height();
    m_countPanel->setGeometry(0, 0, countPanelWidth, h);
    m_hintPanel->setGeometry(countPanelWidth, 0, qMax(0, width() - countPanelWidth), h);
    const QSize grip = m_grip->sizeHint().boundedTo(QSize(h, h));
    m_grip->setGeometry(m_hintPanel->width() - grip.width(), h - grip.height(), grip.width(),
                        grip.height());
    m_grip->raise();
    // The hint's text stops short of the grip.
    m_hintPanel->setContentsMargins(0, 0, grip.width(), 0);
}
