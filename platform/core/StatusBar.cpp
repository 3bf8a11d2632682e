#include "platform/core/StatusBar.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSizeGrip>
#include <QStyle>
#include <qdrawutil.h>

#include "platform/core/Contrast.h"

namespace {

// Between the panels' frame lines and the bar, enough to see the frame in any palette.
constexpr qreal frameContrast = 1.8;

// A status panel: a sunken frame whose lines stand out from the bar whatever the palette
// (a dark theme's shadow colour can be next to its window colour), and text that stops
// at the panel's inner edge (a label draws a text wider than itself on past its margins,
// under the size grip).
class PanelLabel : public QLabel
{
public:
    explicit PanelLabel(QWidget *parent) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor window = palette().color(QPalette::Window);
        QPalette lines = palette();
        lines.setColor(QPalette::Dark,
                       withContrast(palette().color(QPalette::Dark), window, frameContrast));
        // Around the whole panel: the frame rectangle follows the contents margins, which
        // keep the hint clear of the grip, and would put the lines outside the panel.
        qDrawShadePanel(&painter, rect(), lines, true, 1);
        const QMargins margins = contentsMargins();
        QRect room = rect().adjusted(1 + margins.left(), 1 + margins.top(), -1 - margins.right(),
                                     -1 - margins.bottom());
        painter.setClipRect(room);
        // A framed label's text keeps half an x of indent, as QLabel's does.
        room.setLeft(room.left() + fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2);
        style()->drawItemText(&painter, room,
                              QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), text(), foregroundRole());
    }
};

} // namespace

#include "platform/core/LetterSpacing.h"

TStatusBar::TStatusBar(QWidget *parent)
    : QStatusBar(parent), m_countPanel(new PanelLabel(this)), m_hintPanel(new PanelLabel(this)),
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
    if (which == Panel::Count)
        fitCountPanel();
}

void TStatusBar::fitCountPanel()
{
    // The count panel is narrow and the installed Japanese faces are wider than the ones
    // it was drawn for: a count of four or five digits would lose its last digit, which
    // reads as another count. Set the letters closer, just enough, rather than cut it off.
    // Only the spacing is the panel's own; the rest follows the bar's font.
    QFont own;
    own.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    m_countPanel->setFont(own);
    QFont font = m_countPanel->font();
    const QString text = m_countPanel->text();
    const auto textWidth = [&text](const QFont &f) {
        const QFontMetricsF fm(f);
        // The ink may reach past the advance.
        return qMax(fm.horizontalAdvance(text), fm.boundingRect(text).right() + 1);
    };
    // The frame, margins and indent around the text.
    const qreal chrome =
        m_countPanel->sizeHint().width() - QFontMetricsF(font).horizontalAdvance(text);
    const auto fits = [&](qreal spacing) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        return textWidth(font) + chrome <= m_countPanel->width();
    };
    qreal spacing = 0;
    if (!text.isEmpty() && !fits(0))
        spacing = LetterSpacing::closestThatFits(fits);
    if (spacing != 0) {
        own.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        m_countPanel->setFont(own);
    }
}

void TStatusBar::changeEvent(QEvent *event)
{
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitCountPanel();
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
    fitCountPanel();
    m_hintPanel->setGeometry(countPanelWidth, 0, qMax(0, width() - countPanelWidth), h);
    const QSize grip = m_grip->sizeHint().boundedTo(QSize(h, h));
    m_grip->setGeometry(m_hintPanel->width() - grip.width(), h - grip.height(), grip.width(),
                        grip.height());
    m_grip->raise();
    // The hint's text stops short of the grip.
    m_hintPanel->setContentsMargins(0, 0, grip.width(), 0);
}
