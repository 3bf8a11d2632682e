#include "styles/TextFit.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionGroupBox>

#include <cmath>

#include "platform/core/LetterSpacing.h"

namespace {

constexpr char designGeometry[] = "orbelainDesignGeometry";

bool isFittable(const QWidget *w)
{
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return true;
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().isEmpty() && !label->wordWrap();
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->isReadOnly();
    return false;
}

// Where the control may extend to, in its parent's coordinates.
QRect parentRoom(const QWidget *parent)
{
    if (const auto *group = qobject_cast<const QGroupBox *>(parent)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxFrame;
        // Inside the frame line, which is one or two pixels wide.
        return group->style()
            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group)
            .adjusted(2, 2, -2, -2);
    }
    // A page of a page control is sized only when it is first shown: its room is the
    // page area.
    if (const auto *stack = qobject_cast<const QStackedWidget *>(parent->parentWidget()))
        return QRect(QPoint(0, 0), stack->contentsRect().size());
    return parent->contentsRect();
}

// The size the text needs, and how much of it is the text itself (the rest being the
// indicator, margins and frame).
struct Need
{
    QSize size;
    qreal textWidth;
};

Need needOf(const QWidget *w)
{
    const QFontMetricsF fm(w->font());
    if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
        // The edit's own margins: two pixels each side, one for the caret, and the frame.
        const qreal text = fm.horizontalAdvance(edit->text());
        const int chrome = 2 * 2 + 1 + (edit->hasFrame() ? 2 * 2 : 0);
        const QMargins m = edit->textMargins();
        return {QSize(int(std::ceil(text)) + chrome + m.left() + m.right(),
                      int(std::ceil(fm.height())) + (edit->hasFrame() ? 4 : 0)),
                text};
    }
    const QString text = qobject_cast<const QLabel *>(w)
                             ? static_cast<const QLabel *>(w)->text()
                             : static_cast<const QAbstractButton *>(w)->text();
    QString shown = text;
    if (!qobject_cast<const QLabel *>(w) || static_cast<const QLabel *>(w)->buddy())
        shown.remove(QLatin1Char('&'));
    const qreal advance = fm.horizontalAdvance(shown);
    // The ink may reach past the advance (italic, wide last glyph).
    const qreal ink = fm.boundingRect(shown).right() + 1;
    const qreal textWidth = qMax(advance, ink);
    QSize hint = w->sizeHint();
    // sizeHint rounds the advance; make sure the ink fits too.
    const int extra = int(std::ceil(textWidth)) - int(std::ceil(advance));
    if (extra > 0)
        hint.rwidth() += extra;
    // A caption needs its line's height; the indicator beside it is the style's and does
    // not make the button taller than laid out.
    hint.setHeight(int(std::ceil(fm.height())));
    return {hint, textWidth};
}

void setLetterSpacing(QWidget *w, qreal spacing)
{
    QFont font = w->font();
    if (font.letterSpacingType() == QFont::AbsoluteSpacing && font.letterSpacing() == spacing)
        return;
    if (spacing == 0 && font.letterSpacing() == 0)
        return;
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    w->setFont(font);
}

} // namespace

void fitText(QWidget *control)
{
    QWidget *parent = control->parentWidget();
    if (!parent || !isFittable(control))
        return;
    if (parent->layout() && parent->layout()->indexOf(control) >= 0)
        return; // a layout sizes it
    QVariant design = control->property(designGeometry);
    if (!design.isValid()) {
        design = control->geometry();
        control->setProperty(designGeometry, design);
    }
    const QRect layoutRect = design.toRect();
    setLetterSpacing(control, 0);
    const Need need = needOf(control);

    // The room: up to the parent's inner edge, and not onto a sibling that stands beside
    // or below the control as laid out.
    const QRect room = parentRoom(parent);
    int right = room.right();
    int bottom = room.bottom();
    const int wantedHeight = qMax(layoutRect.height(), need.size.height());
    for (const QObject *child : parent->children()) {
        const auto *sibling = qobject_cast<const QWidget *>(child);
        if (!sibling || sibling == control || sibling->isWindow() || sibling->isHidden())
            continue;
        const QRect s = sibling->geometry();
        const bool rowsMeet =
            s.top() < layoutRect.top() + wantedHeight && s.bottom() >= layoutRect.top();
        if (rowsMeet && s.left() > layoutRect.right())
            right = qMin(right, s.left() - 1);
    }
    const int width =
        qMax(layoutRect.width(), qMin(need.size.width(), right - layoutRect.left() + 1));
    for (const QObject *child : parent->children()) {
        const auto *sibling = qobject_cast<const QWidget *>(child);
        if (!sibling || sibling == control || sibling->isWindow() || sibling->isHidden())
            continue;
        const QRect s = sibling->geometry();
        const bool columnsMeet =
            s.left() < layoutRect.left() + width && s.right() >= layoutRect.left();
        if (columnsMeet && s.top() > layoutRect.bottom())
            bottom = qMin(bottom, s.top() - 1);
    }
    const int height = qMax(layoutRect.height(), qMin(wantedHeight, bottom - layoutRect.top() + 1));
    control->setGeometry(QRect(layoutRect.topLeft(), QSize(width, height)));

    // Still too narrow: set the letters closer, just enough.
    if (need.size.width() > width) {
        const qreal chrome = need.size.width() - need.textWidth;
        LetterSpacing::closestThatFits([&](qreal spacing) {
            setLetterSpacing(control, spacing);
            return needOf(control).textWidth + chrome <= width;
        });
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setCursorPosition(0);
}

namespace {

class TextKeeper : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            if (watched->isWidgetType())
                fitAll(static_cast<QWidget *>(watched));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

    static void fitAll(QWidget *window)
    {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (isFittable(w))
                fitText(w);
        }
    }
};

} // namespace

void keepTextsWhole(QWidget *window)
{
    auto *keeper = new TextKeeper(window);
    window->installEventFilter(keeper);
    // A hidden window is fitted when it is shown: measuring its texts now would load
    // faces that start-up, which shows the main window alone, does not draw.
    if (window->isVisible())
        TextKeeper::fitAll(window);
}
