// The program's entry point: creates the five windows, shows the main window and runs
// the message loop until it closes.
#include <QSettings>

#include <memory>

#include "OrbelainVersion.h"
#include "platform/core/Application.h"
#include "platform/fonts/FontSubstitutes.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Translations.h"
#include "resources/WindowIcon.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

#ifdef ORBELAIN_SESSION_TEST
// The test-only build of the program plays a scripted session once the main window shows.
void startSessionTest();
#endif

namespace {

// Qt's own dialogs keep their state in its settings under "QtProject" (the file dialog its
// history, last folder, view mode and column widths, at every Save As). The program stores
// nothing, so that state lives in memory for the run: the user-scope settings files go to
// a folder below /dev/null, which no one (root included) can create, so every write fails
// before any file, folder or lock is made; and the settings object returned, held for the
// whole run, keeps Qt's shared in-memory copy, which every later dialog reads.
std::unique_ptr<QSettings> keepQtSettingsInMemory()
{
    const QString nowhere = QStringLiteral("/dev/null/orbelain");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("QtProject"));
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    // Before any dialog exists.
    const std::unique_ptr<QSettings> qtSettings = keepQtSettingsInMemory();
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
