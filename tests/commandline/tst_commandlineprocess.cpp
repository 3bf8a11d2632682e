// The program as a script starts it, with no display: --help and --version print and
// exit 0, the window mode says in one line that it needs a display, bad arguments exit 2
// before any work, and -o and --list work on the installed fonts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "shell/CommandLine.h"

namespace {

struct Run
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// No display of any kind: neither X, nor Wayland, nor a platform chosen for Qt. A run
// still going after timeoutMs is killed and reported with exit code -1.
Run runProgram(const QStringList &arguments, const QString &folder = QString(),
               const QProcessEnvironment &extra = QProcessEnvironment(), int timeoutMs = 60000)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(QStringLiteral(ORBELAIN_EXECUTABLE), arguments);
    Run run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Qt's own notes about the environment (no runtime folder) are not the program's.
QStringList programLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QStringLiteral("QStandardPaths:")))
            lines << line;
    }
    return lines;
}

} // namespace

class TestCommandLineProcess : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("start");
        QTest::newRow("--help") << QStringList{"--help"} << "使い方: orbelain";
        QTest::newRow("-h with Qt's")
            << QStringList{"-style", "fusion", "-h"} << "使い方: orbelain";
        QTest::newRow("--version") << QStringList{"--version"} << "Orbelain 1.0.2.4\n";
        QTest::newRow("-v") << QStringList{"-v"} << "Orbelain 1.0.2.4\n";
    }
    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, start);
        const Run r = runProgram(arguments);
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(start), qPrintable(r.out));
        QCOMPARE(r.err, QString());
    }

    void windowWithoutDisplaySaysSoInOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no arguments") << QStringList();
        QTest::newRow("Qt's own only") << QStringList{"-style", "fusion"};
    }
    void windowWithoutDisplaySaysSoInOneLine()
    {
        QFETCH(QStringList, arguments);
        const Run r = runProgram(arguments);
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        const QStringList lines = programLines(r.err);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("ディスプレイが必要です")),
                 qPrintable(r.err));
    }

    void badArgumentsExit2BeforeAnyWork_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--bogus", "-o", "book.rtf"};
        QTest::newRow("size") << QStringList{"--sizes", "12,14", "-o", "book.rtf"};
        QTest::newRow("heading size")
            << QStringList{"--heading-font", "ansi=A:100", "-o", "book.rtf"};
        QTest::newRow("sample") << QStringList{"--sample", "ansi=" + QString(65, QLatin1Char('x')),
                                               "-o", "book.rtf"};
        QTest::newRow("regex") << QStringList{"--exclude", "a(", "-o", "book.rtf"};
        QTest::newRow("setting without -o") << QStringList{"--pitch", "fixed"};
    }
    void badArgumentsExit2BeforeAnyWork()
    {
        QFETCH(QStringList, arguments);
        const QString folder = dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const Run r = runProgram(arguments, folder);
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QString());
        const QStringList lines = programLines(r.err);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.first().startsWith(QStringLiteral("orbelain: ")));
        QCOMPARE(lines.last() + QLatin1Char('\n'), CommandLine::usageLine());
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("book.rtf"))));
    }

    void listTellsTheInstalledFamilies()
    {
        const Run r =
            runProgram({"--list", "--classes", "symbol,ansi,shiftjis", "--direction", "both"});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty(), "no installed family listed");
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char('\t'));
            QCOMPARE(f.size(), 5);
            QVERIFY(!f[0].isEmpty());
            QVERIFY2((QStringList{"symbol", "ansi", "shiftjis"}).contains(f[1]), qPrintable(line));
            QCOMPARE(f[2], f[0].startsWith(QLatin1Char('@')) ? QStringLiteral("vertical")
                                                             : QStringLiteral("horizontal"));
            QVERIFY2((QStringList{"fixed", "proportional", "-"}).contains(f[3]), qPrintable(line));
            QVERIFY2(QFileInfo(f[4]).isFile(), qPrintable(line));
        }
    }

    // Fontconfig's first load, at start-up, scans a font folder it has no cache of: named
    // pipes there (one behind a link, one in a subfolder) hold neither it nor the list,
    // and the font beside them is listed.
    void startUpPassesPipesInFontFolders()
    {
        const QString fonts = dir.filePath(QStringLiteral("pipes/fonts"));
        QVERIFY(QDir().mkpath(fonts + QStringLiteral("/sub")));
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                            fonts + QStringLiteral("/sans.ttf")));
        for (const char *pipe : {"/pipe.ttf", "/sub/pipe.otf"})
            QCOMPARE(::mkfifo(QFile::encodeName(fonts + QLatin1String(pipe)).constData(), 0644), 0);
        QVERIFY(
            QFile::link(fonts + QStringLiteral("/pipe.ttf"), fonts + QStringLiteral("/link.ttf")));
        const QString conf = dir.filePath(QStringLiteral("pipes/fonts.conf"));
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                   "<fontconfig>\n  <dir>" +
                   QFile::encodeName(fonts) + "</dir>\n  <cachedir>" +
                   QFile::encodeName(dir.filePath(QStringLiteral("pipes/cache"))) +
                   "</cachedir>\n</fontconfig>\n");
        file.close();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
        const Run r = runProgram({"--list"}, QString(), environment, 20000);
        QVERIFY2(r.exitCode != -1, "still blocked after 20 s");
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("DejaVu Sans\t")), qPrintable(r.out));
        QVERIFY2(lines.first().endsWith(QStringLiteral("/sans.ttf")), qPrintable(r.out));
    }

    void bookIsWrittenWithoutDisplay()
    {
        const QString book = dir.filePath(QStringLiteral("book.rtf"));
        const Run r = runProgram({"-o", book, "--sizes", "8,60"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(programLines(r.err), QStringList());
        QFile file(book);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        // A line at 8 pt and one at 60 pt for each family.
        QVERIFY(rtf.count("\\fs16") > 0);
        QCOMPARE(rtf.count("\\fs120"), rtf.count("\\fs16"));
        QVERIFY(rtf.endsWith("}") || rtf.endsWith("}\n") || rtf.endsWith("}\r\n"));
    }

    void unwritableFileExits1()
    {
        const QString book = dir.filePath(QStringLiteral("no/such/folder/book.rtf"));
        const Run r = runProgram({"-o", book});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("を作成できません")), qPrintable(r.err));
        QVERIFY(!QFile::exists(book));
    }
};

QTEST_GUILESS_MAIN(TestCommandLineProcess)

#include "tst_commandlineprocess.moc"
