#include "styles/GroupBoxStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <qdrawutil.h>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

#include <climits>

namespace {

// A fresh instance of the style the application runs with (the platform theme's, or
// one chosen on the command line), for the proxy to own.
QStyle *applicationStyleCopy()
{
    const QStyle *app = QApplication::style();
    return app ? QStyleFactory::create(app->name()) : nullptr;
}

// From the group's left edge to its caption.
constexpr int captionIndent = 6;

} // namespace

GroupBoxStyle::GroupBoxStyle() : QProxyStyle(applicationStyleCopy()) {}

int GroupBoxStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                             QStyleHintReturn *returnData) const
{
    if (hint == SH_GroupBox_TextLabelVerticalAlignment)
        return Qt::AlignVCenter;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect GroupBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                    SubControl subControl, const QWidget *widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    // A caption at the left edge would leave no frame corner before it: set it in.
    const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control == CC_GroupBox && group &&
        (subControl & (SC_GroupBoxLabel | SC_GroupBoxCheckBox))) {
        const int left = qMin(
            QProxyStyle::subControlRect(control, option, SC_GroupBoxLabel, widget).left(),
            group->subControls & SC_GroupBoxCheckBox
                ? QProxyStyle::subControlRect(control, option, SC_GroupBoxCheckBox, widget).left()
                : INT_MAX);
        if (left - group->rect.left() < captionIndent)
            rect.translate(captionIndent - (left - group->rect.left()), 0);
    }
    return rect;
}

void GroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                       QPainter *painter, const QWidget *widget) const
{
    const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control != CC_GroupBox || !group || group->text.isEmpty() ||
        !(group->subControls & SC_GroupBoxFrame)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Styles differ in where they put the frame (Fusion always below the caption), so
    // the frame is drawn here: an etched line in the palette's shades whose top edge
    // runs through the middle of the caption, broken where the caption stands.
    QRect caption = subControlRect(CC_GroupBox, group, SC_GroupBoxLabel, widget);
    if (group->subControls & SC_GroupBoxCheckBox)
        caption |= subControlRect(CC_GroupBox, group, SC_GroupBoxCheckBox, widget);
    QRect frame = group->rect;
    frame.setTop(caption.center().y());
    painter->save();
    painter->setClipRegion(QRegion(group->rect).subtracted(caption.adjusted(-2, 0, 2, 0)),
                           Qt::IntersectClip);
    qDrawShadeRect(painter, frame, group->palette, true, 1, 0);
    painter->restore();
    QStyleOptionGroupBox rest(*group);
    rest.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

void GroupBoxStyle::installOnGroups(QWidget *window)
{
    for (QGroupBox *group : window->findChildren<QGroupBox *>()) {
        auto *style = new GroupBoxStyle;
        style->setParent(group);
        group->setStyle(style);
    }
}
