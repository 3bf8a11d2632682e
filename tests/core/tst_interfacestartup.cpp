// Start-up, the first Save As dialog and the first Delete-all box on thousands of installed
// families of which none carries the windows' Japanese text: Qt must neither list them all
// nor search them for the missing characters.
// ORBELAIN_STARTUP_FAMILIES sets the number of families, ORBELAIN_STARTUP_EXTRA_DIRS adds
// font folders (":"-separated), for measuring by hand.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QImageReader>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fontconfig/fontconfig.h>

#include "FontTestSupport.h"
#include "ProcessorTime.h"
#include "platform/core/Application.h"
#include "platform/fonts/FontSubstitutes.h"
#include "platform/fonts/FontconfigLoad.h"
#include "platform/core/ListBox.h"
#include "platform/fonts/FontIndex.h"
#include "platform/seams/Seams.h"
#include "platform/view/RichEdit.h"
#include "samplebook/Unit5.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {

constexpr int familyCount = 6000;

// Generous: each takes a fifth of this here at most; the search Qt falls into with font
// merging on took 4 s for the main window.
constexpr qint64 limitMs = ProcessorTime::limitMs(1500);
// The bound is on the processor time this process spends; the wall clock keeps a loose
// bound for time spent waiting rather than working.
constexpr qint64 wallLimitMs = ProcessorTime::wallLimitMs(limitMs);

using ProcessorTime::processorMs;

// How many files below folder the process maps.
int filesMappedIn(const QString &folder)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray below = QFile::encodeName(folder) + '/';
    QSet<QByteArray> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (const qsizetype at = line.indexOf(below); at >= 0)
            files.insert(line.mid(at));
    }
    return int(files.size());
}

QString cacheFolder()
{
    return QFileInfo(qEnvironmentVariable("FONTCONFIG_FILE"))
        .dir()
        .filePath(QStringLiteral("cache"));
}

QString fontsFolder()
{
    return QFileInfo(qEnvironmentVariable("FONTCONFIG_FILE"))
        .dir()
        .filePath(QStringLiteral("fonts"));
}

QString familyName(int number)
{
    return QStringLiteral("Orbelain Bench %1").arg(number, 5, 10, QLatin1Char('0'));
}

// Presses the given button of the next message box shown while it lives.
class MessageBoxAnswer : public QObject
{
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton button) : m_button(button)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_poll.stop();
            if (QAbstractButton *pressed = box->button(m_button))
                pressed->click();
        });
        m_poll.start(1);
    }

private:
    QMessageBox::StandardButton m_button;
    QTimer m_poll;
};

// The Run command as the user gives it, OK pressed once the run has ended; the families
// listed.
QStringList runBook()
{
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closer] {
        if (Form5->isVisible() && !Form5->runInProgress()) {
            closer.stop();
            QTest::mouseClick(Form5->Button1, Qt::LeftButton);
        }
    });
    closer.start(0);
    Form1->RunMenuRun->trigger();
    return Form1->ListBox1->itemTexts();
}

// Writes the families (Latin only, copies of one crafted font with names of their own) and
// a fonts.conf of them and the extra folders; the number of families, 0 on failure.
int writeFontSet(const QTemporaryDir &dir, int count, const QStringList &extraDirs)
{
    const QByteArray source =
        FontTest::readFile(QStringLiteral(ORBELAIN_FIXTURE_DIR "/sources/bench.ttf"));
    if (source.isEmpty())
        return 0;
    const QString fonts = dir.filePath(QStringLiteral("fonts"));
    for (int i = 0; i < count; ++i) {
        const QString sub = fonts + QStringLiteral("/%1").arg(i / 100);
        if (i % 100 == 0 && !QDir().mkpath(sub))
            return 0;
        QByteArray font = source;
        if (!FontTest::numberNames(font, i) ||
            !FontTest::writeFile(sub + QStringLiteral("/latin-%1.ttf").arg(i), font))
            return 0;
    }
    const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
    if (!FontTest::writeFile(conf, FontTest::fontsConf(QStringList{fonts} + extraDirs,
                                                       dir.filePath(QStringLiteral("cache")))))
        return 0;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
    return count;
}

} // namespace

class TestInterfaceStartup : public QObject
{
    Q_OBJECT

public:
    // No image-format plugin was loaded for the icons, the menu bar's included, which all
    // show; yet every plugin is there for the first image that needs one.
    static void imagePluginsWaitUntilNeeded()
    {
        QVERIFY(!QGuiApplication::windowIcon().isNull());
        const auto *overflow =
            Form1->menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(overflow);
        QVERIFY(!overflow->icon().pixmap(16).isNull());
        const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                          QStringLiteral("/imageformats"));
        QCOMPARE(filesMappedIn(folder.path()), 0);
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        for (const char *format : {"gif", "ico", "jpeg", "svg"}) {
            if (folder.exists(QStringLiteral("libq%1.so").arg(QLatin1String(format))))
                QVERIFY2(formats.contains(format), format);
        }
    }

private slots:
    void startUpIsQuick()
    {
        QElapsedTimer timer;
        timer.start();
        const qint64 processorStart = processorMs();
        QVERIFY(processorStart >= 0);
        started = startProgram();
        const qint64 chosen = timer.elapsed();
        createForms();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // Drawing lays out every text of the window, menu bar included.
        QVERIFY(!Form1->grab().isNull());
        const qint64 shown = timer.elapsed();
        const qint64 processor = processorMs() - processorStart;
        qInfo("stand-ins %s / %s (%s): chosen in %lld ms, main window shown in %lld ms (%lld ms "
              "of processor time)",
              qPrintable(QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック")).value(0)),
              qPrintable(QFont::substitutes(QStringLiteral("ＭＳ ゴシック")).value(0)),
              interfaceStandInsCoverText() ? "covering" : "not covering", chosen, shown, processor);
        QVERIFY2(processor < limitMs, qPrintable(QString::number(processor)));
        QVERIFY2(shown < wallLimitMs, qPrintable(QString::number(shown)));
        // Qt never listed the thousands of families: it holds the stand-ins' faces and its
        // generic names alone.
        const QStringList standIns = {
            QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック")).value(0),
            QFont::substitutes(QStringLiteral("ＭＳ ゴシック")).value(0),
            QStringLiteral("sans serif"), QStringLiteral("serif"), QStringLiteral("monospace")};
        const QStringList qt = QFontDatabase::families();
        for (const QString &family : qt)
            QVERIFY2(standIns.contains(family.toLower()),
                     qPrintable(qt.join(QStringLiteral(", "))));
        imagePluginsWaitUntilNeeded();
    }

    // Once the windows exist, the book's configuration is let go, so that its caches (tens
    // of megabytes with tens of thousands of fonts) are no longer mapped; asked for again, it
    // comes back with every family.
    void bookFontsLetGoUntilAskedFor()
    {
        QVERIFY(interfaceFontconfigInUse());
        const QString cache = QFileInfo(qEnvironmentVariable("FONTCONFIG_FILE"))
                                  .dir()
                                  .filePath(QStringLiteral("cache"));
        // Only the caches of the folders that hold the interface's faces: a folder holds 100.
        const int kept = filesMappedIn(cache);
        QVERIFY2(kept >= 0 && kept <= 2, qPrintable(QString::number(kept)));
        const FontHandles::Config book = bookFontconfig();
        QVERIFY(book);
        const FcFontSet *fonts = FcConfigGetFonts(book.get(), FcSetSystem);
        QVERIFY(fonts);
        QVERIFY2(fonts->nfont >= familyCount, qPrintable(QString::number(fonts->nfont)));
        const int mapped = filesMappedIn(cache);
        QVERIFY2(mapped >= familyCount / 100, qPrintable(QString::number(mapped)));
        // Qt's configuration is still the interface's.
        const FcFontSet *qt = FcConfigGetFonts(nullptr, FcSetSystem);
        QVERIFY(qt && qt->nfont < 10);
    }

    void firstSaveAsIsQuick()
    {
        QElapsedTimer timer;
        qint64 opened = -1;
        qint64 openedProcessor = -1;
        qint64 processorStart = 0;
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *dialog) {
            if (!dialog->grab().isNull()) {
                opened = timer.elapsed();
                openedProcessor = processorMs() - processorStart;
            }
            dialog->reject();
        });
        processorStart = processorMs();
        QVERIFY(processorStart >= 0);
        timer.start();
        Form1->FileMenuSaveAs->trigger();
        Seams::setSaveDialogHook(*Form1->SaveDialog1, {});
        qInfo("first Save As dialog drawn in %lld ms (%lld ms of processor time)", opened,
              openedProcessor);
        QVERIFY(opened >= 0 && openedProcessor >= 0);
        QVERIFY2(openedProcessor < limitMs, qPrintable(QString::number(openedProcessor)));
        QVERIFY2(opened < wallLimitMs, qPrintable(QString::number(opened)));
    }

    void firstDeleteAllIsQuick()
    {
        QElapsedTimer timer;
        qint64 opened = -1;
        qint64 openedProcessor = -1;
        qint64 processorStart = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            if (!box->grab().isNull()) {
                opened = timer.elapsed();
                openedProcessor = processorMs() - processorStart;
            }
            box->button(QMessageBox::Cancel)->click();
        });
        poll.start(1);
        processorStart = processorMs();
        QVERIFY(processorStart >= 0);
        timer.start();
        Form1->EditMenuDelete->setEnabled(true);
        Form1->EditMenuDelete->trigger();
        qInfo("first Delete-all box drawn in %lld ms (%lld ms of processor time)", opened,
              openedProcessor);
        QVERIFY(opened >= 0 && openedProcessor >= 0);
        QVERIFY2(openedProcessor < limitMs, qPrintable(QString::number(openedProcessor)));
        QVERIFY2(opened < wallLimitMs, qPrintable(QString::number(opened)));
    }

    // Each run lets the book's configuration go again once it has written the book, so that
    // after Delete all its caches are no longer mapped; the check for changed fonts, made
    // without it, still finds a face added and one removed since in subfolders, and the
    // next run lists them so.
    void bookFontsLetGoAfterEachRun()
    {
        Form1->CheckBox8pt->setChecked(true);
        const QStringList first = runBook();
        QVERIFY2(first.size() >= familyCount, qPrintable(QString::number(first.size())));
        QVERIFY(first.contains(familyName(150)));
        QVERIFY(!first.contains(familyName(familyCount)));
        {
            const MessageBoxAnswer ok(QMessageBox::Ok);
            Application()->idle();
            Form1->EditMenuDelete->trigger();
        }
        QCOMPARE(Form1->RichEdit1->lineCount(), 0);
        const int kept = filesMappedIn(cacheFolder());
        QVERIFY2(kept >= 0 && kept <= 2, qPrintable(QString::number(kept)));

        QByteArray added =
            FontTest::readFile(QStringLiteral(ORBELAIN_FIXTURE_DIR "/sources/bench.ttf"));
        QVERIFY(FontTest::numberNames(added, familyCount));
        QTest::qWait(1100); // the configuration's rescan interval
        QVERIFY(FontTest::writeFile(fontsFolder() + QStringLiteral("/0/added.ttf"), added));
        QVERIFY(QFile::remove(fontsFolder() + QStringLiteral("/1/latin-150.ttf")));
        const QStringList second = runBook();
        QVERIFY(second.contains(familyName(familyCount)));
        QVERIFY(!second.contains(familyName(150)));
        QCOMPARE(second.size(), first.size());
        QVERIFY(filesMappedIn(cacheFolder()) <= 2);

        // Nothing changed since: the index is not read again.
        const int builds = FontIndex::instance().buildCount();
        QTest::qWait(1100);
        QCOMPARE(runBook(), second);
        QCOMPARE(FontIndex::instance().buildCount(), builds);
    }

    void cleanupTestCase() { destroyForms(); }

private:
    Started started;
};

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("ORBELAIN_STARTUP_FAMILIES", &given);
    const QStringList extra = qEnvironmentVariable("ORBELAIN_STARTUP_EXTRA_DIRS")
                                  .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const int families = writeFontSet(dir, given ? asked : familyCount, extra);
    if (families == 0) {
        qCritical("could not write the font set");
        return 1;
    }
    // Fontconfig reads every new file once and writes its cache, and Qt reads fontconfig's
    // list: neither is what is measured.
    QElapsedTimer timer;
    timer.start();
    if (!FcInit() || !FcConfigGetFonts(nullptr, FcSetSystem))
        return 1;
    const qint64 scanned = timer.elapsed();
    TApplication app(argc, argv);
    qInfo("%d families written, fontconfig read them in %lld ms", families, scanned);
    TestInterfaceStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interfacestartup.moc"
