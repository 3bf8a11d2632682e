#pragma once

#include <QProxyStyle>

class QTabWidget;

// Page tabs with half the usual space beside their captions, so that the four tabs of
// the environment dialog fit in one row without scroll buttons, as a narrow page control
// shows them.
class CompactTabStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CompactTabStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

    // Gives the tab bar of the page control this style (owned by the tab bar).
    static void install(QTabWidget *pages);
};
