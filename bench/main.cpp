// Benchmark of the Run command on a made font set: times each phase in-process on the
// offscreen platform against the least work that lays the same book out, then looks
// through the book and empties it, and prints the figures as one JSON object. With
// --startup it times the main window and the first dialogs of a fresh start instead.
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

#include "BrowseMeasure.h"
#include "EventHooks.h"
#include "Limit.h"
#include "Memory.h"
#include "QtLayout.h"
#include "RunMeasure.h"
#include "platform/core/Application.h"
#include "platform/core/SaveDialog.h"
#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontIndex.h"
#include "platform/help/HelpViewer.h"
#include "platform/help/WinHelp.h"
#include "platform/view/RichEdit.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {

const QString headingFace = FontIndex::proportionalInterfaceFace();
constexpr int headingSize = 12;
const std::vector<int> sampleSizes = {8, 12, 30, 60};

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// How many fonts the fontconfig file lists, read into a configuration of its own: the
// program's start-up loads fontconfig as the program does, which asking fontconfig's
// current configuration would do first, unguarded, and in its own way.
int fontsListed(const QString &fontsConf)
{
    const FontHandles::Config config(FcConfigCreate());
    const QByteArray file = QFile::encodeName(fontsConf);
    if (!config ||
        !FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8 *>(file.constData()),
                              FcTrue) ||
        !FcConfigBuildFonts(config.get()))
        return 0;
    const FcFontSet *listed = FcConfigGetFonts(config.get(), FcSetSystem);
    return listed ? listed->nfont : 0;
}

struct SetFont
{
    QString file;
    QString family;
    bool japanese = false;
};

std::vector<SetFont> readManifest(const QString &setFolder)
{
    QFile file(QDir(setFolder).filePath(QStringLiteral("manifest.tsv")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("no manifest in " + setFolder.toStdString());
    std::vector<SetFont> fonts;
    QTextStream in(&file);
    const QString fontFolder = QDir(setFolder).filePath(QStringLiteral("fonts"));
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() != 3)
            throw std::runtime_error("a damaged manifest line");
        fonts.push_back(
            {QDir(fontFolder).filePath(fields[0]), fields[1], fields[2] == QStringLiteral("ja")});
    }
    return fonts;
}

long peakResidentKiB()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return usage.ru_maxrss;
}

// The five windows made and the main one shown and active, as the user first sees them.
void showMainWindow()
{
    createForms();
    Form1->show();
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1))
        throw std::runtime_error("the main window was never activated");
}

// Reads every font file of the set once, so that the run and the least work it is held
// against both find the files in the page cache: the run comes first, and otherwise pays
// for the disk alone (the listing pass at 30,000 families took 7.8 s instead of 1).
// The number of bytes read.
qint64 warmPageCache(const std::vector<SetFont> &set)
{
    qint64 bytes = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (const SetFont &f : set) {
        QFile file(f.file);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (qint64 n = 0; (n = file.read(buffer.data(), buffer.size())) > 0;)
            bytes += n;
    }
    return bytes;
}

struct Options
{
    bool qtLayout = false;
    QString shot;                // where to save a picture of the book's first screen, if anywhere
    bool bothDirections = false; // direction "両方": the Japanese faces and their "@" twins
    std::optional<BrowseMeasure::Walk> walk = BrowseMeasure::Walk::Pages;
    BrowseMeasure::Budget budget;
};

int run(TApplication &app, qint64 appNs, const QString &setFolder, const Options &options)
{
    QJsonObject out;
    const std::vector<SetFont> set = readManifest(setFolder);
    out[QStringLiteral("n")] = qint64(set.size());
    out[QStringLiteral("bothDirections")] = options.bothDirections;
    out[QStringLiteral("warmedKiB")] = warmPageCache(set) / 1024;
    qint64 japanese = 0;
    for (const SetFont &f : set)
        japanese += f.japanese ? 1 : 0;
    // Direction "両方" lists every Japanese face twice, once with its "@".
    const qint64 expected = qint64(set.size()) + (options.bothDirections ? japanese : 0);
    out[QStringLiteral("families")] = expected;

    // Start-up: the program's start, Qt's font database (the windows' faces alone), the five
    // windows.
    QElapsedTimer timer;
    timer.start();
    const Started started = startProgram(); // as the program starts
    const qint64 startNs = timer.nsecsElapsed();
    timer.restart();
    const QStringList qtFamilies = QFontDatabase::families();
    out[QStringLiteral("qtFontDatabaseMs")] = ms(appNs + timer.nsecsElapsed());
    out[QStringLiteral("qtFamilies")] = qint64(qtFamilies.size());
    // Qt resolves its first font through its fallback list: seconds with many fonts.
    timer.restart();
    const QString defaultFamily = QFontInfo(QGuiApplication::font()).family();
    out[QStringLiteral("qtFirstFontMs")] = ms(timer.nsecsElapsed());
    out[QStringLiteral("qtDefaultFamily")] = defaultFamily;
    timer.restart();
    showMainWindow();
    out[QStringLiteral("windowsMs")] = ms(startNs + timer.nsecsElapsed());
    // The run's window, once shown: the main window sizes itself as it is first shown.
    Form1->resize(800, 600);
    QCoreApplication::processEvents();
    if (Form1->size() != QSize(800, 600))
        throw std::runtime_error("the main window did not take the run's size");
    const QWidget *viewport = Form1->RichEdit1->viewport();
    out[QStringLiteral("runViewport")] = QJsonArray{viewport->width(), viewport->height()};

    for (QCheckBox *box :
         {Form1->CheckBox8pt, Form1->CheckBox12pt, Form1->CheckBox30pt, Form1->CheckBox60pt})
        box->setChecked(true);
    if (options.bothDirections) {
        // As the user sets it: the radio button, then OK.
        Form2->RadioButton3->setChecked(true);
        Form2->CommitControls();
    }

    QTemporaryDir saveFolder;
    if (!saveFolder.isValid())
        throw std::runtime_error("no temporary folder");
    // The font index is built by the run's listing pass (start-up reads no face).
    bool ok = RunMeasure::measureRun(int(expected), saveFolder.path(), out);
    out[QStringLiteral("indexedFamilies")] = qint64(FontIndex::instance().families().size());
    // The bare document lays out the same list, which Delete all empties.
    const QStringList listed = Form1->ListBox1->itemTexts();
    if (!options.shot.isEmpty()) {
        TRichEdit *view = Form1->RichEdit1;
        view->setSelStart(0);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        if (!view->viewport()->grab().save(options.shot))
            throw std::runtime_error("cannot save " + options.shot.toStdString());
    }
    // The copy of the whole book stays on the clipboard until another program takes it;
    // it goes now, so the walk's memory is the book's.
    const Memory::Sample withCopy = Memory::sample();
    QGuiApplication::clipboard()->clear();
    const Memory::Sample clipboardGone = Memory::sample();
    out[QStringLiteral("clipboardCopyKiB")] = withCopy.heapInUseKiB - clipboardGone.heapInUseKiB;
    // The program's own peak, before the limit and the bare document add theirs.
    out[QStringLiteral("peakResidentKiB")] = qint64(peakResidentKiB());

    const bool pageWalk = options.walk == BrowseMeasure::Walk::Pages;
    if (options.walk) {
        BrowseMeasure::Budget budget = options.budget;
        // Twice the target and more: the least work to draw a family is about 1.5 ms here.
        budget.walkCpuSeconds = std::max(30.0, 0.009 * double(expected));
        const bool walked = BrowseMeasure::measureWalk(*options.walk, budget, out);
        out[QStringLiteral("walked")] = walked;
        Memory::record(Memory::sample(), QStringLiteral("afterWalk"), out);
        ok = ok && walked;
    }
    if (pageWalk) {
        const bool deleted = BrowseMeasure::deleteAll(out);
        out[QStringLiteral("deleted")] = deleted;
        // Back at the run's size, where "before the run" was taken: the walk's larger window
        // holds a larger backing store (about 3 MB), which is the window's, not the book's.
        Form1->resize(800, 600);
        QCoreApplication::processEvents();
        Memory::record(Memory::sample(), QStringLiteral("afterDelete"), out);
        Memory::record(Memory::trimAndSample(), QStringLiteral("afterDeleteTrim"), out);
        ok = ok && deleted;
    }
    // The other walks leave the least work and the bare document to the page walk's run.
    if (options.walk && !pageWalk) {
        out[QStringLiteral("ok")] = ok;
        std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputs("\n", stdout);
        destroyForms();
        return ok ? 0 : 1;
    }

    // The limit: the same lines, shaped straight from the font files.
    const QString latinSample = Form3->Edit5->text();
    const QString japaneseSample = Form3->Edit6->text();
    std::vector<Limit::Face> faces;
    faces.reserve(size_t(expected));
    for (const SetFont &f : set)
        faces.push_back({f.file, f.family, f.japanese ? japaneseSample : latinSample, false});
    if (options.bothDirections) {
        for (const SetFont &f : set) {
            if (f.japanese)
                faces.push_back({f.file, QLatin1Char('@') + f.family, japaneseSample, true});
        }
    }
    const QString headingFile = Limit::matchFile(headingFace);
    const Limit::Result limit = Limit::measure(faces, headingFile, headingSize, sampleSizes);
    out[QStringLiteral("limitMs")] = ms(limit.nanoseconds);
    out[QStringLiteral("limitGlyphs")] = limit.glyphs;
    const Limit::Result drawn =
        Limit::measure(faces, headingFile, headingSize, sampleSizes, Limit::Work::ShapeAndDraw);
    out[QStringLiteral("limitDrawMs")] = ms(drawn.nanoseconds);
    out[QStringLiteral("limitDrawGlyphs")] = drawn.rendered;

    if (options.qtLayout && !options.bothDirections) {
        QHash<QString, const SetFont *> byName;
        for (const SetFont &f : set)
            byName.insert(f.family, &f);
        QtLayout::letQtListTheBook();
        std::vector<QtLayout::Family> families;
        for (const QString &name : listed) {
            const SetFont *f = byName.value(name);
            if (!f)
                throw std::runtime_error("a listed family not in the set: " + name.toStdString());
            QtLayout::Family family{name, f->japanese ? japaneseSample : latinSample, {}};
            for (int points : sampleSizes)
                family.sampleFonts.push_back(QtLayout::fontFor(name, points));
            families.push_back(std::move(family));
        }
        out[QStringLiteral("qtLayoutMs")] =
            ms(QtLayout::measure(families, QtLayout::fontFor(headingFace, headingSize)));
    }

    out[QStringLiteral("ok")] = ok;
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    destroyForms();
    return ok ? 0 : 1;
}

// A fresh start as the program makes it: the time to the main window shown, and to the
// first Save As dialog and the first Delete-all box opened (each closed at once).
int startup(TApplication &app, const QElapsedTimer &sinceMain)
{
    QJsonObject out;
    out[QStringLiteral("fontconfig")] = QString::fromLocal8Bit(qgetenv("FONTCONFIG_FILE"));
    const auto isMain = [](QWidget *window) { return window == Form1; };
    EventHooks::OpenClock shown(sinceMain, isMain, {});
    shown.start();
    const Started started = startProgram(); // as the program starts
    createForms();
    Form1->show();
    while (!shown.opened())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    out[QStringLiteral("mainWindowMs")] = ms(shown.elapsed());
    out[QStringLiteral("indexedFamilies")] = qint64(FontIndex::instance().families().size());

    // Save As and Delete all want a book; one line is enough.
    Form1->RichEdit1->appendLine(QStringLiteral("Orbelain"));
    Application()->idle();
    QElapsedTimer clock;
    clock.start();
    EventHooks::OpenClock dialog(
        clock, [](QWidget *window) { return qobject_cast<QFileDialog *>(window) != nullptr; },
        [](QWidget *window) { static_cast<QFileDialog *>(window)->reject(); });
    dialog.start();
    Form1->FileMenuSaveAs->trigger();
    out[QStringLiteral("saveDialogMs")] = ms(dialog.elapsed());

    EventHooks::OpenClock box(
        clock, [](QWidget *window) { return qobject_cast<QMessageBox *>(window) != nullptr; },
        [](QWidget *window) { static_cast<QMessageBox *>(window)->reject(); });
    Application()->idle();
    box.start();
    Form1->EditMenuDelete->trigger();
    out[QStringLiteral("deleteBoxMs")] = ms(box.elapsed());
    const bool ok =
        shown.opened() && dialog.opened() && box.opened() && Form1->RichEdit1->lineCount() == 1;
    out[QStringLiteral("ok")] = ok;
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    destroyForms();
    return ok ? 0 : 1;
}

// Help on a fresh start: F1 over the view, the contents, the topics dialog and each
// pop-up topic of the option dialogs, each timed from the request to its window shown
// and idle (wall and processor time), then closed. Gives up on one after timeoutSeconds.
int help(const QString &helpFile, double timeoutSeconds)
{
    QJsonObject out;
    out[QStringLiteral("fontconfig")] = QString::fromLocal8Bit(qgetenv("FONTCONFIG_FILE"));
    const Started started = startProgram(); // as the program starts
    showMainWindow();
    Application()->setHelpFile(helpFile);
    Form1->RichEdit1->setFocus();
    QCoreApplication::processEvents();

    struct Case
    {
        const char *name;
        const char *window; // object name of the window that shows it
        std::function<void()> ask;
    };
    const auto winHelp = [](unsigned command, quintptr data) {
        return [command, data] { WinHelpA(Form1, Application()->helpFile(), command, data); };
    };
    std::vector<Case> cases = {
        {"f1", "HelpWindow", [] { QTest::keyClick(Form1->RichEdit1, Qt::Key_F1); }},
        {"contents", "HelpWindow", winHelp(HELP_CONTENTS, 0)},
        {"topics", "HelpTopicsDialog", winHelp(HELP_FINDER, 0)},
    };
    static const char *const popupNames[] = {"popup500", "popup510", "popup520", "popup530",
                                             "popup540"};
    for (int i = 0; i < 5; ++i)
        cases.push_back({popupNames[i], "HelpPopup", winHelp(HELP_CONTEXTPOPUP, 500 + 10 * i)});

    bool ok = true;
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // the waits below look at the clock at least this often
    wake.start(50);
    for (const Case &c : cases) {
        const QString windowName = QLatin1String(c.window);
        EventHooks::OpenClock opened(
            clock, [windowName](QWidget *window) { return window->objectName() == windowName; },
            [](QWidget *window) { window->close(); });
        const qint64 cpuBefore = EventHooks::cpuNanoseconds();
        opened.start();
        // The request may run a nested loop of its own (the topics dialog is modal).
        QTimer::singleShot(0, c.ask);
        QElapsedTimer waited;
        waited.start();
        while (!opened.opened() && waited.elapsed() < qint64(timeoutSeconds * 1000))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        QJsonObject figures;
        figures[QStringLiteral("opened")] = opened.opened();
        figures[QStringLiteral("ms")] = opened.opened() ? ms(opened.elapsed()) : -1.0;
        figures[QStringLiteral("cpuMs")] = ms(EventHooks::cpuNanoseconds() - cpuBefore);
        out[QLatin1String(c.name)] = figures;
        ok = ok && opened.opened();
        if (!opened.opened())
            break; // the process is still busy with it: the rest would measure that
    }
    out[QStringLiteral("ok")] = ok;
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    if (!ok)
        std::_Exit(1); // a window still being worked on would hold up the ending
    destroyForms();
    // The program lets its help go as its loop ends (aboutToQuit), which this one never runs.
    delete HelpViewer::instance();
    return 0;
}

const char usage[] = "usage: orbelain_bench SET_FOLDER [--qt-layout] [--both]"
                     " [--walk pages|held|drag|none] [--shot PNG]\n"
                     "       orbelain_bench --startup FONTS_CONF\n"
                     "       orbelain_bench --help FONTS_CONF HELP_FILE\n";

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    const bool helpCase = argc > 1 && qstrcmp(argv[1], "--help") == 0;
    if (argc < 2 || (qstrcmp(argv[1], "--startup") == 0 && argc != 3) || (helpCase && argc != 4)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const bool startupCase = qstrcmp(argv[1], "--startup") == 0 || helpCase;
    const QString setFolder = QString::fromLocal8Bit(argv[startupCase ? 2 : 1]);
    Options options;
    for (int i = 2; !startupCase && i < argc; ++i) {
        if (qstrcmp(argv[i], "--qt-layout") == 0) {
            options.qtLayout = true;
        } else if (qstrcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
            options.shot = QString::fromLocal8Bit(argv[++i]);
        } else if (qstrcmp(argv[i], "--both") == 0) {
            options.bothDirections = true;
        } else if (qstrcmp(argv[i], "--walk") == 0 && i + 1 < argc) {
            const QByteArray walk = argv[++i];
            if (walk == "pages")
                options.walk = BrowseMeasure::Walk::Pages;
            else if (walk == "held")
                options.walk = BrowseMeasure::Walk::Held;
            else if (walk == "drag")
                options.walk = BrowseMeasure::Walk::Drag;
            else if (walk == "none")
                options.walk.reset();
            else {
                std::fputs(usage, stderr);
                return 2;
            }
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    // fontconfig sees the set alone (or the configuration given); the windows draw
    // offscreen.
    // Absolute: fontconfig looks for a relative FONTCONFIG_FILE in its own folder.
    const QString fontsConf = startupCase
                                  ? QFileInfo(setFolder).absoluteFilePath()
                                  : QDir(setFolder).absoluteFilePath(QStringLiteral("fonts.conf"));
    if (!QFileInfo(fontsConf).isFile()) {
        std::fprintf(stderr, "orbelain_bench: NO FONTS: there is no fontconfig file %s\n",
                     qPrintable(fontsConf));
        return 1;
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(fontsConf));
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QElapsedTimer timer;
    timer.start();
    int appArgc = 1;
    TApplication app(appArgc, argv);
    const qint64 appNs = timer.nsecsElapsed();
    try {
        // A configuration that lists nothing would measure an empty book: say so.
        if (fontsListed(fontsConf) == 0) {
            std::fprintf(stderr,
                         "orbelain_bench: NO FONTS: fontconfig lists no font with %s (is the "
                         "file there, and its folders?)\n",
                         qPrintable(fontsConf));
            return 1;
        }
        if (helpCase)
            return help(QString::fromLocal8Bit(argv[3]),
                        qEnvironmentVariableIntValue("ORBELAIN_BENCH_HELP_TIMEOUT") > 0
                            ? qEnvironmentVariableIntValue("ORBELAIN_BENCH_HELP_TIMEOUT")
                            : 120);
        return startupCase ? startup(app, sinceMain) : run(app, appNs, setFolder, options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orbelain_bench: %s\n", e.what());
        return 1;
    }
}
