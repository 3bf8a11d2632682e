#include "platform/help/HelpKeys.h"

#include "platform/help/HelpKeyFilter.h"

void installHelpKeys(QWidget *window, unsigned command)
{
    if (!window)
        return;
    if (HelpKeyFilter *keys = HelpKeyFilter::of(window))
        keys->setCommand(command);
    else
        new HelpKeyFilter(window, command);
}
