#include "styles/CompactTabStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

namespace {

QStyle *applicationStyleCopy()
{
    const QStyle *app = QApplication::style();
    return app ? QStyleFactory::create(app->name()) : nullptr;
}

} // namespace

CompactTabStyle::CompactTabStyle() : QProxyStyle(applicationStyleCopy()) {}

int CompactTabStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                 const QWidget *widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_TabBarTabHSpace ? value / 2 : value;
}

void CompactTabStyle::drawControl(ControlElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab || (element != CE_TabBarTab && element != CE_TabBarTabLabel)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // A platform theme's style may itself be a proxy (qt6ct's is): the style underneath
    // then lays the caption out with its own, full tab spacing inside the narrower tab and
    // cuts it at both ends. So only the tab's shape is the style's; the caption is
    // centred in the whole tab here.
    if (element == CE_TabBarTab)
        QProxyStyle::drawControl(CE_TabBarTabShape, tab, painter, widget);
    QRect area = tab->rect;
    if (!(tab->state & State_Selected)) {
        const int shift = pixelMetric(PM_TabBarTabShiftVertical, tab, widget);
        if (tab->shape == QTabBar::RoundedNorth || tab->shape == QTabBar::TriangularNorth)
            area.translate(0, shift);
        else if (tab->shape == QTabBar::RoundedSouth || tab->shape == QTabBar::TriangularSouth)
            area.translate(0, -shift);
    }
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    drawItemText(painter, area, flags, tab->palette, tab->state & State_Enabled, tab->text,
                 QPalette::WindowText);
    if (tab->state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*tab);
        focus.rect = itemTextRect(tab->fontMetrics, area, flags, true, tab->text)
                         .adjusted(-2, -1, 2, 1)
                         .intersected(tab->rect.adjusted(1, 1, -1, -1));
        drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}

void CompactTabStyle::install(QTabWidget *pages)
{
    QTabBar *bar = pages->tabBar();
    auto *style = new CompactTabStyle;
    style->setParent(bar);
    bar->setStyle(style);
}
