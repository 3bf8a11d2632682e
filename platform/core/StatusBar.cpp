#include "platform/core/StatusBar.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QSizeGrip>

TStatusBar::TStatusBar(QWidget *parent)
    : QStatusBar(parent), m_panel0(new QLabel(this)), m_panel1(new QLabel(this)),
      m_grip(new QSizeGrip(m_panel1))
{
    // The panels are placed by hand: QStatusBar's own layout leaves gaps between its
    // items and keeps its grip outside the last one.
    setSizeGripEnabled(false);
    for (QLabel *p : {m_panel0, m_panel1}) {
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setTextFormat(Qt::PlainText);
        p->setMinimumWidth(0);
    }
    placePanels();
}

void TStatusBar::setPanelText(int index, const QString &text)
{
    if (QLabel *p = panel(index))
        p->setText(text);
}

QString TStatusBar::panelText(int index) const
{
    const QLabel *p = panel(index);
    return p ? p->text() : QString();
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
    m_panel0->setGeometry(0, 0, panel0Width, h);
    m_panel1->setGeometry(panel0Width, 0, qMax(0, width() - panel0Width), h);
    const QSize grip = m_grip->sizeHint().boundedTo(QSize(h, h));
    m_grip->setGeometry(m_panel1->width() - grip.width(), h - grip.height(), grip.width(),
                        grip.height());
    m_grip->raise();
    // The hint's text stops short of the grip.
    m_panel1->setContentsMargins(0, 0, grip.width(), 0);
}
