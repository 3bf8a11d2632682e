// One pass of the enumeration over a few thousand installed fonts, with fontconfig's
// cache warm: thousands of small crafted fonts with names of their own, and several
// copies of the Debian fonts (large Japanese TrueType, OpenType CFF, Type 1).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fontconfig/fontconfig.h>

#include "FontTestSupport.h"
#include "ProcessorTime.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/fonts/FontIndex.h"

namespace {

constexpr int craftedFonts = 3000;
constexpr int debianCopies = 4;

constexpr qint64 passLimitMs = ProcessorTime::limitMs(500);
constexpr qint64 wallLimitMs = ProcessorTime::wallLimitMs(passLimitMs);

using ProcessorTime::processorMs;

const char *const debianDirs[] = {
    "/usr/share/fonts/truetype/dejavu",   "/usr/share/fonts/opentype/ipafont-gothic",
    "/usr/share/fonts/truetype/vlgothic", "/usr/share/fonts/opentype/urw-base35",
    "/usr/share/fonts/type1/urw-base35",  "/usr/share/fonts/truetype/libreoffice",
};

} // namespace

class TestFontsSpeed : public QObject
{
    Q_OBJECT

public:
    explicit TestFontsSpeed(int fontFiles) : m_fontFiles(fontFiles) {}

private slots:
    void onePass();
    void namedEnumerationOfEveryFamily();

private:
    int m_fontFiles;
};

void TestFontsSpeed::onePass()
{
    FontIndex &fonts = FontIndex::instance();
    QCOMPARE(fonts.buildCount(), 0);
    QElapsedTimer timer;
    timer.start();
    const qint64 processorStart = processorMs();
    QVERIFY(processorStart >= 0);
    const std::vector<Delivered> all = FontTest::enumerate();
    const qint64 firstPassProcessor = processorMs() - processorStart;
    const qint64 firstPass = timer.elapsed();
    timer.restart();
    const std::vector<Delivered> again = FontTest::enumerate();
    const qint64 secondPass = timer.elapsed();
    timer.restart();
    const QStringList names = fonts.screenFontNames();
    const qint64 screenNames = timer.elapsed();

    qInfo("%d font files, %zu faces delivered: first pass (index built) %lld ms, second "
          "pass %lld ms, screen font names %lld ms; first pass %lld ms of processor time",
          m_fontFiles, all.size(), firstPass, secondPass, screenNames, firstPassProcessor);
    int crafted = 0;
    for (const Delivered &d : all)
        crafted += d.faceName.startsWith(QLatin1String("Orbelain Bench ")) ? 1 : 0;
    QCOMPARE(crafted, craftedFonts);
    QVERIFY(FontTest::find(all, QStringLiteral("IPAゴシック")));
    QVERIFY(FontTest::find(all, QStringLiteral("Nimbus Sans")));
    QCOMPARE(again.size(), all.size());
    QCOMPARE(fonts.buildCount(), 1);
    QVERIFY2(firstPassProcessor < passLimitMs, qPrintable(QString::number(firstPassProcessor)));
    QVERIFY2(firstPass < wallLimitMs, qPrintable(QString::number(firstPass)));
}

void TestFontsSpeed::namedEnumerationOfEveryFamily()
{
    const std::vector<Delivered> all = FontTest::enumerate();
    QElapsedTimer timer;
    timer.start();
    const qint64 processorStart = processorMs();
    QVERIFY(processorStart >= 0);
    size_t entries = 0;
    for (const Delivered &d : all)
        entries += FontTest::enumerate(&d.faceBytes).size();
    const qint64 processor = processorMs() - processorStart;
    const qint64 elapsed = timer.elapsed();
    qInfo("named enumeration of all %zu faces (%zu entries): %lld ms, %lld ms of processor "
          "time",
          all.size(), entries, elapsed, processor);
    QVERIFY(entries >= all.size());
    QCOMPARE(FontIndex::instance().buildCount(), 1);
    QVERIFY2(processor < passLimitMs, qPrintable(QString::number(processor)));
    QVERIFY2(elapsed < wallLimitMs, qPrintable(QString::number(elapsed)));
}

namespace {

// Writes the font set and its fonts.conf; returns the number of font files, 0 on failure.
int writeFontSet(const QTemporaryDir &dir)
{
    QByteArray source =
        FontTest::readFile(QStringLiteral(ORBELAIN_FIXTURE_DIR "/sources/bench.ttf"));
    if (source.isEmpty())
        return 0;
    QStringList dirs;
    int files = 0;
    const QString crafted = dir.filePath("crafted");
    for (int i = 0; i < craftedFonts; ++i) {
        // A hundred fonts a folder, as font packages spread them.
        const QString sub = crafted + QStringLiteral("/%1").arg(i / 100);
        if (i % 100 == 0 && !QDir().mkpath(sub))
            return 0;
        QByteArray font = source;
        if (!FontTest::numberNames(font, i) ||
            !FontTest::writeFile(sub + QStringLiteral("/bench-%1.ttf").arg(i), font))
            return 0;
        ++files;
    }
    dirs << crafted;
    for (int copy = 0; copy < debianCopies; ++copy) {
        const QString target = dir.filePath(QStringLiteral("debian-%1").arg(copy));
        if (!QDir().mkpath(target))
            return 0;
        for (const char *d : debianDirs) {
            const QDir from(QString::fromLatin1(d));
            for (const QFileInfo &f : from.entryInfoList(QDir::Files)) {
                if (f.suffix() == QLatin1String("afm"))
                    continue;
                if (!QFile::link(f.absoluteFilePath(), target + "/" + f.fileName()))
                    return 0;
                ++files;
            }
        }
        dirs << target;
    }
    const QString conf = dir.filePath("fonts.conf");
    if (!FontTest::writeFile(conf, FontTest::fontsConf(dirs, dir.filePath("cache"))))
        return 0;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const int files = writeFontSet(dir);
    if (files == 0) {
        qCritical("could not write the font set");
        return 1;
    }
    // Fontconfig reads every new file once and writes its cache: the cold start that the
    // measured pass does not include.
    QElapsedTimer timer;
    timer.start();
    if (!FcInit())
        return 1;
    FcFontSet *warm = FcConfigGetFonts(nullptr, FcSetSystem);
    qInfo("fontconfig read %d faces of %d files in %lld ms", warm ? warm->nfont : 0, files,
          timer.elapsed());

    TApplication app(argc, argv);
    TestFontsSpeed test(files);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontsspeed.moc"
