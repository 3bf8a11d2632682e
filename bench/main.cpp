// Benchmark of the Run command on a made font set: times each phase in-process on the
// offscreen platform against the least work that lays the same book out, and prints the
// figures as one JSON object.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <exception>

#include "Limit.h"
#include "QtLayout.h"
#include "RunMeasure.h"
#include "platform/core/Application.h"
#include "platform/core/FontSubstitutes.h"
#include "platform/fonts/FontIndex.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {

const QString headingFace = QStringLiteral("ＭＳ Ｐゴシック");
constexpr int headingSize = 12;
const std::vector<int> sampleSizes = {8, 12, 30, 60};

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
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

int run(TApplication &app, qint64 appNs, const QString &setFolder, bool qtLayout)
{
    QJsonObject out;
    const std::vector<SetFont> set = readManifest(setFolder);
    out[QStringLiteral("n")] = qint64(set.size());

    // Start-up: Qt's font database, our font index, the five windows.
    QElapsedTimer timer;
    timer.start();
    const QStringList qtFamilies = QFontDatabase::families();
    out[QStringLiteral("qtFontDatabaseMs")] = ms(appNs + timer.nsecsElapsed());
    out[QStringLiteral("qtFamilies")] = qint64(qtFamilies.size());
    // Qt resolves its first font through its fallback list: seconds with many fonts.
    timer.restart();
    const QString defaultFamily = QFontInfo(QGuiApplication::font()).family();
    out[QStringLiteral("qtFirstFontMs")] = ms(timer.nsecsElapsed());
    out[QStringLiteral("qtDefaultFamily")] = defaultFamily;
    timer.restart();
    const size_t indexed = app.fonts().families().size();
    out[QStringLiteral("fontIndexMs")] = ms(timer.nsecsElapsed());
    out[QStringLiteral("indexedFamilies")] = qint64(indexed);
    timer.restart();
    installJapaneseFaceSubstitutions();
    useJapaneseInterfaceFont();
    createForms();
    Form1->resize(800, 600);
    Form1->show();
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1))
        throw std::runtime_error("the main window was never activated");
    out[QStringLiteral("windowsMs")] = ms(timer.nsecsElapsed());

    for (QCheckBox *box :
         {Form1->CheckBox8pt, Form1->CheckBox12pt, Form1->CheckBox30pt, Form1->CheckBox60pt})
        box->setChecked(true);

    QTemporaryDir saveFolder;
    if (!saveFolder.isValid())
        throw std::runtime_error("no temporary folder");
    bool ok = RunMeasure::measureRun(int(set.size()), saveFolder.path(), out);
    // The program's own peak, before the limit and the bare document add theirs.
    out[QStringLiteral("peakResidentKiB")] = qint64(peakResidentKiB());

    // The limit: the same lines, shaped straight from the font files.
    const QString latinSample = Form3->Edit5->text();
    const QString japaneseSample = Form3->Edit6->text();
    std::vector<Limit::Face> faces;
    faces.reserve(set.size());
    for (const SetFont &f : set)
        faces.push_back({f.file, f.family, f.japanese ? japaneseSample : latinSample});
    const Limit::Result limit =
        Limit::measure(faces, Limit::matchFile(headingFace), headingSize, sampleSizes);
    out[QStringLiteral("limitMs")] = ms(limit.nanoseconds);
    out[QStringLiteral("limitGlyphs")] = limit.glyphs;

    if (qtLayout) {
        QHash<QString, const SetFont *> byName;
        for (const SetFont &f : set)
            byName.insert(f.family, &f);
        FontIndex &index = app.fonts();
        std::vector<QtLayout::Family> families;
        for (const QString &name : Form1->ListBox1->itemTexts()) {
            const SetFont *f = byName.value(name);
            if (!f)
                throw std::runtime_error("a listed family not in the set: " + name.toStdString());
            QtLayout::Family family{name, f->japanese ? japaneseSample : latinSample, {}};
            for (int points : sampleSizes)
                family.sampleFonts.push_back(index.drawFont(name, points));
            families.push_back(std::move(family));
        }
        out[QStringLiteral("qtLayoutMs")] =
            ms(QtLayout::measure(families, index.drawFont(headingFace, headingSize)));
    }

    out[QStringLiteral("ok")] = ok;
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    destroyForms();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fputs("usage: orbelain_bench SET_FOLDER [--qt-layout]\n", stderr);
        return 2;
    }
    const QString setFolder = QString::fromLocal8Bit(argv[1]);
    const bool qtLayout = argc > 2 && qstrcmp(argv[2], "--qt-layout") == 0;
    // fontconfig sees the set alone; the windows draw offscreen.
    qputenv("FONTCONFIG_FILE",
            QDir(setFolder).filePath(QStringLiteral("fonts.conf")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QElapsedTimer timer;
    timer.start();
    int appArgc = 1;
    TApplication app(appArgc, argv);
    const qint64 appNs = timer.nsecsElapsed();
    try {
        return run(app, appNs, setFolder, qtLayout);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orbelain_bench: %s\n", e.what());
        return 1;
    }
}
