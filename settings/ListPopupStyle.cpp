#include "settings/ListPopupStyle.h"

#include <QComboBox>

int ListPopupStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ListPopupStyle::install(QComboBox *combo)
{
    auto *style = new ListPopupStyle;
    style->setParent(combo);
    combo->setStyle(style);
}
