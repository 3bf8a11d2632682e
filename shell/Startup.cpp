#include "shell/Startup.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "OrbelainVersion.h"
#include "platform/core/Translations.h"
#include "platform/fonts/FontSubstitutes.h"
#include "platform/fonts/FontconfigLoad.h"
#include "resources/WindowIcon.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Unit1.h"
#include "shell/Unit4.h"

namespace {

// Qt's own dialogs keep their state in its settings under "QtProject" (the file dialog its
// history, last folder, view mode and column widths, at every Save As). The user-scope
// settings files go to a folder below /dev/null, which no one (root included) can create,
// so every write fails before any file, folder or lock is made; and the settings object
// returned, held for the whole run, keeps Qt's shared in-memory copy, which every later
// dialog reads.
std::unique_ptr<QSettings> keepQtSettingsInMemory()
{
    const QString nowhere = QStringLiteral("/dev/null/orbelain");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("QtProject"));
}

// Keeps Qt's plugin folders out of sight while it lives. Qt reads the menu bar's overflow
// icon (a PNG of its own) by first loading every image-format plugin it knows of to ask
// whether it reads PNG: GIF, ICO, JPEG and SVG with QtSvg and libjpeg, which nothing needs
// at start-up. Qt learns of the plugins at the first image read: made while no folder is in
// sight, that read leaves it knowing none, and it takes its own PNG reader at once. Given
// back, the folders are searched again, so that the plugins are there when an image needs
// them.
class PluginFoldersAside
{
public:
    PluginFoldersAside() : m_folders(QCoreApplication::libraryPaths())
    {
        QCoreApplication::setLibraryPaths({});
    }
    ~PluginFoldersAside() { QCoreApplication::setLibraryPaths(m_folders); }
    PluginFoldersAside(const PluginFoldersAside &) = delete;
    PluginFoldersAside &operator=(const PluginFoldersAside &) = delete;

private:
    const QStringList m_folders;
};

} // namespace

Started startProgram()
{
    Started started;
    // Before anything asks fontconfig (the substitutions below, Qt's font database), which
    // would load it without the guard against named pipes. Should this fail, fontconfig
    // loads itself at the first question, as it would have.
    if (!loadFontconfig())
        qWarning("fontconfig: the configuration could not be loaded");
    // Before any dialog exists.
    started.qtSettings = keepQtSettingsInMemory();
    QCoreApplication::setApplicationName(QStringLiteral(ORBELAIN_PRODUCT_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBELAIN_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(ORBELAIN_APP_ID));
    loadJapaneseTranslations();
    // Chosen among the book's faces; then Qt's font database, loaded at the first font the
    // windows ask for, holds the faces they draw with alone (the book draws its faces
    // itself). Should that fail, Qt lists every installed face, as it would have.
    installJapaneseFaceSubstitutions();
    if (const std::vector<QByteArray> files = interfaceFontFiles();
        !files.empty() && !useInterfaceFontconfig(files))
        qWarning("fontconfig: Qt lists every installed font");
    started.desktopFont = QGuiApplication::font();
    useJapaneseInterfaceFont();
    return started;
}

void createForms()
{
    {
        // The window icon is the first image read, the main window's menu bar the second.
        const PluginFoldersAside aside;
        QGuiApplication::setWindowIcon(orbelainWindowIcon());
        Form1 = new TForm1;
    }
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    Form5 = new TForm5(*Form1);
    // The windows have what they need of the book's fonts until the first run.
    releaseBookFontconfig();
}

void destroyForms()
{
    delete Form5;
    Form5 = nullptr;
    delete Form4;
    Form4 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}
