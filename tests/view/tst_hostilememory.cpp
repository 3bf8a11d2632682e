// Resident memory with every hostile font installed: the same book (every class, all four
// sizes, both directions, built by the Run command and walked page by page to its end)
// on the same fonts, once without them and once with them, each in a process of its own,
// so that neither inherits the other's heap. The hostile fonts' book may hold at most
// 200 MB more, at its end and at its peak.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "FontTestSupport.h"
#include "ProcessorTime.h"
#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/view/RichEdit.h"
#include "run/RunDriver.h"
#include "settings/Unit2.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {

const char childArgument[] = "--build-and-walk";

// The fonts of both books: Latin faces and Japanese ones with their "@" twins.
const QStringList ordinaryFolders = {QStringLiteral("/usr/share/fonts/truetype/dejavu"),
                                     QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic")};

struct Resident
{
    qint64 nowKb = -1;
    qint64 peakKb = -1;
    int families = 0;
    int pages = 0;
};

// VmRSS and VmHWM of this process.
Resident residentNow()
{
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "VmRSS:")
            r.nowKb = fields[1].toLongLong();
        else if (fields[0] == "VmHWM:")
            r.peakKb = fields[1].toLongLong();
    }
    return r;
}

// The child: the book of the fonts fontconfig was given, walked to its end; prints what
// it holds resident.
int buildAndWalk(int argc, char **argv)
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    createForms();
    Form1->resize(900, 600);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return 3;
    for (QCheckBox *box :
         {Form1->CheckBoxSYMBOL, Form1->CheckBoxANSI, Form1->CheckBoxSHIFTJIS, Form1->CheckBox8pt,
          Form1->CheckBox12pt, Form1->CheckBox30pt, Form1->CheckBox60pt})
        box->setChecked(true);
    Form2->RadioButton3->setChecked(true); // 両方: upright and "@" faces
    const RunDriver::Outcome outcome = RunDriver::run();
    if (outcome.timedOut)
        return 4;
    TRichEdit *view = Form1->RichEdit1;
    view->setFocus();
    view->setSelStart(0);
    grab(*view);
    QScrollBar *bar = view->verticalScrollBar();
    Resident r;
    while (bar->value() < bar->maximum() && r.pages < 5000) {
        QTest::keyClick(view->viewport(), Qt::Key_PageDown);
        grab(*view);
        ++r.pages;
    }
    if (bar->value() != bar->maximum())
        return 5;
    const Resident held = residentNow();
    r.nowKb = held.nowKb;
    r.peakKb = held.peakKb;
    for (const RunDriver::Line &line : RunDriver::bookLines())
        r.families += line.indent == 0;
    std::printf("resident %lld %lld %d %d\n", r.nowKb, r.peakKb, r.families, r.pages);
    destroyForms();
    return 0;
}

} // namespace

class TestHostileMemory : public QObject
{
    Q_OBJECT

private:
    // Runs the child on the folders; false when it failed.
    bool walkBook(const QStringList &folders, const QString &name, Resident &r)
    {
        const QString conf = m_dir.filePath(name + QStringLiteral(".conf"));
        if (!FontTest::writeFile(conf, FontTest::fontsConf(folders, m_dir.filePath(name))))
            return false;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(childArgument)});
        if (!child.waitForFinished(ProcessorTime::underSanitizer ? 240000 : 90000)) {
            child.kill();
            child.waitForFinished();
            qWarning("%s: still running", qPrintable(name));
            return false;
        }
        const QByteArray out = child.readAllStandardOutput();
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            qWarning("%s: exit %d: %s", qPrintable(name), child.exitCode(), out.constData());
            return false;
        }
        const QList<QByteArray> fields = out.mid(out.indexOf("resident ")).trimmed().split(' ');
        if (fields.size() != 5)
            return false;
        r.nowKb = fields[1].toLongLong();
        r.peakKb = fields[2].toLongLong();
        r.families = fields[3].toInt();
        r.pages = fields[4].toInt();
        return r.nowKb > 0 && r.peakKb > 0;
    }

    QTemporaryDir m_dir;

private slots:
    void hostileFontsHoldLittleMore()
    {
        QVERIFY(m_dir.isValid());
        // Every hostile font, and a named pipe among them.
        const QString hostile = m_dir.filePath(QStringLiteral("hostile"));
        QVERIFY(QDir().mkpath(hostile));
        const QDir fixtures(QStringLiteral(ORBELAIN_HOSTILE_DIR));
        const QStringList files =
            fixtures.entryList({"*.ttf", "*.ttc", "*.otf"}, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 10);
        for (const QString &file : files)
            QVERIFY(QFile::copy(fixtures.filePath(file), hostile + QLatin1Char('/') + file));
        QCOMPARE(
            ::mkfifo(QFile::encodeName(hostile + QStringLiteral("/pipe.ttf")).constData(), 0644),
            0);

        Resident ordinary, withHostile;
        QVERIFY(walkBook(ordinaryFolders, QStringLiteral("ordinary"), ordinary));
        QVERIFY(walkBook(ordinaryFolders + QStringList{hostile}, QStringLiteral("hostile"),
                         withHostile));
        qInfo("without the hostile fonts: %d families, %d pages, %lld MB resident, peak %lld MB",
              ordinary.families, ordinary.pages, ordinary.nowKb / 1024, ordinary.peakKb / 1024);
        qInfo("with them: %d families, %d pages, %lld MB resident, peak %lld MB",
              withHostile.families, withHostile.pages, withHostile.nowKb / 1024,
              withHostile.peakKb / 1024);
        // The hostile fonts are in the book (their 30-face collection alone adds 30).
        QVERIFY(withHostile.families >= ordinary.families + 30);
        QVERIFY(withHostile.pages > ordinary.pages);
        // The address sanitizer keeps freed memory in quarantine (256 MB by default).
        const qint64 limitKb = (ProcessorTime::underSanitizer ? 200 + 512 : 200) * 1024;
        QVERIFY2(withHostile.nowKb - ordinary.nowKb <= limitKb,
                 qPrintable(QString::number((withHostile.nowKb - ordinary.nowKb) / 1024)));
        QVERIFY2(withHostile.peakKb - ordinary.peakKb <= limitKb,
                 qPrintable(QString::number((withHostile.peakKb - ordinary.peakKb) / 1024)));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], childArgument) == 0)
        return buildAndWalk(argc, argv);
    TApplication app(argc, argv);
    TestHostileMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostilememory.moc"
