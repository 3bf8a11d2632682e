// The Run command and the progress dialog on the real windows, over fabricated fonts.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMap>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "platform/view/RichEdit.h"
#include "platform/seams/Seams.h"
#include "ProgramState.h"
#include "RunDriver.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

using namespace RunDriver;

namespace {

const QString stoppedHint = QStringLiteral("見本帳の作成は中断されました");
const QString writing = QStringLiteral("Orbelain ： Writing...");
const QString cancelled = QStringLiteral("Orbelain ： Cancel");
const QString finished = QStringLiteral("Orbelain ： 終了");
const QString ok = QStringLiteral("&OK");

const QString alpha = QStringLiteral("Alpha Sans");
const QString beta = QStringLiteral("Beta Serif");
const QString gothic = QStringLiteral("ゴシックA");
const QString mincho = QStringLiteral("明朝B");
const QString symbolic = QStringLiteral("Symbolic");

std::vector<FabricatedFont> fixtureFonts()
{
    return {font(mincho, SHIFTJIS_CHARSET),
            font(alpha, ANSI_CHARSET),
            verticalFont(gothic, SHIFTJIS_CHARSET, FIXED_PITCH),
            font(symbolic, SYMBOL_CHARSET),
            font(gothic, SHIFTJIS_CHARSET, FIXED_PITCH),
            font(beta, ANSI_CHARSET)};
}

// The four families the defaults admit, in the list's order, with their categories.
struct Family
{
    QString name;
    int category;
};
QList<Family> defaultFamilies()
{
    return {{alpha, 1}, {beta, 1}, {gothic, 2}, {mincho, 2}};
}

void setSizes(bool s8, bool s12, bool s30, bool s60)
{
    Form1->CheckBox8pt->setChecked(s8);
    Form1->CheckBox12pt->setChecked(s12);
    Form1->CheckBox30pt->setChecked(s30);
    Form1->CheckBox60pt->setChecked(s60);
}

// The lines a book of these families holds: a heading, then a sample per size; a
// sample holding a line break is two lines.
QList<Line> expectedBook(const QList<Family> &families, const QList<int> &sizes,
                         const QStringList &samples, const QStringList &headingFaces = {},
                         const QList<int> &headingSizes = {})
{
    QList<Line> lines;
    for (const Family &f : families) {
        const QString face = headingFaces.isEmpty() ? standardHeading : headingFaces[f.category];
        const int size = headingSizes.isEmpty() ? 12 : headingSizes[f.category];
        lines.append({f.name, face, size, 0});
        for (int s : sizes) {
            for (const QString &part : samples[f.category].split(QStringLiteral("\r\n")))
                lines.append({part, f.name, s, 20});
        }
    }
    return lines;
}

// Types text into an edit one key per character, as the user (or an input method) does.
void typeText(QWidget *edit, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(edit, &release);
    }
}

const QStringList standardSamples = {latinSample, latinSample, japaneseSample};

#define COMPARE_BOOK(actual, expected)                                                             \
    do {                                                                                           \
        const QList<Line> a_ = (actual);                                                           \
        const QList<Line> &e_ = (expected);                                                        \
        QVERIFY2(a_ == e_,                                                                         \
                 qPrintable(                                                                       \
                     QStringLiteral("book:\n%1\nexpected:\n%2").arg(describe(a_), describe(e_)))); \
    } while (false)

void verifyFinished(const Snapshot &s, int count)
{
    QCOMPARE(s.label, finished);
    QCOMPARE(s.button, ok);
    QCOMPARE(s.hint, QString());
    QCOMPARE(s.panel0, QStringLiteral("対象書体数：%1").arg(count));
    QCOMPARE(s.panel1, QString());
    QCOMPARE(s.cursor, crDefault);
    QCOMPARE(s.barMaximum, count);
    QCOMPARE(s.barValue, count);
    QVERIFY(s.visible);
}

void verifyStopped(const Snapshot &s, int count, int written)
{
    QCOMPARE(s.label, cancelled);
    QCOMPARE(s.button, ok);
    QCOMPARE(s.hint, stoppedHint);
    QCOMPARE(s.panel0, QStringLiteral("対象書体数：%1").arg(count));
    QCOMPARE(s.panel1, stoppedHint);
    QCOMPARE(s.cursor, crDefault);
    QCOMPARE(s.barMaximum, count);
    QCOMPARE(s.barValue, written);
    QVERIFY(s.visible);
}

} // namespace

class TestRun : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        installFabricatedFonts(fixtureFonts());
        createForms();
        Form1->show();
    }
    void cleanup()
    {
        m_state.reset();
        removeFabricatedFonts();
    }

    void freshStartWritesTheDefaultBook()
    {
        QList<int> pumps;
        QList<Snapshot> atPump;
        const Outcome o = run([&](int written) {
            pumps.append(written);
            atPump.append(snapshot());
        });
        QVERIFY(!o.timedOut);
        QVERIFY(o.closed);
        QCOMPARE(o.states.size(), 2);
        verifyFinished(o.states[0], 4);
        QVERIFY(!o.states[1].visible);
        COMPARE_BOOK(bookLines(), expectedBook(defaultFamilies(), {12}, standardSamples));
        QCOMPARE(Form1->ListBox1->itemTexts(), (QStringList{alpha, beta, gothic, mincho}));

        // One pump before the loop and one per family, the bar one step per family.
        QCOMPARE(pumps, (QList<int>{0, 1, 2, 3, 4}));
        for (int i = 0; i < atPump.size(); ++i) {
            QCOMPARE(atPump[i].label, writing);
            QCOMPARE(atPump[i].button, QStringLiteral("&Cancel"));
            QCOMPARE(atPump[i].cursor, crHourGlass);
            QCOMPARE(atPump[i].hint, stoppedHint);
            QCOMPARE(atPump[i].panel0, QStringLiteral("対象書体数：4"));
            QCOMPARE(atPump[i].panel1, QString());
            QCOMPARE(atPump[i].barValue, i);
            QVERIFY(atPump[i].visible);
        }
        QCOMPARE(atPump[1].barMaximum, 4);
    }

    void sizes_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("none: headings only") << QList<int>{};
        QTest::newRow("all four in order") << QList<int>{8, 12, 30, 60};
        QTest::newRow("8 and 60") << QList<int>{8, 60};
        QTest::newRow("30 alone") << QList<int>{30};
    }

    void sizes()
    {
        QFETCH(QList<int>, sizes);
        setSizes(sizes.contains(8), sizes.contains(12), sizes.contains(30), sizes.contains(60));
        QList<int> bar;
        const Outcome o = run([&](int) { bar.append(Form5->ProgressBar1->value()); });
        QVERIFY(o.closed);
        verifyFinished(o.states[0], 4);
        QCOMPARE(bar, (QList<int>{0, 1, 2, 3, 4}));
        COMPARE_BOOK(bookLines(), expectedBook(defaultFamilies(), sizes, standardSamples));
    }

    // The Run command lists by the main window's class boxes and the environment
    // dialog's filters as they stand when it starts (the rules themselves are the
    // catalogue's, tried on plain values in its own test).
    void listingReadsTheClassesAndFilters_data()
    {
        namespace m = RunDriver::Mixed;
        QTest::addColumn<QList<bool>>("classes"); // SYMBOL, ANSI, SHIFTJIS
        QTest::addColumn<int>("direction");       // RadioButton1..3: horizontal, vertical, both
        QTest::addColumn<int>("pitch");           // RadioButton4..6: fixed, proportional, both
        QTest::addColumn<QStringList>("listed");
        const QString at = QStringLiteral("@");
        QTest::newRow("defaults") << QList<bool>{false, true, true} << 1 << 6
                                  << QStringList{m::alpha, m::beta, m::gothic, m::mincho};
        QTest::newRow("no class") << QList<bool>{false, false, false} << 3 << 6 << QStringList{};
        QTest::newRow("SYMBOL alone")
            << QList<bool>{true, false, false} << 1 << 6 << QStringList{m::symbolic};
        QTest::newRow("ANSI alone")
            << QList<bool>{false, true, false} << 2 << 4 << QStringList{m::alpha, m::beta};
        QTest::newRow("SHIFTJIS vertical, fixed")
            << QList<bool>{false, false, true} << 2 << 4 << QStringList{at + m::gothic};
        QTest::newRow("SHIFTJIS both directions, proportional")
            << QList<bool>{false, false, true} << 3 << 5 << QStringList{m::mincho, at + m::mincho};
        QTest::newRow("SHIFTJIS horizontal, fixed")
            << QList<bool>{false, false, true} << 1 << 4 << QStringList{m::gothic};
    }

    void listingReadsTheClassesAndFilters()
    {
        QFETCH(QList<bool>, classes);
        QFETCH(int, direction);
        QFETCH(int, pitch);
        QFETCH(QStringList, listed);
        installFabricatedFonts(mixedFonts());
        Form1->CheckBoxSYMBOL->setChecked(classes[0]);
        Form1->CheckBoxANSI->setChecked(classes[1]);
        Form1->CheckBoxSHIFTJIS->setChecked(classes[2]);
        QRadioButton *radios[] = {Form2->RadioButton1, Form2->RadioButton2, Form2->RadioButton3,
                                  Form2->RadioButton4, Form2->RadioButton5, Form2->RadioButton6};
        radios[direction - 1]->setChecked(true);
        radios[pitch - 1]->setChecked(true);
        const Outcome o = run();
        QVERIFY(o.closed);
        const QStringList actual = Form1->ListBox1->itemTexts();
        QCOMPARE(QSet<QString>(actual.begin(), actual.end()),
                 QSet<QString>(listed.begin(), listed.end()));
        QCOMPARE(actual.size(), listed.size());
    }

    // With the ANSI-ahead option, every SHIFTJIS sample is the ANSI sample as chosen, a
    // line break, then the SHIFTJIS sample; SYMBOL and ANSI families keep theirs.
    void ansiAhead_data()
    {
        QTest::addColumn<QString>("customAnsi"); // null: the standard ANSI text
        QTest::newRow("standard ANSI text") << QString();
        QTest::newRow("custom ANSI text") << QStringLiteral("abc");
    }

    void ansiAhead()
    {
        QFETCH(QString, customAnsi);
        Form1->CheckBoxSYMBOL->setChecked(true);
        Form2->CheckBox2->setChecked(true);
        Form3->RadioButton2->setChecked(true);
        Form3->Edit1->setText(QStringLiteral("symbols"));
        QString ansi = latinSample;
        if (!customAnsi.isNull()) {
            Form3->RadioButton4->setChecked(true);
            Form3->Edit2->setText(customAnsi);
            ansi = customAnsi;
        }
        setSizes(false, true, false, true);
        const Outcome o = run();
        QVERIFY(o.closed);
        verifyFinished(o.states[0], 5);
        const QList<Family> families = {
            {alpha, 1}, {beta, 1}, {symbolic, 0}, {gothic, 2}, {mincho, 2}};
        const QStringList samples = {QStringLiteral("symbols"), ansi,
                                     ansi + QStringLiteral("\r\n") + japaneseSample};
        COMPARE_BOOK(bookLines(), expectedBook(families, {12, 60}, samples));
    }

    void specifiedAnsiHeading()
    {
        Form2->fillFontLists(); // as the first showing does
        const int row = Form2->ComboBox2->findText(gothic);
        QVERIFY(row >= 0);
        Form2->RadioButton10->setChecked(true);
        Form2->ComboBox2->setCurrentIndex(row);
        Form2->Edit2->setText(QStringLiteral("20"));
        const Outcome o = run();
        QVERIFY(o.closed);
        verifyFinished(o.states[0], 4);
        COMPARE_BOOK(bookLines(),
                     expectedBook(defaultFamilies(), {12}, standardSamples,
                                  {standardHeading, gothic, standardHeading}, {12, 20, 12}));
    }

    // A heading face chosen before the dialog was ever shown, by code: the run fills the
    // lists first, so the face is the list's first name, as with lists filled at start-up.
    void specifiedHeadingBeforeTheListsAreFilled()
    {
        Form2->RadioButton10->setChecked(true);
        Form2->Edit2->setText(QStringLiteral("20"));
        const Outcome o = run();
        QVERIFY(o.closed);
        const QString first = Form2->ComboBox2->itemText(0);
        QVERIFY(!first.isEmpty());
        COMPARE_BOOK(bookLines(),
                     expectedBook(defaultFamilies(), {12}, standardSamples,
                                  {standardHeading, first, standardHeading}, {12, 20, 12}));
    }

    void specifiedHeadingWithoutSelection()
    {
        Form2->fillFontLists(); // as the first showing does
        Form2->RadioButton12->setChecked(true);
        Form2->ComboBox3->setCurrentIndex(-1);
        Form2->Edit3->setText(QStringLiteral("9"));
        setSizes(false, false, false, false);
        const Outcome o = run();
        QVERIFY(o.closed);
        const QList<Line> lines = bookLines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[2].size, 9);
        QCOMPARE(lines[3].size, 9);
        QCOMPARE(lines[0].face, standardHeading);
    }

    // A press handled in a pump: in the first one the run still writes everything; in
    // a later one it stops after the family in progress, even after the last family.
    void pressInAPump_data()
    {
        QTest::addColumn<int>("pump"); // families written before it
        QTest::addColumn<bool>("stops");
        QTest::newRow("first pump") << 0 << false;
        QTest::newRow("after the first family") << 1 << true;
        QTest::newRow("mid-run") << 2 << true;
        QTest::newRow("after the last family") << 4 << true;
    }

    void pressInAPump()
    {
        QFETCH(int, pump);
        QFETCH(bool, stops);
        setSizes(true, false, false, true);
        QList<int> pumps;
        const Outcome o = run([&](int written) {
            pumps.append(written);
            if (written == pump)
                postPress();
        });
        QVERIFY(o.closed);
        QCOMPARE(o.states.size(), 2); // one more press closes it
        const int written = stops ? pump : 4;
        if (stops)
            verifyStopped(o.states[0], 4, written);
        else
            verifyFinished(o.states[0], 4);
        COMPARE_BOOK(bookLines(),
                     expectedBook(defaultFamilies().mid(0, written), {8, 60}, standardSamples));
        QCOMPARE(pumps.size(), written + 1); // no family started after the stop
    }

    // A second press while the run executes closes the dialog once the run has returned,
    // never while it writes.
    void twoPressesInOnePump_data()
    {
        QTest::addColumn<int>("pump");
        QTest::addColumn<int>("written");
        QTest::newRow("first pump: the run completes first") << 0 << 4;
        QTest::newRow("mid-run: the run stops first") << 2 << 2;
    }

    void twoPressesInOnePump()
    {
        QFETCH(int, pump);
        QFETCH(int, written);
        QList<bool> visibleAtPump;
        Snapshot last;
        const Outcome o = run(
            [&](int w) {
                visibleAtPump.append(Form5->isVisible());
                last = snapshot();
                if (w == pump) {
                    postPress();
                    postPress();
                }
            },
            0);
        QVERIFY(o.closed);
        QVERIFY(o.states.isEmpty()); // closed before the modal loop got a turn
        QVERIFY(!visibleAtPump.contains(false));
        QCOMPARE(Form5->Label1->text(), written == 4 ? finished : cancelled);
        QCOMPARE(Form1->hint(), written == 4 ? QString() : stoppedHint);
        QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Hint),
                 written == 4 ? QString() : stoppedHint);
        COMPARE_BOOK(bookLines(),
                     expectedBook(defaultFamilies().mid(0, written), {12}, standardSamples));
    }

    void emptyListFinishes()
    {
        Form1->CheckBoxANSI->setChecked(false);
        Form1->CheckBoxSHIFTJIS->setChecked(false);
        QList<int> pumps;
        const Outcome o = run([&](int written) { pumps.append(written); });
        QVERIFY(o.closed);
        verifyFinished(o.states[0], 0);
        QCOMPARE(pumps, QList<int>{0});
        QCOMPARE(Form1->RichEdit1->textLength(), 0);
        QCOMPARE(Form1->ListBox1->count(), 0);
    }

    void twoRunsWriteTheSameBook()
    {
        setSizes(true, true, true, true);
        const Outcome first = run();
        QVERIFY(first.closed);
        const QList<Line> book = bookLines();
        const QByteArray rtf = Form1->RichEdit1->rtf();
        QCOMPARE(book.size(), 4 * 5);

        QList<Snapshot> atPump;
        const Outcome second = run([&](int) { atPump.append(snapshot()); });
        QVERIFY(second.closed);
        verifyFinished(second.states[0], 4);
        COMPARE_BOOK(bookLines(), book);
        QCOMPARE(Form1->RichEdit1->rtf(), rtf);
        QCOMPARE(Form1->ListBox1->count(), 4);
        // The second run starts again from the Writing texts and an empty bar.
        QCOMPARE(atPump[0].label, writing);
        QCOMPARE(atPump[0].button, QStringLiteral("&Cancel"));
        QCOMPARE(atPump[0].barValue, 0);
        QCOMPARE(atPump[0].panel1, QString());
    }

    void caretAndFocusAfterTheDialog_data()
    {
        QTest::addColumn<int>("pressAt"); // -1: no press during the run
        QTest::newRow("finished") << -1;
        QTest::newRow("stopped") << 2;
    }

    void caretAndFocusAfterTheDialog()
    {
        QFETCH(int, pressAt);
        Form1->CheckBoxANSI->setFocus();
        const Outcome o = run([&](int written) {
            if (written == pressAt)
                postPress();
        });
        QVERIFY(o.closed);
        QVERIFY(Form1->RichEdit1->textLength() > 0);
        QCOMPARE(Form1->RichEdit1->selStart(), 0);
        QCOMPARE(Form1->RichEdit1->selLength(), 0);
        QCOMPARE(Form1->focusWidget(), Form1->RichEdit1);
        QCOMPARE(Form5->focusWidget(), Form5->Button1);

        // The keyboard moves the caret in the book once the main window is active again
        // (offscreen, no window manager hands the activation back).
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QCOMPARE(QApplication::focusWidget(), Form1->RichEdit1);
        QTest::keyClick(Form1->RichEdit1, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(Form1->RichEdit1->selStart(), Form1->RichEdit1->textLength());
        QCOMPARE(Form1->RichEdit1->selLength(), 0);
    }

    // A heading size that does not convert leaves the run before any family: the
    // dialog keeps the Writing texts and the hourglass; two presses close it.
    void headingSizeThatDoesNotConvert()
    {
        MessageBoxes boxes;
        Form2->RadioButton8->setChecked(true);
        Form2->Edit1->setText(QStringLiteral("ab"));
        const Outcome o = run({}, 2);
        QVERIFY(o.closed);
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("'ab' は整数ではありません.")});
        QCOMPARE(o.states.size(), 3);
        QCOMPARE(o.states[0].label, writing);
        QCOMPARE(o.states[0].button, QStringLiteral("&Cancel"));
        QCOMPARE(o.states[0].cursor, crHourGlass);
        QCOMPARE(o.states[0].hint, stoppedHint);
        QCOMPARE(o.states[0].panel0, QStringLiteral("対象書体数：4"));
        QCOMPARE(o.states[0].barValue, 0);
        QVERIFY(o.states[1].visible);
        QCOMPARE(o.states[1].button, ok);
        QCOMPARE(o.states[1].label, cancelled);
        QCOMPARE(o.states[1].cursor, crDefault);
        QVERIFY(!o.states[2].visible);
        QCOMPARE(Form1->RichEdit1->textLength(), 0);
        QCOMPARE(Application()->screenCursor(), crDefault);
    }

    // An error inside the family loop: the cursor is restored before the error is
    // shown, the dialog reads as stopped and one press closes it.
    void errorInsideTheLoop()
    {
        MessageBoxes boxes;
        TCursor cursorAtError = crHourGlass;
        Seams::setMessageBoxHook(*Application(),
                                 [&](const QString &text, const QString &, unsigned) {
                                     boxes.texts.append(text);
                                     cursorAtError = Application()->screenCursor();
                                     return IDOK;
                                 });
        const Outcome o = run([](int written) {
            if (written == 2)
                throw EConvertError(QStringLiteral("broken"));
        });
        QVERIFY(o.closed);
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("broken.")});
        QCOMPARE(cursorAtError, crDefault);
        QCOMPARE(o.states.size(), 2);
        verifyStopped(o.states[0], 4, 2);
        QVERIFY(!o.states[1].visible);
        COMPARE_BOOK(bookLines(), expectedBook(defaultFamilies().mid(0, 2), {12}, standardSamples));
    }

    // Esc, the window's close and activation changes do nothing, during the run and
    // after it; the run is written once. Enter presses the default button.
    void onlyTheButtonClosesTheDialog()
    {
        bool visibleAfterKeys = false;
        const auto sendEverything = [] {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(Form5, &esc);
            QCloseEvent close;
            QCoreApplication::sendEvent(Form5, &close);
            Form5->close();
            QCoreApplication::postEvent(Form5, new QEvent(QEvent::WindowDeactivate));
            QCoreApplication::postEvent(Form5, new QEvent(QEvent::WindowActivate));
            QCoreApplication::postEvent(
                Form5, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        };
        QList<int> pumps;
        const Outcome o = run(
            [&](int written) {
                pumps.append(written);
                if (written == 1)
                    sendEverything();
            },
            0,
            [&] {
                sendEverything();
                QCoreApplication::processEvents();
                visibleAfterKeys = Form5->isVisible();
                QTest::keyClick(Form5, Qt::Key_Return);
            });
        QVERIFY(o.closed);
        QVERIFY(visibleAfterKeys);
        verifyFinished(o.states[0], 4);
        QCOMPARE(pumps, (QList<int>{0, 1, 2, 3, 4}));
        COMPARE_BOOK(bookLines(), expectedBook(defaultFamilies(), {12}, standardSamples));
    }

    // A family gone since the list was built keeps the category reset to SYMBOL.
    void vanishedFamilyIsWrittenAsSymbol()
    {
        Form3->RadioButton2->setChecked(true);
        Form3->Edit1->setText(QStringLiteral("sym"));
        const Outcome o = run([](int written) {
            if (written == 0) {
                std::vector<FabricatedFont> fonts = fixtureFonts();
                fonts.erase(fonts.begin() + 5); // Beta Serif
                installFabricatedFonts(fonts);
            }
        });
        QVERIFY(o.closed);
        QList<Family> families = defaultFamilies();
        families[1].category = 0;
        COMPARE_BOOK(
            bookLines(),
            expectedBook(families, {12}, {QStringLiteral("sym"), latinSample, japaneseSample}));
    }

    void dialogLayout()
    {
        destroyForms();
        Seams::setClockHook([] { return QDateTime(QDate(1997, 5, 1), QTime(12, 0)); });
        createForms();
        QCOMPARE(Form5->windowTitle(), QStringLiteral("Orbelain97"));
        QCOMPARE(Form5->size(), QSize(305, 121));
        QCOMPARE(Form5->FontCategory, 0);
        QCOMPARE(Form5->CancelRequested, false);
        const Qt::WindowFlags flags = Form5->windowFlags();
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        QVERIFY(Form5->Button1->isDefault());
        QCOMPARE(Form5->Button1->geometry(), QRect(119, 84, 75, 25));
        QCOMPARE(Form5->ProgressBar1->geometry(), QRect(64, 32, 204, 16));
        QCOMPARE(Form5->Label1->text(), QStringLiteral("Orbelain ： 作成中..."));
        QVERIFY(!Form5->Image1->pixmap().isNull());
        QCOMPARE(Form5->Image1->pixmap().size(), QSize(32, 32));
    }

    // Settings committed in a dialog shape the next book; cancelled ones do not.
    void dialogSettingsReachTheNextRun_data()
    {
        QTest::addColumn<bool>("environment"); // else the sample text dialog
        QTest::addColumn<bool>("commit");
        QTest::newRow("environment, OK") << true << true;
        QTest::newRow("environment, Cancel") << true << false;
        QTest::newRow("sample texts, OK") << false << true;
        QTest::newRow("sample texts, Cancel") << false << false;
    }

    void dialogSettingsReachTheNextRun()
    {
        QFETCH(bool, environment);
        QFETCH(bool, commit);
        const QString custom = QStringLiteral(" 縦横 abc ");
        // Runs inside the dialog's modal loop, as the user's clicks would.
        QTimer::singleShot(0, [&] {
            if (environment) {
                Form2->RadioButton10->click();
                Form2->ComboBox2->setCurrentIndex(Form2->ComboBox2->findText(gothic));
                Form2->Edit2->clear();
                QTest::keyClicks(Form2->Edit2, QStringLiteral("20"));
                Form2->RadioButton3->click();
                Form2->CheckBox2->click();
                (commit ? Form2->Button2 : Form2->Button1)->click();
            } else {
                Form3->RadioButton6->click();
                Form3->Edit3->clear();
                typeText(Form3->Edit3, custom);
                (commit ? Form3->Button1 : Form3->Button2)->click();
            }
        });
        QDialog *dialog = environment ? static_cast<QDialog *>(Form2) : Form3;
        (environment ? Form1->OptionMenuEnv : Form1->OptionMenuMessage)->trigger();
        QVERIFY(!dialog->isVisible());

        const Outcome o = run();
        QVERIFY(o.closed);
        const QMap<QString, int> categories = {
            {alpha, 1}, {beta, 1}, {gothic, 2}, {QLatin1Char('@') + gothic, 2}, {mincho, 2}};
        QList<Family> families;
        for (const QString &name : Form1->ListBox1->itemTexts())
            families.append({name, categories.value(name, -1)});
        const bool bothDirections = environment && commit;
        QCOMPARE(families.size(), bothDirections ? 5 : 4);
        QCOMPARE(Form1->ListBox1->itemTexts().contains(QLatin1Char('@') + gothic), bothDirections);

        QStringList samples = standardSamples;
        QStringList headingFaces = {standardHeading, standardHeading, standardHeading};
        QList<int> headingSizes = {12, 12, 12};
        if (environment && commit) {
            samples[2] = latinSample + QStringLiteral("\r\n") + japaneseSample;
            headingFaces[1] = gothic;
            headingSizes[1] = 20;
        }
        if (!environment && commit)
            samples[2] = custom;
        COMPARE_BOOK(bookLines(),
                     expectedBook(families, {12}, samples, headingFaces, headingSizes));
    }

    // The bar takes the whole count, past what 16 bits hold.
    void barBeyond65535Families()
    {
        constexpr int count = 65540;
        std::vector<FabricatedFont> fonts;
        fonts.reserve(count);
        for (int i = 0; i < count; ++i)
            fonts.push_back(font(QStringLiteral("F%1").arg(i, 5, 10, QLatin1Char('0')), 0));
        installFabricatedFonts(fonts);
        setSizes(false, false, false, false);
        int maximumInRun = -1;
        QList<int> barAtPump;
        const Outcome o = run([&](int written) {
            // Once listed, the families vanish: the seam's lookup by name is linear, and
            // a family that is not found is written all the same.
            if (written == 0)
                installFabricatedFonts({});
            if (written == 1)
                maximumInRun = Form5->ProgressBar1->maximum();
            if (written == 65535 || written == 65536 || written == count)
                barAtPump.append(Form5->ProgressBar1->value());
        });
        QVERIFY(o.closed);
        QCOMPARE(maximumInRun, count);
        QCOMPARE(barAtPump, (QList<int>{65535, 65536, count}));
        verifyFinished(o.states[0], count);
        QCOMPARE(Form1->RichEdit1->lineCount(), count);
    }

private:
    const ProgramState m_state; // taken after start-up, as the test is made in main()
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_run.moc"
