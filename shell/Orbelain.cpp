// The program's entry point: creates the five windows, shows the main window and runs
// the message loop until it closes.
#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

#ifdef ORBELAIN_SESSION_TEST
// The test-only build of the program plays a scripted session once the main window shows.
void startSessionTest();
#endif

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    Started started;
    try {
        started = startProgram();
        createForms();
        Form1->show();
#ifdef ORBELAIN_SESSION_TEST
        startSessionTest();
#endif
        app.exec();
    } catch (const Exception &e) {
        app.showException(e);
    } catch (const std::exception &e) {
        app.showException(e);
    }
    destroyForms();
    return 0;
}
