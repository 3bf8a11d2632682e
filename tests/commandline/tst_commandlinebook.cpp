// The book the command line writes is the window's: for every setting, the RTF of
// `-o FILE` and the RTF of the main window's Run and Save As with the same setting made
// in the windows are the same bytes. Also what only the command line does: the list, the
// family filters, and its failures, over fabricated fonts.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include "DialogDriver.h"
#include "PdfTools.h"
#include "platform/core/Application.h"
#include "platform/seams/Seams.h"
#include "platform/view/RichEdit.h"
#include "run/RunDriver.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/CommandLine.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/WindowlessBook.h"

using DialogDriver::click;
using RunDriver::Mixed::alpha;
using RunDriver::Mixed::beta;
using RunDriver::Mixed::gothic;
using RunDriver::Mixed::mincho;
using RunDriver::Mixed::symbolic;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Standard error or output of one command, kept in memory.
class Capture
{
public:
    Capture() : m_stream(open_memstream(&m_buffer, &m_size)) {}
    ~Capture()
    {
        if (m_stream)
            std::fclose(m_stream);
        std::free(m_buffer);
    }
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    std::FILE *stream() const { return m_stream; }
    QString text()
    {
        std::fflush(m_stream);
        return QString::fromUtf8(m_buffer, qsizetype(m_size));
    }

private:
    char *m_buffer = nullptr;
    size_t m_size = 0;
    std::FILE *m_stream;
};

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The command line, in this process, as main() runs it once the arguments are parsed.
Result runCommand(QStringList arguments, bool terminal = false)
{
    arguments.prepend(QStringLiteral("orbelain"));
    const CommandLine::Request request = CommandLine::parse(arguments);
    Result result;
    if (request.action != CommandLine::Action::Book &&
        request.action != CommandLine::Action::List) {
        result.err = request.error;
        return result;
    }
    Capture out;
    Capture err;
    CommandLine::Streams streams;
    streams.out = out.stream();
    streams.err = err.stream();
    streams.progress = terminal;
    result.exitCode = CommandLine::runWindowless(request, streams);
    result.out = out.text();
    result.err = err.text();
    return result;
}

void environment(const std::function<void()> &drive)
{
    QVERIFY(DialogDriver::throughCommand(Form1->OptionMenuEnv, Form2, [&] {
        drive();
        click(Form2->Button2);
    }));
}

void sampleTexts(const std::function<void()> &drive)
{
    QVERIFY(DialogDriver::throughCommand(Form1->OptionMenuMessage, Form3, [&] {
        drive();
        click(Form3->Button1);
    }));
}

void chooseFont(QComboBox *fonts, const QString &face)
{
    fonts->setFocus();
    fonts->setCurrentIndex(fonts->findText(face));
}

using WindowSetting = std::function<void()>;

enum class Saved { Rtf, Pdf };

// The book as the windows build and save it, after setting: Save As, or the view's PDF
// export, which Save As uses for a PDF.
QByteArray windowBook(const WindowSetting &setting, const QString &path, Saved saved = Saved::Rtf)
{
    createForms();
    Form1->show();
    if (!QTest::qWaitForWindowActive(Form1))
        return {};
    if (setting)
        setting();
    const RunDriver::Outcome outcome = RunDriver::run();
    // No overwrite prompt.
    QFile::remove(path);
    if (saved == Saved::Pdf) {
        Form1->RichEdit1->saveToPdf(path);
    } else {
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *dialog) {
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, &QDialog::accept);
        });
        Form1->FileMenuSaveAsClick();
    }
    destroyForms();
    if (!outcome.closed || outcome.timedOut)
        return {};
    return readFile(path);
}

} // namespace
Q_DECLARE_METATYPE(WindowSetting)

class TestCommandLineBook : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QByteArray defaultBook;

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        installFabricatedFonts(RunDriver::mixedFonts());
        defaultBook = windowBook({}, path(QStringLiteral("default.rtf")));
        QVERIFY(defaultBook.startsWith("{\\rtf1"));
    }
    void cleanupTestCase() { removeFabricatedFonts(); }

    void sameBookAsTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<WindowSetting>("setting");
        QTest::newRow("defaults") << QStringList() << WindowSetting();
        QTest::newRow("every class") << QStringList{"--classes", "symbol,ansi,shiftjis"}
                                     << WindowSetting([] { click(Form1->CheckBoxSYMBOL); });
        QTest::newRow("shiftjis only") << QStringList{"--classes", "shiftjis"}
                                       << WindowSetting([] { click(Form1->CheckBoxANSI); });
        QTest::newRow("no class") << QStringList{"--classes", ""} << WindowSetting([] {
            click(Form1->CheckBoxANSI);
            click(Form1->CheckBoxSHIFTJIS);
        });
        QTest::newRow("sizes 8,30,60") << QStringList{"--sizes", "8,30,60"} << WindowSetting([] {
            for (QCheckBox *box : {Form1->CheckBox8pt, Form1->CheckBox12pt, Form1->CheckBox30pt,
                                   Form1->CheckBox60pt})
                click(box);
        });
        QTest::newRow("no size") << QStringList{"--sizes", ""}
                                 << WindowSetting([] { click(Form1->CheckBox12pt); });
        QTest::newRow("vertical, fixed")
            << QStringList{"--direction", "vertical", "--pitch", "fixed"} << WindowSetting([] {
                   environment([] {
                       Form2->PageControl1->setCurrentWidget(Form2->TabSheet4);
                       click(Form2->RadioButton2);
                       click(Form2->RadioButton4);
                   });
               });
        QTest::newRow("both, proportional")
            << QStringList{"--direction", "both", "--pitch", "proportional"} << WindowSetting([] {
                   environment([] {
                       Form2->PageControl1->setCurrentWidget(Form2->TabSheet4);
                       click(Form2->RadioButton3);
                       click(Form2->RadioButton5);
                   });
               });
        QTest::newRow("ansi first") << QStringList{"--ansi-first"} << WindowSetting([] {
            environment([] {
                Form2->PageControl1->setCurrentWidget(Form2->TabSheet4);
                click(Form2->CheckBox2);
            });
        });
        QTest::newRow("heading fonts")
            << QStringList{"--classes",           "symbol,ansi,shiftjis", "--heading-font",
                           "symbol=Beta Mono:30", "--heading-font",       "shiftjis=alpha sans"}
            << WindowSetting([] {
                   click(Form1->CheckBoxSYMBOL);
                   environment([] {
                       click(Form2->RadioButton8);
                       chooseFont(Form2->ComboBox1, beta);
                       DialogDriver::retype(Form2->Edit1, QStringLiteral("30"));
                       Form2->PageControl1->setCurrentWidget(Form2->TabSheet3);
                       click(Form2->RadioButton12);
                       chooseFont(Form2->ComboBox3, alpha);
                   });
               });
        QTest::newRow("sample texts")
            << QStringList{"--classes", "symbol,ansi,shiftjis",
                           "--sample",  "symbol=sym",
                           "--sample",  "ansi=  spaced  ",
                           "--sample",  "shiftjis=\u3000かな\u3000"}
            << WindowSetting([] {
                   click(Form1->CheckBoxSYMBOL);
                   sampleTexts([] {
                       click(Form3->RadioButton2);
                       DialogDriver::typeText(Form3->Edit1, QStringLiteral("sym"));
                       Form3->PageControl1->setCurrentWidget(Form3->TabSheet2);
                       click(Form3->RadioButton4);
                       DialogDriver::typeText(Form3->Edit2, QStringLiteral("  spaced  "));
                       Form3->PageControl1->setCurrentWidget(Form3->TabSheet3);
                       click(Form3->RadioButton6);
                       DialogDriver::typeText(Form3->Edit3, QStringLiteral("\u3000かな\u3000"));
                   });
               });
        // A blank custom text falls back to the standard one; the ANSI one leads the
        // SHIFTJIS sample.
        QTest::newRow("blank sample, ansi first")
            << QStringList{"--ansi-first", "--sample", "ansi=   ", "--sample", "shiftjis=漢字"}
            << WindowSetting([] {
                   environment([] {
                       Form2->PageControl1->setCurrentWidget(Form2->TabSheet4);
                       click(Form2->CheckBox2);
                   });
                   sampleTexts([] {
                       Form3->PageControl1->setCurrentWidget(Form3->TabSheet2);
                       click(Form3->RadioButton4);
                       DialogDriver::typeText(Form3->Edit2, QStringLiteral("   "));
                       Form3->PageControl1->setCurrentWidget(Form3->TabSheet3);
                       click(Form3->RadioButton6);
                       DialogDriver::typeText(Form3->Edit3, QStringLiteral("漢字"));
                   });
               });
    }
    void sameBookAsTheWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(WindowSetting, setting);
        const QByteArray window = windowBook(setting, path(QStringLiteral("window.rtf")));
        QVERIFY(window.startsWith("{\\rtf1"));
        // Each setting changes the book: a setting both sides ignored would fail here.
        if (setting)
            QVERIFY(window != defaultBook);

        const QString file = path(QStringLiteral("command.rtf"));
        QFile::remove(file);
        const Result r = runCommand(arguments << QStringLiteral("-o") << file);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readFile(file), window);
    }

    // A PDF carries its creation time, so the two are compared by what they show: the
    // text of every page and the first page's picture.
    void pdfIsTheWindowsPdf()
    {
        const QStringList every = {"--classes", "symbol,ansi,shiftjis", "--sizes", "8,60"};
        const QString window = path(QStringLiteral("window.pdf"));
        QVERIFY(windowBook(
                    [] {
                        click(Form1->CheckBoxSYMBOL);
                        click(Form1->CheckBox8pt);
                        click(Form1->CheckBox12pt);
                        click(Form1->CheckBox60pt);
                    },
                    window, Saved::Pdf)
                    .startsWith("%PDF-"));
        const QString windowText = PdfTools::text(window);
        QVERIFY(windowText.contains(QStringLiteral("ゴシックA")));

        // By the name, and by --format whatever the name.
        for (const QStringList &output :
             {QStringList{"-o", path(QStringLiteral("command.pdf"))},
              QStringList{"-o", path(QStringLiteral("command.rtf")), "--format", "pdf"}}) {
            const QString file = output.at(1);
            const Result r = runCommand(every + output);
            QCOMPARE(r.exitCode, 0);
            QVERIFY(readFile(file).startsWith("%PDF-"));
            QCOMPARE(PdfTools::text(file), windowText);
            const QImage page = PdfTools::page(file, 1, 50);
            QVERIFY(!page.isNull());
            QCOMPARE(page, PdfTools::page(window, 1, 50));
        }
        const QString rtf = path(QStringLiteral("named.pdf"));
        QCOMPARE(runCommand(every + QStringList{"-o", rtf, "--format", "rtf"}).exitCode, 0);
        QVERIFY(readFile(rtf).startsWith("{\\rtf1"));
    }

    void emptyBookIsWrittenAndSaidSo()
    {
        const QString file = path(QStringLiteral("empty.rtf"));
        const Result r = runCommand({"--classes", "", "-o", file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains(QStringLiteral("対象となる書体がない")), qPrintable(r.err));
        QVERIFY(readFile(file).startsWith("{\\rtf1"));
        // Progress stays off when standard error is no terminal.
        QVERIFY(!r.err.contains(QStringLiteral("対象書体数")));
    }

    void progressCountsTheFamiliesOnATerminal()
    {
        const QString file = path(QStringLiteral("progress.rtf"));
        const Result r = runCommand({"--classes", "symbol,ansi,shiftjis", "-o", file}, true);
        QCOMPARE(r.exitCode, 0);
        // Rewritten in place; the last count stays, on a line of its own.
        QVERIFY2(r.err.startsWith(QStringLiteral("\r対象書体数：5  0/5")), qPrintable(r.err));
        QVERIFY2(r.err.endsWith(QStringLiteral("\r対象書体数：5  5/5\n")), qPrintable(r.err));
    }

    void listTellsEachAdmittedFamily()
    {
        const Result r =
            runCommand({"--list", "--classes", "symbol,ansi,shiftjis", "--direction", "both"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // The fabricated fonts have no file.
        QCOMPARE(r.out, QStringLiteral("@ゴシックA\tshiftjis\tvertical\tfixed\t-\n"
                                       "@明朝B\tshiftjis\tvertical\tproportional\t-\n"
                                       "Alpha Sans\tansi\thorizontal\tproportional\t-\n"
                                       "Beta Mono\tansi\thorizontal\tfixed\t-\n"
                                       "Symbolic\tsymbol\thorizontal\tproportional\t-\n"
                                       "ゴシックA\tshiftjis\thorizontal\tfixed\t-\n"
                                       "明朝B\tshiftjis\thorizontal\tproportional\t-\n"));
    }

    void familiesAreKeptOrDroppedByName_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("keep") << QStringList{"--family", "ゴシック|Alpha"}
                              << QStringList{"@ゴシックA", "Alpha Sans", "ゴシックA"};
        QTest::newRow("keep either") << QStringList{"--family", "^B", "--family", "^S"}
                                     << QStringList{"Beta Mono", "Symbolic"};
        QTest::newRow("case") << QStringList{"--family", "alpha"} << QStringList();
        QTest::newRow("no case") << QStringList{"--family", "(?i)alpha"}
                                 << QStringList{"Alpha Sans"};
        QTest::newRow("drop vertical")
            << QStringList{"--exclude", "^@"}
            << QStringList{"Alpha Sans", "Beta Mono", "Symbolic", "ゴシックA", "明朝B"};
        QTest::newRow("keep, then drop")
            << QStringList{"--family", "A", "--exclude", "Sans|^@"} << QStringList{"ゴシックA"};
    }
    void familiesAreKeptOrDroppedByName()
    {
        QFETCH(QStringList, filters);
        QFETCH(QStringList, listed);
        const Result r = runCommand(
            QStringList{"--list", "--classes", "symbol,ansi,shiftjis", "--direction", "both"}
            << filters);
        QCOMPARE(r.exitCode, 0);
        QStringList names;
        for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names << line.section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(names, listed);
    }

    void filteredBookHoldsTheKeptFamiliesOnly()
    {
        const QString file = path(QStringLiteral("filtered.rtf"));
        const Result r = runCommand({"--family", "^(Alpha|Beta)", "--exclude", "Mono", "-o", file});
        QCOMPARE(r.exitCode, 0);
        const QByteArray book = readFile(file);
        QVERIFY(book.contains("Alpha Sans"));
        QVERIFY(!book.contains("Beta Mono"));
        QVERIFY(defaultBook.contains("Beta Mono"));
    }

    void headingFontNotInstalledIsABadValue()
    {
        const QString file = path(QStringLiteral("never.rtf"));
        const Result r = runCommand({"--heading-font", "ansi=No Such Face", "-o", file});
        QCOMPARE(r.exitCode, CommandLine::exitUsage);
        QVERIFY2(r.err.contains(QStringLiteral("'No Such Face'")), qPrintable(r.err));
        QVERIFY(r.err.contains(CommandLine::usageLine()));
        QVERIFY(!QFile::exists(file));
    }

    void unwritableTargetsFailWithTheReason_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no folder") << "missing/book.rtf"
                                   << "がありません";
        QTest::newRow("a folder") << "."
                                  << "フォルダです";
    }
    void unwritableTargetsFailWithTheReason()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        const QString file = path(target);
        const Result r = runCommand({"-o", file});
        QCOMPARE(r.exitCode, CommandLine::exitFailure);
        QVERIFY2(r.err.contains(QStringLiteral("を作成できません")), qPrintable(r.err));
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QVERIFY(!QFile::exists(path(QStringLiteral("missing"))));
    }

    // A write that fails half-way (here: past the process's file size limit) leaves the
    // file that was there as it was.
    void failedWriteKeepsTheOldFile()
    {
        const QString file = path(QStringLiteral("old.rtf"));
        const QByteArray old = "the old book";
        QVERIFY(writeFile(file, old));
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = 64;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Result r = runCommand({"-o", file});
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(r.exitCode, CommandLine::exitFailure);
        QVERIFY2(!r.err.isEmpty(), "no reason given");
        QCOMPARE(readFile(file), old);
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("old")),
            QStringList{QStringLiteral("old.rtf")});
    }

    // Ctrl+C during the run: the family in progress is finished, no later one is started,
    // and nothing is written.
    void interruptWritesNothing()
    {
        const QString file = path(QStringLiteral("interrupted.rtf"));
        const QByteArray old = "the old book";
        QVERIFY(writeFile(file, old));
        // Fires in each of the run's message pumps; the first one is before any family.
        int pumps = 0;
        QTimer interrupter;
        interrupter.setInterval(0);
        QObject::connect(&interrupter, &QTimer::timeout, [&] {
            if (++pumps == 1)
                std::raise(SIGINT);
        });
        interrupter.start();
        const Result r = runCommand({"--classes", "symbol,ansi,shiftjis", "-o", file});
        interrupter.stop();
        QCOMPARE(r.exitCode, CommandLine::exitInterrupted);
        QVERIFY2(r.err.contains(QStringLiteral("中断")), qPrintable(r.err));
        QCOMPARE(readFile(file), old);
        // The pump before the loop and the one after the first family; five families.
        QCOMPARE(pumps, 2);
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestCommandLineBook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commandlinebook.moc"
