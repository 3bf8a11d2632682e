// The fixture that puts the process-wide state back between the cases of a test program.
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QTimer>
#include <QtTest>

#include "ProgramState.h"
#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "platform/help/WinHelp.h"
#include "platform/seams/Seams.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {

const QString strayFamily = QStringLiteral("Orbelain Stray Family");

} // namespace

class TestProgramState : public QObject
{
    Q_OBJECT
public:
    explicit TestProgramState(const ProgramState &state) : m_state(state) {}

private slots:
    void resetDestroysTheWindows()
    {
        createForms();
        QVERIFY(Form1);
        m_state.reset();
        QVERIFY(!Form1);
        createForms(); // and they can be made again
        QVERIFY(Form1);
        m_state.reset();
    }

    // What a case may leave behind, each piece checked after reset(). No windows: the
    // main window's own handlers would take the place of the case's.
    void resetPutsBackWhatACaseChanged()
    {
        TApplication *app = Application();
        const QString title = app->title();
        const QString helpFile = app->helpFile();
        const QFont font = QGuiApplication::font();
        const QStringList substitutions = QFont::substitutions();
        const QString interfaceFace = QStringLiteral("ＭＳ Ｐゴシック");
        const QStringList standIn = QFont::substitutes(interfaceFace);
        QVERIFY(!standIn.isEmpty()); // start-up mapped it

        int boxes = 0;
        Seams::setMessageBoxHook(*app, [&](const QString &, const QString &, unsigned) {
            ++boxes;
            return 1;
        });
        int idles = 0;
        app->setOnIdle([&](bool &done) {
            ++idles;
            done = true;
        });
        int helps = 0;
        Seams::setHelpHook([&](QWidget *, const QString &, unsigned, quintptr) { ++helps; });
        Seams::setClockHook([] { return QDateTime(QDate(1999, 1, 1), QTime(0, 0)); });
        app->setTitle(QStringLiteral("changed"));
        app->setHelpFile(QStringLiteral("/nowhere.hlp"));
        app->setScreenCursor(crHourGlass);
        QFont::insertSubstitution(strayFamily, QStringLiteral("DejaVu Sans"));
        QFont::removeSubstitutions(interfaceFace);
        QFont::insertSubstitution(interfaceFace, QStringLiteral("DejaVu Serif"));
        QFont other = font;
        other.setPointSizeF(font.pointSizeF() + 7);
        QGuiApplication::setFont(other);

        m_state.reset();

        // Without the handlers, the message box and the help viewer's report show for
        // real: closed as soon as they are up.
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start();
        app->messageBox(QStringLiteral("text"), QStringLiteral("caption"), 0);
        QCOMPARE(boxes, 0);
        app->idle();
        QCOMPARE(idles, 0);
        WinHelpA(nullptr, QString(), HELP_CONTENTS, 0);
        QCOMPARE(helps, 0);
        QVERIFY(qAbs(now().secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(app->title(), title);
        QCOMPARE(app->helpFile(), helpFile);
        QCOMPARE(app->screenCursor(), crDefault);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(QFont::substitutions(), substitutions);
        QVERIFY(QFont::substitutes(strayFamily).isEmpty());
        QCOMPARE(QFont::substitutes(interfaceFace), standIn);
        QCOMPARE(QGuiApplication::font(), font);
    }

private:
    const ProgramState &m_state;
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    const ProgramState state;
    TestProgramState test(state);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programstate.moc"
