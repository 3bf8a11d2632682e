#pragma once

#include <QProxyStyle>

class QWidget;

// Group boxes whose frame line runs through the middle of the caption, the caption
// standing in a gap of the line, as the platform the layouts were drawn on shows them:
// the controls laid out just below the caption then stand inside the frame. Draws over
// the application's style.
class GroupBoxStyle : public QProxyStyle
{
    Q_OBJECT
public:
    GroupBoxStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

    // Gives every group box of the window this style (owned by the group box).
    static void installOnGroups(QWidget *window);
};
