// The interface stand-ins chosen on font sets with and without a face that carries every
// interface character. Fontconfig reads its configuration once per process, so each set is
// tried by a child run of this program with a fonts.conf of its own, which reports what it
// chose and how the windows draw.
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "platform/core/Application.h"
#include "platform/fonts/FontSubstitutes.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/Unit4.h"

namespace {

const char *const childVariable = "ORBELAIN_INTERFACE_FACES_CHILD";

const QString proportionalFace = QStringLiteral("ＭＳ Ｐゴシック");
const QString fixedFace = QStringLiteral("ＭＳ ゴシック");

bool mergingOff(const QFont &font)
{
    return font.styleStrategy() & QFont::NoFontMerging;
}

// What the child reports, one "key=value" line each.
int reportChoice()
{
    const Started started = startProgram();
    createForms();
    Form1->show();
    QTextStream out(stdout);
    const QString proportional = QFont::substitutes(proportionalFace).join(QLatin1Char(','));
    const QString fixed = QFont::substitutes(fixedFace).join(QLatin1Char(','));
    out << "proportional=" << proportional << "\n"
        << "fixed=" << fixed << "\n"
        << "installed="
        << int(QFontDatabase::hasFamily(proportional) && QFontDatabase::hasFamily(fixed)) << "\n"
        << "covers=" << int(interfaceStandInsCoverText()) << "\n"
        << "qtFamilies=" << QFontDatabase::families().join(QLatin1Char('|')) << "\n";
    // Qt's dialogs draw with the application font.
    const QFont app = QGuiApplication::font();
    out << "application=" << app.families().join(QLatin1Char(',')) << "\n"
        << "applicationMergingOff=" << int(mergingOff(app)) << "\n";
    // A character the Japanese stand-ins lack, as a file name in the save dialog has it.
    QTextLayout hangul(QStringLiteral("\uD55C"), app);
    hangul.beginLayout();
    hangul.createLine();
    hangul.endLayout();
    QStringList hangulFaces;
    for (const QGlyphRun &run : hangul.glyphRuns())
        hangulFaces << run.rawFont().familyName();
    out << "hangulDrawnWith=" << hangulFaces.join(QLatin1Char(',')) << "\n";
    // Every widget whose font the windows set: whether it still names an interface face,
    // which family Qt draws it with and whether it may merge in other fonts.
    QStringList designs, drawn;
    int merging = 0, notMerging = 0;
    for (QWidget *form : std::initializer_list<QWidget *>{Form1, Form2, Form3, Form4, Form5}) {
        QList<QWidget *> widgets = form->findChildren<QWidget *>();
        widgets.prepend(form);
        for (QWidget *widget : widgets) {
            if (!widget->testAttribute(Qt::WA_SetFont))
                continue;
            const QFont font = widget->font();
            const QString family = font.families().value(0);
            if (family == proportionalFace || family == fixedFace)
                designs << widget->objectName();
            const QString shown = QFontInfo(font).family().toLower();
            if (!drawn.contains(shown))
                drawn << shown;
            ++(mergingOff(font) ? notMerging : merging);
        }
    }
    drawn.sort();
    out << "stillDesignFace=" << designs.join(QLatin1Char(',')) << "\n"
        << "drawnWith=" << drawn.join(QLatin1Char(',')) << "\n"
        << "widgetsMerging=" << merging << "\n"
        << "widgetsNotMerging=" << notMerging << "\n";
    out.flush();
    destroyForms();
    return 0;
}

} // namespace

namespace {

// Runs the child with a fonts.conf of the folders and the XML given; what it reported.
QHash<QString, QString> childReport(const QStringList &dirs, const QByteArray &xml = {})
{
    QHash<QString, QString> report;
    QTemporaryDir dir;
    if (!dir.isValid())
        return report;
    const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
    QFile file(conf);
    if (!file.open(QIODevice::WriteOnly))
        return report;
    QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                      "\"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const QString &d : dirs)
        text += "  <dir>" + d.toUtf8() + "</dir>\n";
    text += xml;
    text += "  <cachedir>" ORBELAIN_INTERFACE_FONTS "/fc-cache</cachedir>\n</fontconfig>\n";
    if (file.write(text) != text.size())
        return report;
    file.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
    env.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return report;
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            report.insert(line.left(eq), line.mid(eq + 1));
    }
    return report;
}

const QString dejaVuDir = QStringLiteral("/usr/share/fonts/truetype/dejavu");
const QString ipaDir = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic");
const QString notoDir = QStringLiteral("/usr/share/fonts/opentype/noto");

} // namespace

class TestInterfaceFaces : public QObject
{
    Q_OBJECT

private slots:
    // Qt holds, besides the stand-ins, the faces the configuration names for the generic
    // families (for a language too), and draws in them what the stand-ins lack; no other of
    // the book's faces.
    void fallbacksNamedByTheConfiguration()
    {
        const QHash<QString, QString> report = childReport(
            {dejaVuDir, ipaDir, notoDir},
            // As the Noto CJK package configures it: for Korean text only.
            "  <match><test name=\"lang\" compare=\"contains\"><string>ko</string></test>"
            "<test name=\"family\"><string>sans-serif</string></test>"
            "<edit name=\"family\" mode=\"prepend\"><string>Noto Sans CJK KR</string></edit>"
            "</match>\n");
        qInfo() << report;
        QCOMPARE(report.value("proportional"), QStringLiteral("ipapgothic"));
        const QStringList qtFamilies = report.value("qtFamilies").split(QLatin1Char('|'));
        QVERIFY2(qtFamilies.contains(QStringLiteral("Noto Sans CJK KR")),
                 qPrintable(report.value("qtFamilies")));
        for (const QString &family : qtFamilies)
            QVERIFY2(!family.startsWith(QStringLiteral("DejaVu")), qPrintable(family));
        QVERIFY2(report.value("hangulDrawnWith").startsWith(QStringLiteral("Noto Sans CJK")),
                 qPrintable(report.value("hangulDrawnWith")));
    }

    void standIns_data()
    {
        QTest::addColumn<QStringList>("dirs");
        QTest::addColumn<QString>("proportional"); // empty: any one installed face
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<bool>("covers");

        const QString latin = dejaVuDir;
        const QString ipa = ipaDir;
        const QString vl = QStringLiteral("/usr/share/fonts/truetype/vlgothic");
        const QString noto = notoDir;
        const QString cover = QStringLiteral(ORBELAIN_INTERFACE_FONTS "/cover");
        const QString lacking = QStringLiteral(ORBELAIN_INTERFACE_FONTS "/lacking");
        const QString partial = QStringLiteral(ORBELAIN_INTERFACE_FONTS "/partial");

        QTest::newRow("Latin only") << QStringList{latin} << QString() << QString() << false;
        QTest::newRow("IPA") << QStringList{latin, ipa} << "IPAPGothic"
                             << "IPAGothic" << true;
        QTest::newRow("VL") << QStringList{latin, vl} << "VL PGothic"
                            << "VL Gothic" << true;
        // Korean and Chinese faces of the same files cover the text too.
        QTest::newRow("Noto") << QStringList{latin, noto} << "Noto Sans CJK JP"
                              << "Noto Sans Mono CJK JP" << true;
        QTest::newRow("usual faces first") << QStringList{latin, cover, ipa} << "IPAPGothic"
                                           << "IPAGothic" << true;
        QTest::newRow("any covering face, by pitch")
            << QStringList{latin, cover} << "Orbelain Cover"
            << "Orbelain Cover Mono" << true;
        // The usual names, lacking a character of Qt's file dialog.
        QTest::newRow("covering face before a usual one that lacks a character")
            << QStringList{latin, lacking, cover} << "Orbelain Cover"
            << "Orbelain Cover Mono" << true;
        // Where no face carries every character, the one that carries the most.
        QTest::newRow("usual face that lacks a character, none covers")
            << QStringList{latin, partial, lacking} << "IPAPGothic"
            << "IPAGothic" << false;
        QTest::newRow("a face without kanji, none covers")
            << QStringList{latin, partial} << "Orbelain Partial"
            << "Orbelain Partial" << false;
    }

    void standIns()
    {
        QFETCH(QStringList, dirs);
        QFETCH(QString, proportional);
        QFETCH(QString, fixed);
        QFETCH(bool, covers);

        const QHash<QString, QString> report = childReport(dirs);
        qInfo() << report;

        // One installed stand-in each, named as Qt knows it.
        QCOMPARE(report.value("installed"), QStringLiteral("1"));
        // Qt holds the stand-ins' faces, not the book's others (the Latin folder's).
        const QStringList qtFamilies = report.value("qtFamilies").split(QLatin1Char('|'));
        if (!proportional.isEmpty()) {
            for (const QString &family : qtFamilies)
                QVERIFY2(!family.startsWith(QStringLiteral("DejaVu")), qPrintable(family));
        }
        if (proportional.isEmpty()) {
            QVERIFY(!report.value("proportional").isEmpty());
            QVERIFY(!report.value("proportional").contains(QLatin1Char(',')));
        } else {
            QCOMPARE(report.value("proportional"), proportional.toLower());
            QCOMPARE(report.value("fixed"), fixed.toLower());
        }
        QCOMPARE(report.value("covers"), QString::number(int(covers)));
        QCOMPARE(report.value("application"), report.value("proportional"));
        // Font merging stays on only where the stand-ins carry every interface character.
        QCOMPARE(report.value("applicationMergingOff"), QString::number(int(!covers)));
        QCOMPARE(report.value("stillDesignFace"), QString());
        QVERIFY(report.value(covers ? "widgetsMerging" : "widgetsNotMerging").toInt() > 0);
        QCOMPARE(report.value(covers ? "widgetsNotMerging" : "widgetsMerging"), "0");
        // The widgets draw with the stand-ins and nothing else.
        QStringList standIns{report.value("proportional"), report.value("fixed")};
        standIns.removeDuplicates();
        standIns.sort();
        QCOMPARE(report.value("drawnWith"), standIns.join(QLatin1Char(',')));
    }
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(childVariable))
        return reportChoice();
    TestInterfaceFaces test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interfacefaces.moc"
