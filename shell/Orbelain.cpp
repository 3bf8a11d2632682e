// The program's entry point: creates the five windows, shows the main window and runs
// the message loop until it closes.

#include "OrbelainVersion.h"
#include "platform/core/Application.h"
#include "platform/core/FontSubstitutes.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Translations.h"
#include "resources/WindowIcon.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    try {
        QCoreApplication::setApplicationName(QStringLiteral(ORBELAIN_PRODUCT_NAME));
        QCoreApplication::setApplicationVersion(QStringLiteral(ORBELAIN_VERSION));
        QGuiApplication::setDesktopFileName(QStringLiteral(ORBELAIN_APP_ID));
        QGuiApplication::setWindowIcon(orbelainWindowIcon());
        loadJapaneseTranslations();
        installJapaneseFaceSubstitutions();
        useJapaneseInterfaceFont();
        createForms();
        Form1->show();
        app.exec();
    } catch (const Exception &e) {
        app.showException(e);
    } catch (const std::exception &e) {
        app.showException(e);
    }
    destroyForms();
    return 0;
}
