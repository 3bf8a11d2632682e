#pragma once

#include <QProxyStyle>

class QComboBox;

// Drop-down lists that open as a scrolling list of their visible-item count. Some styles
// open a list you cannot type into as a menu of every item, which for a machine's whole
// font list covers the screen.
class ListPopupStyle : public QProxyStyle
{
    Q_OBJECT
public:
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // Gives the combo box this style (owned by the combo box).
    static void install(QComboBox *combo);
};
