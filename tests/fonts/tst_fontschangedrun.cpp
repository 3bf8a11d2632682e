// Font files removed, truncated and rewritten while the program runs, on thousands of
// generated families: before a run, during it, and while their lines are on screen. The
// book is written and drawn, the window answers within a second, nothing crashes, and
// the next Run lists what the files hold then.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include <fontconfig/fontconfig.h>

#include "FontTestSupport.h"
#include "platform/core/Application.h"
#include "platform/fonts/FontIndex.h"
#include "platform/view/BookLayout.h"
#include "platform/view/RichEdit.h"
#include "run/RunDriver.h"
#include "samplebook/Unit5.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {

constexpr int familyCount = 3000;
constexpr qint64 answerMs = 1000;

QString gFontDir;

QString benchName(int n)
{
    return QStringLiteral("Orbelain Bench %1").arg(n, 5, 10, QLatin1Char('0'));
}

QString benchFile(int n)
{
    return gFontDir + QStringLiteral("/%1/bench-%2.ttf").arg(n / 100).arg(n);
}

QByteArray benchFont(int n)
{
    QByteArray font = FontTest::readFile(QStringLiteral(ORBELAIN_FIXTURE_DIR "/sources/bench.ttf"));
    return FontTest::numberNames(font, n) ? font : QByteArray();
}

enum class Change { Truncate, TruncateHalf, Remove, WriteOver };

// Changes the family's file as a user or a package manager would.
bool change(int n, Change how)
{
    const QString path = benchFile(n);
    switch (how) {
    case Change::Truncate:
        return QFile::resize(path, 0);
    case Change::TruncateHalf:
        return QFile::resize(path, QFileInfo(path).size() / 2);
    case Change::Remove:
        return QFile::remove(path);
    case Change::WriteOver: {
        // Another family's font written over it in place, as cp does.
        QFile f(path);
        const QByteArray other = benchFont(n + 50000);
        return f.open(QIODevice::WriteOnly) && f.write(other) == other.size();
    }
    }
    return false;
}

bool restore(int n)
{
    return FontTest::writeFile(benchFile(n), benchFont(n));
}

// Each kind of change, on families next to each other from `first`.
struct Changed
{
    int first = 0;
    QList<int> truncated, removed, writtenOver;
    QList<int> all() const { return truncated + removed + writtenOver; }
};

Changed changeFamilies(int first)
{
    Changed c;
    c.first = first;
    const Change kinds[] = {Change::Truncate, Change::TruncateHalf, Change::Remove,
                            Change::WriteOver};
    for (int i = 0; i < 8; ++i) {
        const int n = first + i;
        const Change how = kinds[i % 4];
        if (!change(n, how))
            qFatal("could not change %s", qPrintable(benchFile(n)));
        (how == Change::Remove      ? c.removed
         : how == Change::WriteOver ? c.writtenOver
                                    : c.truncated)
            .append(n);
    }
    return c;
}

void restoreFamilies(const Changed &c)
{
    for (int n : c.all()) {
        if (!restore(n))
            qFatal("could not restore %s", qPrintable(benchFile(n)));
    }
}

// The first paragraph whose text is text, or an invalid block.
QTextBlock paragraph(const QString &text)
{
    for (QTextBlock b = Form1->RichEdit1->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text() == text)
            return b;
    }
    return QTextBlock();
}

// A key the user presses in the view, handled and drawn: how long until the window has
// answered it.
qint64 answerTo(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(Form1->RichEdit1, key, modifiers);
    QApplication::processEvents();
    Form1->RichEdit1->viewport()->grab(); // draws what is in sight
    const qint64 ms = timer.elapsed();
    qInfo("key %x answered in %lld ms", key, ms);
    return ms;
}

// The view shows the lines of family n.
void showFamily(int n)
{
    const QTextBlock heading = paragraph(benchName(n));
    QVERIFY(heading.isValid());
    Form1->RichEdit1->setSelStart(heading.position());
    Form1->RichEdit1->ensureCursorVisible();
    QApplication::processEvents();
    Form1->RichEdit1->viewport()->grab();
}

// The generated families of the list (not those written over them, numbered from 50000).
int countBenchFamilies(const QStringList &list)
{
    int n = 0;
    for (const QString &name : list) {
        bool number = false;
        const int k =
            name.startsWith(QLatin1String("Orbelain Bench ")) ? name.mid(15).toInt(&number) : -1;
        n += number && k >= 0 && k < familyCount ? 1 : 0;
    }
    return n;
}

} // namespace

class TestFontsChangedRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void changedBeforeRun();
    void changedDuringRun();
    void changedOnScreen();

private:
    // Runs with every bench family written once; checks the book is whole and drawn.
    void runAndCheck(const QList<int> &missing, RunDriver::PumpHook hook = {});
};

void TestFontsChangedRun::initTestCase()
{
    QVERIFY(QFile::exists(benchFile(familyCount - 1)));
}

void TestFontsChangedRun::init()
{
    createForms();
    Form1->resize(600, 400);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void TestFontsChangedRun::cleanup()
{
    destroyForms();
}

void TestFontsChangedRun::runAndCheck(const QList<int> &missing, RunDriver::PumpHook hook)
{
    QElapsedTimer timer;
    timer.start();
    const RunDriver::Outcome o = RunDriver::run(std::move(hook));
    const qint64 runMs = timer.elapsed();
    QVERIFY(o.closed && !o.timedOut);
    qInfo("run of %d families: %lld ms", Form1->ListBox1->count(), runMs);
    const QStringList listed = Form1->ListBox1->itemTexts();
    QCOMPARE(countBenchFamilies(listed), familyCount - int(missing.size()));
    for (int n : missing)
        QVERIFY2(!listed.contains(benchName(n)), qPrintable(benchName(n)));
    // Every listed family has its heading and its sample line.
    QCOMPARE(Form1->RichEdit1->document()->blockCount(), 2 * int(listed.size()) + 1);
}

// Files changed after start-up, some of them found changed by a check (as the view checks
// the faces in sight): the next Run reads them again, though their folders kept their time.
void TestFontsChangedRun::changedBeforeRun()
{
    runAndCheck({});
    const Changed c = changeFamilies(1000);
    FontIndex &fonts = FontIndex::instance();
    for (int n : c.all())
        QVERIFY2(!fonts.checkFaceFile(benchName(n)), qPrintable(benchName(n)));
    QVERIFY(fonts.checkFaceFile(benchName(999)));
    QThread::msleep(1100); // fontconfig sees a folder change in its next whole second
    // The family written over now holds another family's name.
    runAndCheck(c.truncated + c.removed + c.writtenOver);
    for (int n : c.writtenOver)
        QVERIFY(Form1->ListBox1->itemTexts().contains(benchName(n + 50000)));

    QVERIFY(!paragraph(benchName(c.first)).isValid());
    showFamily(c.first + 10);
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End}) {
        const qint64 ms = answerTo(key, key == Qt::Key_End ? Qt::ControlModifier : Qt::NoModifier);
        QVERIFY2(ms < answerMs, qPrintable(QString::number(ms)));
    }

    QThread::msleep(1100);
    restoreFamilies(c);
    QTRY_COMPARE_WITH_TIMEOUT(countBenchFamilies(RunDriver::listFamilies()), familyCount, 5000);
}

// Files changed while the run writes the book: families already written and families not
// yet written. The run writes every family it listed (the index answers from what it read
// before the run), and the next listing drops the files found changed.
void TestFontsChangedRun::changedDuringRun()
{
    Changed before, after;
    bool changed = false;
    runAndCheck({}, [&](int written) {
        if (written != 1500)
            return;
        before = changeFamilies(1400);
        after = changeFamilies(2400);
        changed = true;
    });
    QVERIFY(changed);
    for (const Changed *c : {&before, &after}) {
        for (int n : c->all()) {
            const QTextBlock heading = paragraph(benchName(n));
            QVERIFY2(heading.isValid(), qPrintable(benchName(n)));
            QCOMPARE(heading.next().text(), RunDriver::latinSample);
        }
    }
    showFamily(after.first);
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End}) {
        const Qt::KeyboardModifiers m =
            key == Qt::Key_Home || key == Qt::Key_End ? Qt::ControlModifier : Qt::NoModifier;
        const qint64 ms = answerTo(key, m);
        QVERIFY2(ms < answerMs, qPrintable(QString::number(ms)));
    }

    FontIndex &fonts = FontIndex::instance();
    for (const Changed *c : {&before, &after}) {
        for (int n : c->all())
            QVERIFY(!fonts.checkFaceFile(benchName(n)));
    }
    QThread::msleep(1100);
    const QStringList listed = RunDriver::listFamilies();
    QCOMPARE(countBenchFamilies(listed), familyCount - 16);
    // Fontconfig sees a folder change only in a later whole second than it last looked.
    QThread::msleep(1100);
    restoreFamilies(before);
    restoreFamilies(after);
    QTRY_COMPARE_WITH_TIMEOUT(countBenchFamilies(RunDriver::listFamilies()), familyCount, 5000);
}

// Files changed while their lines are on screen and just below it: the view goes on
// drawing, paging, copying and saving, and the faces found changed drop out of the next
// Run.
void TestFontsChangedRun::changedOnScreen()
{
    runAndCheck({});
    showFamily(500);
    const Changed inSight = changeFamilies(500);
    const Changed below = changeFamilies(508);
    QApplication::processEvents();
    // Drawn: the lines in sight leave ink, their faces changed or not.
    // Every glyph in sight rendered first: they come from the renderer's thread.
    Form1->RichEdit1->viewport()->repaint();
    Form1->RichEdit1->bookLayout()->settle();
    const QImage drawn = Form1->RichEdit1->viewport()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            ink += qGray(drawn.pixel(x, y)) < 128 ? 1 : 0;
    }
    QVERIFY2(ink > 500, qPrintable(QString::number(ink)));
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp,
                        Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home}) {
        const Qt::KeyboardModifiers m =
            key == Qt::Key_Home || key == Qt::Key_End ? Qt::ControlModifier : Qt::NoModifier;
        const qint64 ms = answerTo(key, m);
        QVERIFY2(ms < answerMs, qPrintable(QString::number(ms)));
    }
    showFamily(504);
    Form1->RichEdit1->selectAllText();
    Form1->RichEdit1->copyToClipboard();
    QTemporaryDir out;
    const QString saved = out.filePath(QStringLiteral("book.rtf"));
    Form1->RichEdit1->saveToFile(saved);
    const QByteArray rtf = FontTest::readFile(saved);
    for (int n : inSight.all() + below.all())
        QVERIFY2(rtf.contains(benchName(n).toLatin1()), qPrintable(benchName(n)));

    QThread::msleep(1100);
    const QStringList listed = RunDriver::listFamilies();
    QCOMPARE(countBenchFamilies(listed), familyCount - 16);
    QThread::msleep(1100);
    restoreFamilies(inSight);
    restoreFamilies(below);
    QTRY_COMPARE_WITH_TIMEOUT(countBenchFamilies(RunDriver::listFamilies()), familyCount, 5000);
}

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    gFontDir = dir.filePath(QStringLiteral("bench"));
    QStringList dirs = {QStringLiteral("/usr/share/fonts/truetype/dejavu"),
                        QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic")};
    for (int i = 0; i < familyCount; ++i) {
        if (i % 100 == 0) {
            const QString sub = gFontDir + QStringLiteral("/%1").arg(i / 100);
            if (!QDir().mkpath(sub))
                return 1;
            dirs << sub;
        }
        if (!FontTest::writeFile(benchFile(i), benchFont(i)))
            return 1;
    }
    const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
    if (!FontTest::writeFile(conf, FontTest::fontsConf(dirs, dir.filePath("cache"))))
        return 1;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
    if (!FcInit())
        return 1;

    TApplication app(argc, argv);
    const Started started = startProgram();
    TestFontsChangedRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontschangedrun.moc"
