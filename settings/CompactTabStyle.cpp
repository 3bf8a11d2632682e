#include "settings/CompactTabStyle.h"

#include <QTabBar>
#include <QTabWidget>

int CompactTabStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                 const QWidget *widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_TabBarTabHSpace ? value / 2 : value;
}

void CompactTabStyle::install(QTabWidget *pages)
{
    QTabBar *bar = pages->tabBar();
    auto *style = new CompactTabStyle;
    style->setParent(bar);
    bar->setStyle(style);
}
