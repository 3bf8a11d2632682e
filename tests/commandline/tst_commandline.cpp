// The command line's parsing: which arguments leave the windows as they are, which build
// a book or a list with which settings, and every value refused before any work.
#include <QTest>

#include "platform/core/Cp932.h"
#include "shell/CommandLine.h"

using CommandLine::Action;
using CommandLine::Request;
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

Request parse(QStringList arguments)
{
    arguments.prepend(QStringLiteral("orbelain"));
    return CommandLine::parse(arguments);
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void qtOptionsAloneKeepTheWindows_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("qtArguments");
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("-style fusion")
            << QStringList{"-style", "fusion"} << QStringList{"-style", "fusion"};
        QTest::newRow("--style=fusion")
            << QStringList{"--style=fusion"} << QStringList{"--style=fusion"};
        QTest::newRow("platform, reverse") << QStringList{"-platform", "xcb", "-reverse"}
                                           << QStringList{"-platform", "xcb", "-reverse"};
        // A value that looks like one of ours is still Qt's.
        QTest::newRow("title --list")
            << QStringList{"-qwindowtitle", "--list"} << QStringList{"-qwindowtitle", "--list"};
    }
    void qtOptionsAloneKeepTheWindows()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, qtArguments);
        const Request r = parse(arguments);
        QCOMPARE(r.action, Action::Window);
        qtArguments.prepend(QStringLiteral("orbelain"));
        QCOMPARE(r.qtArguments, qtArguments);
    }

    void qtOptionsGoToTheApplicationBesideOurs()
    {
        const Request r = parse({"-style", "fusion", "-o", "book.rtf", "--reverse"});
        QCOMPARE(r.action, Action::Book);
        QCOMPARE(r.output, QStringLiteral("book.rtf"));
        QCOMPARE(r.qtArguments, (QStringList{"orbelain", "-style", "fusion", "--reverse"}));
    }

    void helpAndVersionWinOverEverythingValid_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::newRow("--help") << QStringList{"--help"} << Action::Help;
        QTest::newRow("-h") << QStringList{"-h"} << Action::Help;
        QTest::newRow("--version") << QStringList{"--version"} << Action::Version;
        QTest::newRow("-v") << QStringList{"-v"} << Action::Version;
        QTest::newRow("help with -o") << QStringList{"-o", "x.rtf", "--help"} << Action::Help;
        QTest::newRow("version with Qt's")
            << QStringList{"-style", "fusion", "--version"} << Action::Version;
    }
    void helpAndVersionWinOverEverythingValid()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QCOMPARE(parse(arguments).action, action);
    }

    void texts()
    {
        QCOMPARE(CommandLine::versionText(), QStringLiteral("Orbelain 1.0.2.4\n"));
        const QString help = CommandLine::helpText();
        // Every option is told, in Japanese.
        for (const char *option : {"--output", "--format", "--list", "--classes", "--sizes",
                                   "--direction", "--pitch", "--ansi-first", "--heading-font",
                                   "--sample", "--family", "--exclude", "--help", "--version"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        QVERIFY(help.contains(QStringLiteral("使い方")));
        QVERIFY(CommandLine::usageLine().startsWith(QStringLiteral("使い方: orbelain")));
    }

    void defaultsAreTheWindows()
    {
        const Request r = parse({"-o", "book.rtf"});
        QCOMPARE(r.action, Action::Book);
        QCOMPARE(r.format, CommandLine::Format::Rtf);
        const CommandLine::BookSettings &s = r.settings;
        QCOMPARE(s.classes, (std::array<bool, 3>{false, true, true}));
        QCOMPARE(s.sizes, (std::array<bool, 4>{false, true, false, false}));
        QCOMPARE(s.direction, CommandLine::Direction::Horizontal);
        QCOMPARE(s.pitch, CommandLine::Pitch::Both);
        QVERIFY(!s.ansiAhead);
        for (int c = 0; c < 3; ++c) {
            QVERIFY(!s.headings.at(c));
            QVERIFY(!s.samples.at(c));
        }
    }

    void settingsAreRead()
    {
        const QString fullWidth64 = QString(32, QChar(0x3042)); // 32 x 2 bytes
        const Request r = parse({"--list",
                                 "--classes",
                                 "SYMBOL,shiftjis",
                                 "--sizes",
                                 "60,8",
                                 "--direction",
                                 "Both",
                                 "--pitch",
                                 "fixed",
                                 "--ansi-first",
                                 "--heading-font",
                                 "ansi=Some: Face:99",
                                 "--heading-font",
                                 "shiftjis=明朝",
                                 "--heading-font",
                                 "ansi=Other:8",
                                 "--sample",
                                 "symbol=a=b",
                                 "--sample",
                                 "shiftjis=" + fullWidth64,
                                 "--family",
                                 "^A",
                                 "--exclude",
                                 "Mono$"});
        QCOMPARE(r.action, Action::List);
        const CommandLine::BookSettings &s = r.settings;
        QCOMPARE(s.classes, (std::array<bool, 3>{true, false, true}));
        QCOMPARE(s.sizes, (std::array<bool, 4>{true, false, false, true}));
        QCOMPARE(s.direction, CommandLine::Direction::Both);
        QCOMPARE(s.pitch, CommandLine::Pitch::Fixed);
        QVERIFY(s.ansiAhead);
        QVERIFY(!s.headings.at(0));
        // The last one for a class holds; a name keeps its own colons.
        QCOMPARE(s.headings.at(1)->family, QStringLiteral("Other"));
        QCOMPARE(s.headings.at(1)->size, 8);
        QCOMPARE(s.headings.at(2)->family, QStringLiteral("明朝"));
        QCOMPARE(s.headings.at(2)->size, 12);
        QCOMPARE(*s.samples.at(0), QStringLiteral("a=b"));
        QVERIFY(!s.samples.at(1));
        QCOMPARE(*s.samples.at(2), fullWidth64);
        QVERIFY(CommandLine::keepsFamily(s, QStringLiteral("Alpha")));
        QVERIFY(!CommandLine::keepsFamily(s, QStringLiteral("Alpha Mono")));
        QVERIFY(!CommandLine::keepsFamily(s, QStringLiteral("Beta")));

        const Request colons = parse({"--list", "--heading-font", "ansi=Some: Face:99"});
        QCOMPARE(colons.settings.headings.at(1)->family, QStringLiteral("Some: Face"));
        QCOMPARE(colons.settings.headings.at(1)->size, 99);
    }

    void emptyListsTickNothing()
    {
        const Request r = parse({"-o", "x", "--classes", "", "--sizes", ""});
        QCOMPARE(r.action, Action::Book);
        QCOMPARE(r.settings.classes, (std::array<bool, 3>{false, false, false}));
        QCOMPARE(r.settings.sizes, (std::array<bool, 4>{false, false, false, false}));
    }

    void formatFollowsTheNameUnlessGiven_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("rtf") << QStringList{"-o", "book.rtf"} << false;
        QTest::newRow("no extension") << QStringList{"-o", "book"} << false;
        QTest::newRow(".pdf") << QStringList{"-o", "book.pdf"} << true;
        QTest::newRow(".PDF") << QStringList{"-o", "BOOK.PDF"} << true;
        QTest::newRow("pdf as rtf") << QStringList{"-o", "b.pdf", "--format", "rtf"} << false;
        QTest::newRow("rtf as pdf") << QStringList{"-o", "b.rtf", "--format", "PDF"} << true;
        QTest::newRow("-obook.pdf") << QStringList{"-obook.pdf"} << true;
    }
    void formatFollowsTheNameUnlessGiven()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, pdf);
        const Request r = parse(arguments);
        QCOMPARE(r.action, Action::Book);
        QCOMPARE(r.format == CommandLine::Format::Pdf, pdf);
    }

    void badArgumentsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString over64 = QString(65, QLatin1Char('a'));
        // 32 characters CP932 has not count 2 bytes each, one more is over.
        const QString unencodable = QString(33, QChar(0x00e9));
        QTest::newRow("unknown") << QStringList{"--bogus"} << "不明なオプションです: --bogus";
        QTest::newRow("unknown short") << QStringList{"-x"} << "不明なオプションです: -x";
        QTest::newRow("argument") << QStringList{"-o", "a", "b"} << "余分な引数です: b";
        QTest::newRow("no value") << QStringList{"-o"} << "に値がありません";
        QTest::newRow("empty output") << QStringList{"-o", ""} << "ファイル名がありません";
        QTest::newRow("-o and --list") << QStringList{"-o", "a", "--list"} << "同時には使えません";
        QTest::newRow("format alone")
            << QStringList{"--list", "--format", "pdf"} << "--format は -o と共に使います";
        QTest::newRow("setting alone")
            << QStringList{"--sizes", "8"} << "--sizes は -o か --list と共に使います";
        QTest::newRow("format") << QStringList{"-o", "a", "--format", "doc"} << "'doc'";
        QTest::newRow("class") << QStringList{"--list", "--classes", "ansi,greek"} << "'greek'";
        QTest::newRow("size") << QStringList{"--list", "--sizes", "12,13"} << "'13'";
        QTest::newRow("size 08") << QStringList{"--list", "--sizes", "08"} << "'08'";
        QTest::newRow("direction") << QStringList{"--list", "--direction", "up"} << "'up'";
        QTest::newRow("pitch") << QStringList{"--list", "--pitch", "wide"} << "'wide'";
        QTest::newRow("heading no =")
            << QStringList{"--list", "--heading-font", "ansi"} << "'=' がありません";
        QTest::newRow("heading class")
            << QStringList{"--list", "--heading-font", "greek=A"} << "'greek'";
        QTest::newRow("heading no face")
            << QStringList{"--list", "--heading-font", "ansi=:12"} << "書体名がありません";
        QTest::newRow("heading 7")
            << QStringList{"--list", "--heading-font", "ansi=A:7"} << "サイズ 7 は 8 から 99";
        QTest::newRow("heading 100")
            << QStringList{"--list", "--heading-font", "ansi=A:100"} << "サイズ 100 は 8 から 99";
        QTest::newRow("heading huge")
            << QStringList{"--list", "--heading-font", "ansi=A:99999999999999999999"}
            << "は 8 から 99";
        QTest::newRow("heading not a number")
            << QStringList{"--list", "--heading-font", "ansi=A:+9"} << "'+9' は整数ではありません";
        QTest::newRow("sample 65 bytes")
            << QStringList{"--list", "--sample", "ansi=" + over64} << "65 バイト";
        QTest::newRow("sample unencodable")
            << QStringList{"--list", "--sample", "ansi=" + unencodable} << "66 バイト";
        QTest::newRow("sample control")
            << QStringList{"--list", "--sample", "ansi=a\tb"} << "制御文字";
        QTest::newRow("family") << QStringList{"--list", "--family", "("}
                                << "--family: 正規表現 '('";
        QTest::newRow("exclude") << QStringList{"--list", "--exclude", "[a"}
                                 << "--exclude: 正規表現";
    }
    void badArgumentsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Request r = parse(arguments);
        QCOMPARE(r.action, Action::Error);
        QVERIFY2(r.error.contains(message), qPrintable(r.error));
    }

    void samplesUpTo64BytesPass()
    {
        const QString latin64 = QString(64, QLatin1Char('a'));
        const QString halfWidthKana = QString(64, QChar(0xff71)); // one byte each
        for (const QString &text : {latin64, halfWidthKana, QString()}) {
            QCOMPARE(Cp932::byteLength(text) <= 64, true);
            const Request r = parse({"--list", "--sample", "ansi=" + text});
            QCOMPARE(r.action, Action::List);
            QCOMPARE(*r.settings.samples.at(1), text);
        }
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)

#include "tst_commandline.moc"
