#include "platform/core/StatusBar.h"

TStatusBar::TStatusBar(QWidget *parent)
    : QStatusBar(parent), m_panel0(new QLabel(this)), m_panel1(new QLabel(this))
{
    for (QLabel *p : {m_panel0, m_panel1}) {
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setTextFormat(Qt::PlainText);
        p->setMinimumWidth(0);
        p->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // Fixed, not ignored: the bar's layout must leave panel 0 its width even when empty.
    m_panel0->setFixedWidth(98);
    m_panel0->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    addWidget(m_panel0, 0);
    addWidget(m_panel1, 1);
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
