#include "platform/help/WinHelp.h"

#include "platform/help/HelpViewer.h"

bool WinHelpA(QWidget *window, const QString &helpFile, unsigned command, quintptr data)
{
    HelpViewer *viewer = HelpViewer::instance();
    return viewer && viewer->request(window, helpFile, command, data);
}

void setHelpRecorder(HelpRecorder recorder)
{
    if (HelpViewer *viewer = HelpViewer::instance())
        viewer->setRecorder(std::move(recorder));
}
