// Font files that change under the program: faces read without a memory mapping, and
// an index that notices a file removed, truncated or rewritten, even where the file's
// folder keeps its time.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FontTestSupport.h"
#include "platform/core/Application.h"
#include "platform/fonts/FaceFile.h"
#include "platform/fonts/FontIndex.h"
#include "platform/fonts/FontconfigLoad.h"

Q_DECLARE_METATYPE(FaceFile::Reads)

namespace {

const QString source = QStringLiteral(ORBELAIN_FIXTURE_DIR "/sources/bench.ttf");
const QString japaneseFixture = QStringLiteral(ORBELAIN_FIXTURE_DIR "/fonts/japanese.ttf");
constexpr int benchFileCount = 8; // bench-0 … bench-7, one per case that changes a file

QString benchName(int n)
{
    return QStringLiteral("Orbelain Bench %1").arg(n, 5, 10, QLatin1Char('0'));
}

QByteArray benchFont(int n)
{
    QByteArray font = FontTest::readFile(source);
    return FontTest::numberNames(font, n) ? font : QByteArray();
}

// Writes over the file's bytes in place: the same file (inode), new content.
bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.write(bytes) == bytes.size() && f.resize(bytes.size());
}

qint64 folderTimeNs(const QString &dir)
{
    struct stat st;
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

struct Library
{
    FT_Library lib = nullptr;
    Library() { FT_Init_FreeType(&lib); }
    ~Library()
    {
        if (lib)
            FT_Done_FreeType(lib);
    }
};

} // namespace

class TestFontsChanged : public QObject
{
    Q_OBJECT

public:
    explicit TestFontsChanged(QString fontDir) : m_dir(std::move(fontDir)) {}

private slots:
    void faceFileOpens();
    void faceFileReadsWhatTheFileHolds_data();
    void faceFileReadsWhatTheFileHolds();
    void faceFileSurvivesChanges_data();
    void faceFileSurvivesChanges();
    void faceInfoRecordsTheFile();
    void checkFindsChange_data();
    void checkFindsChange();
    void fontconfigPassesPipes();

private:
    QString m_dir;
    QTemporaryDir m_scratch;
};

void TestFontsChanged::faceFileOpens()
{
    Library lib;
    QVERIFY(lib.lib);
    const FaceFile font(lib.lib, QFile::encodeName(source), 0);
    QVERIFY(font.isOpen());
    QCOMPARE(font.error(), 0);
    QVERIFY(font.face()->num_glyphs > 10);
    QCOMPARE(font.stamp(), FileStamp::of(QFile::encodeName(source)));
    QCOMPARE(font.stamp().size, QFileInfo(source).size());
    QCOMPARE(QByteArray(font.face()->family_name), QByteArray("Orbelain Bench 00000"));
    QVERIFY(FT_Load_Glyph(font.face(), 3, FT_LOAD_DEFAULT) == 0);

    const struct
    {
        QByteArray path;
        FT_Long index;
    } failing[] = {
        {QFile::encodeName(m_dir) + "/no-such-file.ttf", 0},
        {QFile::encodeName(m_dir), 0},  // a folder
        {"/etc/hostname", 0},           // not a font
        {QFile::encodeName(source), 5}, // no such face
    };
    for (const auto &f : failing) {
        const FaceFile none(lib.lib, f.path, f.index);
        QVERIFY2(!none.isOpen() && !none.face() && none.error() != 0, f.path.constData());
    }
    // Files that are not regular files are refused without a read; a named pipe without
    // a writer would block an open() without O_NONBLOCK for ever.
    const QByteArray pipe = QFile::encodeName(m_scratch.filePath(QStringLiteral("pipe.ttf")));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    for (const QByteArray &path : {pipe, QByteArray("/dev/null"), QByteArray("/dev/zero")}) {
        const FontTest::Watchdog watchdog(20, path.constData());
        const FaceFile none(lib.lib, path, 0);
        QVERIFY2(!none.isOpen() && none.error() == FT_Err_Cannot_Open_Resource, path.constData());
    }
    QVERIFY(QFile::remove(QFile::decodeName(pipe)));
    QVERIFY(!FaceFile().isOpen());

    FaceFile moved(lib.lib, QFile::encodeName(source), 0);
    FaceFile target = std::move(moved);
    // What the move leaves behind is what is checked here.
    QVERIFY(target.isOpen() && !moved.isOpen()); // NOLINT(bugprone-use-after-move)
}

// The reads go in blocks: pieces that start in one block and end in the next, and pieces
// larger than a block, must bring the file's bytes, in a font far larger than a block,
// and in a small one read in the blocks of a face opened for its tables.
void TestFontsChanged::faceFileReadsWhatTheFileHolds_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<FaceFile::Reads>("reads");
    QTest::addColumn<int>("glyphsAtLeast");
    const QByteArray large("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    QTest::newRow("large, glyph blocks") << large << FaceFile::Reads::Glyphs << 1000;
    QTest::newRow("large, table blocks") << large << FaceFile::Reads::Tables << 1000;
    // Under the size of a file read whole, when the face draws.
    const QByteArray small("/usr/share/fonts/truetype/libreoffice/opens___.ttf");
    QTest::newRow("small, read whole") << small << FaceFile::Reads::Glyphs << 100;
    QTest::newRow("small, table blocks") << small << FaceFile::Reads::Tables << 100;
}

void TestFontsChanged::faceFileReadsWhatTheFileHolds()
{
    QFETCH(QByteArray, path);
    QFETCH(FaceFile::Reads, reads);
    QFETCH(int, glyphsAtLeast);
    // Blocks of 16 KB: a file of more than two, so that reads cross them.
    QVERIFY(QFileInfo(QFile::decodeName(path)).size() > 2 * 16 * 1024);
    Library lib;
    const FaceFile blocks(lib.lib, path, 0, reads);
    FT_Face direct = nullptr;
    QVERIFY(blocks.isOpen());
    QCOMPARE(FT_New_Face(lib.lib, path.constData(), 0, &direct), 0);
    FT_Face face = blocks.face();
    QCOMPARE(face->num_glyphs, direct->num_glyphs);
    QCOMPARE(FT_Get_Char_Index(face, 0x4E00), FT_Get_Char_Index(direct, 0x4E00));
    int compared = 0;
    for (FT_Long g = 0; g < face->num_glyphs; g += 3) {
        QCOMPARE(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE), 0);
        QCOMPARE(FT_Load_Glyph(direct, FT_UInt(g), FT_LOAD_NO_SCALE), 0);
        const FT_Outline &a = face->glyph->outline;
        const FT_Outline &b = direct->glyph->outline;
        QCOMPARE(a.n_points, b.n_points);
        QCOMPARE(a.n_contours, b.n_contours);
        for (int p = 0; p < a.n_points; ++p) {
            QCOMPARE(a.points[p].x, b.points[p].x);
            QCOMPARE(a.points[p].y, b.points[p].y);
            QCOMPARE(a.tags[p], b.tags[p]);
        }
        compared += a.n_points > 0 ? 1 : 0;
    }
    FT_Done_Face(direct);
    QVERIFY(compared >= glyphsAtLeast);
}

void TestFontsChanged::faceFileSurvivesChanges_data()
{
    QTest::addColumn<QString>("fontFile");
    QTest::addColumn<int>("keep");        // bytes kept of the file, -1: all
    QTest::addColumn<QByteArray>("over"); // then written over it in place
    // A small font is read whole when the face opens: what happens to the file after
    // that does not reach the face. A large one is read a block at a time: the glyphs
    // in blocks not read yet are read from the file as it is then.
    const QString large = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const QString &font : {source, large}) {
        const QByteArray bytes = FontTest::readFile(font);
        QVERIFY(!bytes.isEmpty());
        const char *size = bytes.size() > 256 * 1024 ? "large, " : "small, ";
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow((QByteArray(size) + name).constData()) << font;
        };
        row("truncated to nothing") << 0 << QByteArray();
        row("truncated to its first half") << int(bytes.size() / 2) << QByteArray();
        row("truncated to its table directory") << 256 << QByteArray();
        row("zeros written over it") << -1 << QByteArray(bytes.size(), '\0');
        row("another font written over it, shorter")
            << -1 << FontTest::readFile(japaneseFixture).left(bytes.size() / 3);
    }
}

void TestFontsChanged::faceFileSurvivesChanges()
{
    QFETCH(QString, fontFile);
    QFETCH(int, keep);
    QFETCH(QByteArray, over);
    const QString path = m_scratch.filePath(QStringLiteral("open.ttf"));
    QFile::remove(path);
    QVERIFY(QFile::copy(fontFile, path));
    const bool readWhole = QFileInfo(path).size() <= 256 * 1024;
    Library lib;
    const FaceFile font(lib.lib, QFile::encodeName(path), 0);
    QVERIFY(font.isOpen());
    FT_Face face = font.face();
    QVERIFY(FT_Set_Char_Size(face, 0, 30 * 64, 96, 96) == 0);

    // Under the open face. A mapped file would give SIGBUS here, on the first page
    // that is gone.
    if (keep >= 0)
        QVERIFY(QFile::resize(path, keep));
    if (!over.isNull())
        QVERIFY(writeInPlace(path, over));
    int failed = 0;
    for (FT_UInt g = 0; g < FT_UInt(face->num_glyphs); ++g) {
        if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            ++failed;
        FT_Get_Char_Index(face, 0x41 + g % 26);
    }
    // The outlines that are gone are reported, not read; written over, whatever FreeType
    // makes of the new bytes, it reads them without a fault. A face read whole keeps
    // drawing what it read.
    if (readWhole)
        QCOMPARE(failed, 0);
    else if (keep >= 0)
        QVERIFY(failed > int(face->num_glyphs) / 4);
    QVERIFY(FileStamp::of(QFile::encodeName(path)) != font.stamp());
}

void TestFontsChanged::faceInfoRecordsTheFile()
{
    FontIndex &fonts = FontIndex::instance();
    const QString bench = m_dir + QStringLiteral("/bench-0.ttf");
    const QString japanese = m_dir + QStringLiteral("/japanese.ttf");
    struct
    {
        QString face;
        QString file;
    } rows[] = {
        {benchName(0), bench},
        {QStringLiteral("オルベラン明朝"), japanese},
        {QStringLiteral("@オルベラン明朝"), japanese},
    };
    for (const auto &row : rows) {
        const FaceInfo info = fonts.faceInfo(row.face);
        QVERIFY2(info.installed, qPrintable(row.face));
        QCOMPARE(info.file, QFile::encodeName(row.file));
        QCOMPARE(info.faceIndex, 0);
        const QFileInfo fi(row.file);
        QCOMPARE(info.fileSize, fi.size());
        const qint64 ms = fi.lastModified().toMSecsSinceEpoch();
        QVERIFY2(info.fileModifiedNs / 1000000 == ms, qPrintable(row.face));
        QVERIFY(fonts.checkFaceFile(row.face));
    }
    const FaceInfo missing = fonts.faceInfo(QStringLiteral("No Such Face"));
    QVERIFY(missing.file.isEmpty());
    QVERIFY(fonts.checkFaceFile(QStringLiteral("No Such Face")));
}

void TestFontsChanged::checkFindsChange_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("listedAfter"); // the bench number its file then holds, -1: none
    QTest::addColumn<bool>("folderKeepsItsTime");

    QTest::newRow("truncated") << 1 << "truncate" << -1 << true;
    QTest::newRow("truncated to half") << 2 << "half" << -1 << true;
    QTest::newRow("another font written over it, same size") << 3 << "over" << 103 << true;
    QTest::newRow("only its time changed") << 4 << "touch" << 4 << true;
    QTest::newRow("removed") << 5 << "remove" << -1 << false;
    QTest::newRow("replaced by another file, its time kept") << 6 << "rename" << 106 << false;
    // Fontconfig rescans the folder and opens every name in it: the pipe must not hold it.
    QTest::newRow("replaced by a named pipe") << 7 << "pipe" << -1 << false;
}

void TestFontsChanged::checkFindsChange()
{
    QFETCH(int, file);
    QFETCH(QString, change);
    QFETCH(int, listedAfter);
    QFETCH(bool, folderKeepsItsTime);

    FontIndex &fonts = FontIndex::instance();
    const QString path = m_dir + QStringLiteral("/bench-%1.ttf").arg(file);
    const QString name = benchName(file);
    QVERIFY(FontTest::find(FontTest::enumerate(), name));
    QVERIFY(fonts.checkFaceFile(name));
    QCOMPARE(fonts.faceInfo(name).file, QFile::encodeName(path));
    const int builds = fonts.buildCount();
    fonts.refreshIfChanged();
    QVERIFY(FontTest::find(FontTest::enumerate(), name));
    QCOMPARE(fonts.buildCount(), builds); // nothing changed: no rebuild

    const qint64 folderBefore = folderTimeNs(m_dir);
    const QByteArray original = FontTest::readFile(path);
    const QFileInfo before(path);
    if (change == QLatin1String("truncate")) {
        QVERIFY(QFile::resize(path, 0));
    } else if (change == QLatin1String("half")) {
        QVERIFY(QFile::resize(path, original.size() / 2));
    } else if (change == QLatin1String("over")) {
        const QByteArray other = benchFont(listedAfter);
        QCOMPARE(other.size(), original.size());
        QVERIFY(writeInPlace(path, other));
    } else if (change == QLatin1String("touch")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(
            f.setFileTime(before.lastModified().addSecs(-3600), QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("pipe")) {
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (change == QLatin1String("rename")) {
        const QString temp = m_dir + QStringLiteral("/replacement.tmp");
        QVERIFY(FontTest::writeFile(temp, benchFont(listedAfter)));
        QFile f(temp);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(before.lastModified(), QFileDevice::FileModificationTime));
        f.close();
        QVERIFY(::rename(QFile::encodeName(temp).constData(),
                         QFile::encodeName(path).constData()) == 0);
    }
    if (folderKeepsItsTime)
        QCOMPARE(folderTimeNs(m_dir), folderBefore); // fontconfig has nothing to notice

    // The index still lists the face as it was; the check is what finds the change.
    QVERIFY(FontTest::find(FontTest::enumerate(), name));
    QCOMPARE(fonts.buildCount(), builds);
    QVERIFY(!fonts.checkFaceFile(name));
    QVERIFY(!fonts.checkFaceFile(QLatin1Char('@') + name) || !fonts.faceInfo("@" + name).installed);
    QVERIFY(!fonts.checkFaceFile(name)); // remembered
    QVERIFY(fonts.checkFaceFile(benchName(0)));

    const std::vector<Delivered> after = [] {
        const FontTest::Watchdog watchdog(30, "the refresh after a change");
        return FontTest::enumerate(); // the next refresh
    }();
    QCOMPARE(fonts.buildCount(), builds + 1);
    QCOMPARE(bool(FontTest::find(after, name)), listedAfter == file);
    if (listedAfter >= 0) {
        QVERIFY(FontTest::find(after, benchName(listedAfter)));
        QVERIFY(fonts.checkFaceFile(benchName(listedAfter)));
        QCOMPARE(fonts.faceInfo(benchName(listedAfter)).file, QFile::encodeName(path));
    }
    QVERIFY(FontTest::find(after, benchName(0)));
    QVERIFY(FontTest::find(after, QStringLiteral("オルベラン明朝")));
    // Read once: the file as it is now is not taken for a change again.
    QTest::qWait(1100); // fontconfig's rescan interval
    FontTest::enumerate();
    QCOMPARE(fonts.buildCount(), builds + 1);

    // Mended: the file read again holds the face again, at the next refresh after its check.
    if (!folderKeepsItsTime)
        QTest::qWait(1100); // fontconfig sees a folder change a second after it last looked
    if (change == QLatin1String("pipe"))
        QVERIFY(QFile::remove(path)); // writing into it would wait for a reader
    QVERIFY(FontTest::writeFile(path, original));
    QTRY_VERIFY_WITH_TIMEOUT(
        (fonts.checkFaceFile(name), FontTest::find(FontTest::enumerate(), name)), 5000);
    QVERIFY(fonts.checkFaceFile(name));
}

// A folder fontconfig has never seen, so that it scans every name in it: a named pipe (also
// behind a link, and in a subfolder) among the fonts neither holds the load nor is
// listed, and the fonts beside it are.
void TestFontsChanged::fontconfigPassesPipes()
{
    QTemporaryDir dir;
    const QString fonts = dir.filePath(QStringLiteral("fonts"));
    QVERIFY(QDir().mkpath(fonts + QStringLiteral("/sub")));
    QVERIFY(FontTest::writeFile(fonts + QStringLiteral("/a.ttf"), benchFont(200)));
    QVERIFY(FontTest::writeFile(fonts + QStringLiteral("/sub/b.ttf"), benchFont(201)));
    const QByteArray pipes[] = {QFile::encodeName(fonts + QStringLiteral("/pipe.ttf")),
                                QFile::encodeName(fonts + QStringLiteral("/sub/pipe.otf"))};
    for (const QByteArray &pipe : pipes)
        QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
    QCOMPARE(::symlink(pipes[0].constData(),
                       QFile::encodeName(fonts + QStringLiteral("/link.ttf")).constData()),
             0);
    const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
    QVERIFY(FontTest::writeFile(conf, FontTest::fontsConf({fonts}, dir.filePath("cache"))));

    std::vector<QByteArray> found = irregularFontFiles({QFile::encodeName(fonts)});
    std::sort(found.begin(), found.end());
    const std::vector<QByteArray> expected = {QFile::encodeName(fonts + "/link.ttf"), pipes[0],
                                              pipes[1]};
    QCOMPARE(found, expected);

    const QByteArray before = qgetenv("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
    bool loaded = false;
    {
        const FontTest::Watchdog watchdog(30, "fontconfig reading a named pipe");
        loaded = loadFontconfig();
    }
    QStringList families;
    if (FcFontSet *set = FcConfigGetFonts(nullptr, FcSetSystem)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8 *family = nullptr;
            FcChar8 *file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
                FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                families << QString::fromUtf8(reinterpret_cast<const char *>(family));
        }
    }
    // Fontconfig would check the folders again inside a later question, once the
    // configuration's rescan interval (1 s here) has passed and a folder has changed, and
    // rescan it without the guard: the program checks for itself instead.
    QCOMPARE(configuredRescanInterval(), 1);
    QTest::qSleep(1100);
    QVERIFY(FontTest::writeFile(fonts + QStringLiteral("/later.txt"), "changed"));
    QTest::qSleep(1100);
    int listed = -1;
    {
        const FontTest::Watchdog watchdog(30, "fontconfig listing after the folder changed");
        FcPattern *pattern = FcPatternCreate();
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        if (pattern && objects) {
            if (FcFontSet *set = FcFontList(nullptr, pattern, objects)) {
                listed = set->nfont;
                FcFontSetDestroy(set);
            }
        }
        if (objects)
            FcObjectSetDestroy(objects);
        if (pattern)
            FcPatternDestroy(pattern);
    }
    QCOMPARE(listed, 2);
    qputenv("FONTCONFIG_FILE", before);
    QVERIFY(loadFontconfig());
    QVERIFY(loaded);
    families.sort();
    QCOMPARE(families, QStringList({benchName(200), benchName(201)}));
}

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString fonts = dir.filePath(QStringLiteral("fonts"));
    if (!QDir().mkpath(fonts))
        return 1;
    for (int i = 0; i < benchFileCount; ++i) {
        if (!FontTest::writeFile(fonts + QStringLiteral("/bench-%1.ttf").arg(i), benchFont(i)))
            return 1;
    }
    if (!QFile::copy(japaneseFixture, fonts + QStringLiteral("/japanese.ttf")))
        return 1;
    const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
    if (!FontTest::writeFile(conf, FontTest::fontsConf({fonts}, dir.filePath("cache"))))
        return 1;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
    TApplication app(argc, argv);
    TestFontsChanged test(fonts);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontschanged.moc"
