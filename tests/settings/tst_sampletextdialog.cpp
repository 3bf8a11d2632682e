// The sample text dialog alone: its edits, the radio handlers and where they put the
// focus, the tab stops, the input method, the blank fallback at OK and the 64-byte limit
// of the custom edits. What it shares with the environment dialog is in
// tst_optiondialogs.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QTest>

#include "DialogDriver.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"

using namespace DialogDriver;

namespace {

// One page: its radios and edits.
struct SamplePage
{
    QRadioButton *standard;
    QRadioButton *custom;
    QLineEdit *customEdit;
    QLineEdit *standardEdit;
    QWidget *page;
};

SamplePage samplePage(int category)
{
    switch (category) {
    case 0:
        return {Form3->RadioButton1, Form3->RadioButton2, Form3->Edit1, Form3->Edit4,
                Form3->TabSheet1};
    case 1:
        return {Form3->RadioButton3, Form3->RadioButton4, Form3->Edit2, Form3->Edit5,
                Form3->TabSheet2};
    default:
        return {Form3->RadioButton5, Form3->RadioButton6, Form3->Edit3, Form3->Edit6,
                Form3->TabSheet3};
    }
}

void verifyStandard(int category)
{
    const SamplePage p = samplePage(category);
    QVERIFY(p.standard->isChecked());
    QVERIFY(!p.custom->isChecked());
    QVERIFY(!p.customEdit->isEnabled());
    QVERIFY(p.standardEdit->isEnabled());
}

void verifyCustom(int category)
{
    const SamplePage p = samplePage(category);
    QVERIFY(!p.standard->isChecked());
    QVERIFY(p.custom->isChecked());
    QVERIFY(p.customEdit->isEnabled());
    QVERIFY(!p.standardEdit->isEnabled());
}

void showPage(QWidget *page)
{
    Form3->PageControl1->setCurrentWidget(page);
}

const char *const categoryNames[] = {"SYMBOL", "ANSI", "SHIFTJIS"};

} // namespace

class TestSampleTextDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { Form3 = new TForm3; }
    void cleanup()
    {
        delete Form3;
        Form3 = nullptr;
    }

    // --- layout -------------------------------------------------------------------------

    // The standard and custom edits (the pages and buttons: tst_optiondialogs).
    void standardAndCustomEdits()
    {
        for (int c = 0; c < 3; ++c) {
            const SamplePage p = samplePage(c);
            QVERIFY(p.standardEdit->isReadOnly());
            QVERIFY(!p.standardEdit->hasFrame());
            QVERIFY(!(p.standardEdit->focusPolicy() & Qt::TabFocus));
            // No background of its own: the page shows through.
            QCOMPARE(p.standardEdit->palette().color(QPalette::Base).alpha(), 0);
            QCOMPARE(p.standardEdit->cursorPosition(), 0);
            QVERIFY(!p.customEdit->isReadOnly());
        }
        // Japanese text is composed only in the SHIFTJIS edit.
        QVERIFY(!Form3->Edit1->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!Form3->Edit2->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(Form3->Edit3->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(Form3->Edit1->inputMethodHints() & Qt::ImhLatinOnly);
        QVERIFY(!(Form3->Edit3->inputMethodHints() & Qt::ImhLatinOnly));
    }

    // Tab enters a page's radio group at its checked radio, whichever way it got checked,
    // so that Space there can never switch the class back unseen.
    void tabLandsOnTheCheckedRadio_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<bool>("cancelled");
        for (int c = 0; c < 3; ++c) {
            QTest::addRow("%s custom", categoryNames[c]) << c << true << false;
            QTest::addRow("%s standard again", categoryNames[c]) << c << false << false;
            QTest::addRow("%s custom put back", categoryNames[c]) << c << true << true;
        }
    }
    void tabLandsOnTheCheckedRadio()
    {
        QFETCH(int, category);
        QFETCH(bool, custom);
        QFETCH(bool, cancelled);
        const SamplePage p = samplePage(category);
        QVERIFY(open(Form3));
        showPage(p.page);
        click(p.custom);
        typeText(p.customEdit, QStringLiteral("text"));
        close(Form3, Closer::OkButton, Form3->Button1, Form3->Button2);
        if (cancelled) {
            // The standard radio chosen, then the close puts the committed one back.
            QVERIFY(open(Form3));
            showPage(p.page);
            click(p.standard);
            close(Form3, Closer::CancelButton, Form3->Button1, Form3->Button2);
        }
        if (!custom) {
            // Back to the standard text by the keyboard this time.
            QVERIFY(open(Form3));
            showPage(p.page);
            Form3->PageControl1->tabBar()->setFocus();
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), p.custom);
            pressKey(Qt::Key_Up);
            QVERIFY(p.standard->isChecked());
            close(Form3, Closer::OkButton, Form3->Button1, Form3->Button2);
        }
        QRadioButton *checked = custom ? p.custom : p.standard;
        QRadioButton *unchecked = custom ? p.standard : p.custom;

        QVERIFY(open(Form3));
        showPage(p.page);
        QCOMPARE(QApplication::focusWidget(), Form3->Button2);
        pressKey(Qt::Key_Tab); // the page tabs
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), checked);
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 custom ? static_cast<QWidget *>(p.customEdit) : Form3->Button1);
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), checked);
        QVERIFY(!(unchecked->focusPolicy() & Qt::TabFocus));
        pressKey(Qt::Key_Space);
        QVERIFY(checked->isChecked());
        Form3->reject();
    }

    // --- radio handlers -----------------------------------------------------------------

    void customRadioFocusesItsEditWithTheTextSelected_data()
    {
        QTest::addColumn<int>("category");
        for (int c = 0; c < 3; ++c)
            QTest::newRow(categoryNames[c]) << c;
    }
    void customRadioFocusesItsEditWithTheTextSelected()
    {
        QFETCH(int, category);
        const SamplePage p = samplePage(category);
        QVERIFY(open(Form3));
        showPage(p.page);

        click(p.custom);
        verifyCustom(category);
        QCOMPARE(QApplication::focusWidget(), p.customEdit);
        typeText(p.customEdit, QStringLiteral("abc"));
        QCOMPARE(p.customEdit->text(), QStringLiteral("abc"));

        click(p.standard);
        verifyStandard(category);
        QCOMPARE(QApplication::focusWidget(), p.standard);
        QCOMPARE(p.customEdit->text(), QStringLiteral("abc"));

        click(p.custom);
        verifyCustom(category);
        QCOMPARE(QApplication::focusWidget(), p.customEdit);
        QCOMPARE(p.customEdit->selectedText(), QStringLiteral("abc"));
        // Typing replaces the selected text.
        typeText(p.customEdit, QStringLiteral("xy"));
        QCOMPARE(p.customEdit->text(), QStringLiteral("xy"));

        for (int other = 0; other < 3; ++other) {
            if (other != category)
                verifyStandard(other);
        }
        Form3->reject();
    }

    // What the input context is told: it asks the focused edit whether it takes an input
    // method, and only the SHIFTJIS edit may say yes, also after a close put the committed
    // "指定" back and the edit takes the focus again.
    void inputMethodOnlyInTheShiftJisEdit_data()
    {
        customRadioFocusesItsEditWithTheTextSelected_data();
    }
    void inputMethodOnlyInTheShiftJisEdit()
    {
        QFETCH(int, category);
        const SamplePage p = samplePage(category);
        const bool allowed = category == 2;
        auto focusAnswer = [] {
            return QGuiApplication::inputMethod()->queryFocusObject(Qt::ImEnabled, {}).toBool();
        };
        QVERIFY(open(Form3));
        showPage(p.page);
        click(p.custom);
        QCOMPARE(QApplication::focusWidget(), p.customEdit);
        QCOMPARE(focusAnswer(), allowed);
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(p.customEdit, &query);
        QCOMPARE(query.value(Qt::ImEnabled).toBool(), allowed);
        QCOMPARE(p.customEdit->inputMethodQuery(Qt::ImEnabled).toBool(), allowed);
        // The other answers are the edit's own.
        QInputMethodQueryEvent hints(Qt::ImHints | Qt::ImSurroundingText);
        typeText(p.customEdit, QStringLiteral("ab"));
        QCoreApplication::sendEvent(p.customEdit, &hints);
        QCOMPARE(hints.value(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
        close(Form3, Closer::OkButton, Form3->Button1, Form3->Button2);

        QVERIFY(open(Form3));
        showPage(p.page);
        QVERIFY(p.customEdit->isEnabled());
        p.customEdit->setFocus();
        QCOMPARE(QApplication::focusWidget(), p.customEdit);
        QCOMPARE(focusAnswer(), allowed);
        // Disabled by the standard radio and enabled again while it keeps the focus.
        click(p.standard);
        click(p.custom);
        QCOMPARE(QApplication::focusWidget(), p.customEdit);
        QCOMPARE(focusAnswer(), allowed);
        Form3->reject();
    }

    // Chosen from the keyboard (an arrow key on the standard radio checks "指定"), the
    // custom radio puts the caret into its edit just as a click does.
    void customRadioChosenByArrowKeyFocusesItsEdit_data()
    {
        customRadioFocusesItsEditWithTheTextSelected_data();
    }
    void customRadioChosenByArrowKeyFocusesItsEdit()
    {
        QFETCH(int, category);
        const SamplePage p = samplePage(category);
        QVERIFY(open(Form3));
        showPage(p.page);
        p.standard->setFocus();
        pressKey(Qt::Key_Down);
        verifyCustom(category);
        QTRY_COMPARE(QApplication::focusWidget(), p.customEdit);
        typeText(p.customEdit, QStringLiteral("abc"));
        QCOMPARE(p.customEdit->text(), QStringLiteral("abc"));
        Form3->reject();
    }

    void customRadioOfAHiddenPageLeavesTheFocus_data()
    {
        customRadioFocusesItsEditWithTheTextSelected_data();
    }
    void customRadioOfAHiddenPageLeavesTheFocus()
    {
        QFETCH(int, category);
        const SamplePage p = samplePage(category);
        QVERIFY(open(Form3));
        QWidget *shown = samplePage((category + 1) % 3).page;
        showPage(shown);
        Form3->Button1->setFocus();
        p.custom->setChecked(true);
        verifyCustom(category);
        QCOMPARE(QApplication::focusWidget(), Form3->Button1);
        QCOMPARE(Form3->PageControl1->currentWidget(), shown);
        Form3->reject();
    }

    // --- OK: the blank fallback ---------------------------------------------------------

    void okFallsBackOnABlankCustomText_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed"); // false: control characters, set by code
        QTest::addColumn<bool>("fallsBack");
        for (int c = 0; c < 3; ++c) {
            auto row = [&](const char *name, const QString &text, bool typed, bool fallsBack) {
                QTest::addRow("%s %s", categoryNames[c], name) << c << text << typed << fallsBack;
            };
            row("empty", QString(), true, true);
            row("blanks", QStringLiteral("   "), true, true);
            row("control characters", QStringLiteral("\t \x01\x1f\r\n "), false, true);
            row("full-width blanks", QStringLiteral("\u3000\u3000"), true, false);
            row("blanks around", QStringLiteral("  abc  "), true, false);
            row("one character", QStringLiteral("!"), true, false);
            row("control around", QStringLiteral("\tx\x01"), false, false);
        }
    }
    void okFallsBackOnABlankCustomText()
    {
        QFETCH(int, category);
        QFETCH(QString, text);
        QFETCH(bool, typed);
        QFETCH(bool, fallsBack);
        const SamplePage p = samplePage(category);

        QVERIFY(open(Form3));
        showPage(p.page);
        click(p.custom);
        if (typed)
            typeText(p.customEdit, text);
        else
            p.customEdit->setText(text);
        QCOMPARE(p.customEdit->text(), text);
        click(Form3->Button1);

        QVERIFY(!Form3->isVisible());
        if (fallsBack)
            verifyStandard(category);
        else
            verifyCustom(category);
        QCOMPARE(Form3->SavedRadio[2 * category], fallsBack);
        QCOMPARE(Form3->SavedRadio[2 * category + 1], !fallsBack);
        // The text is kept exactly, blanks included, in the edit and in the commit.
        QCOMPARE(p.customEdit->text(), text);
        QCOMPARE(Form3->SavedText[category], text);

        // The next opening shows the same; choosing the custom text shows it again.
        QVERIFY(open(Form3));
        showPage(p.page);
        QCOMPARE(p.customEdit->text(), text);
        if (fallsBack) {
            click(p.custom);
            QCOMPARE(p.customEdit->text(), text);
        }
        Form3->reject();
    }

    // --- the 64-byte limit --------------------------------------------------------------

    void customEditTakes64Bytes_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor"); // -1: at the end
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("after");
        const QString a = QStringLiteral("a");
        const QString hira = QStringLiteral("あ");
        const QString hangul = QStringLiteral("한");        // not in CP932: 2 bytes
        const QString emoji = QStringLiteral("\U0001F600"); // not in CP932, two UTF-16 units
        auto row = [](const char *name, int c, const QString &before, int cursor, bool paste,
                      const QString &input, const QString &after) {
            QTest::newRow(name) << c << before << cursor << paste << input << after;
        };
        row("64 single-byte typed", 0, "", -1, false, a.repeated(64), a.repeated(64));
        row("65th single-byte refused", 0, "", -1, false, a.repeated(65), a.repeated(64));
        row("32 double-byte typed", 2, "", -1, false, hira.repeated(32), hira.repeated(32));
        row("33rd double-byte refused", 2, "", -1, false, hira.repeated(33), hira.repeated(32));
        row("double-byte at 63 refused", 0, a.repeated(63), -1, false, hira, a.repeated(63));
        row("single-byte at 63 taken", 1, a.repeated(63), -1, false, "b", a.repeated(63) + "b");
        row("outside CP932 counts 2", 2, "", -1, false, hangul.repeated(33), hangul.repeated(32));
        row("pair at 63 refused", 0, a.repeated(63), -1, false, emoji, a.repeated(63));
        row("pair at 62 taken", 0, a.repeated(62), -1, false, emoji, a.repeated(62) + emoji);
        row("paste cut to fit", 0, "", -1, true, QStringLiteral("x").repeated(70),
            QStringLiteral("x").repeated(64));
        row("paste cut before a double-byte", 2, a.repeated(62), -1, true, QStringLiteral("あいう"),
            a.repeated(62) + hira);
        row("paste of a double-byte at 63 refused", 1, a.repeated(63), -1, true,
            QStringLiteral("あい"), a.repeated(63));
        row("paste of mixed text", 0, "", -1, true, QStringLiteral("aあ").repeated(30),
            QStringLiteral("aあ").repeated(21) + a);
        row("paste in the middle", 0, a.repeated(60), 10, true, QStringLiteral("bcdefg"),
            a.repeated(10) + "bcde" + a.repeated(50));
        row("paste of a pair in the middle at 63", 2, a.repeated(63), 5, true, emoji + "b",
            a.repeated(63));
        row("typing over a selection", 2, a.repeated(64), -2, false, hira, hira);
        // Half-width katakana is single-byte in CP932.
        const QString kana = QStringLiteral("ｱ");
        const QString mixed = a + hira + kana; // 4 bytes
        row("64 half-width katakana typed", 2, "", -1, false, kana.repeated(65), kana.repeated(64));
        row("mixed widths typed to the limit", 2, "", -1, false, mixed.repeated(16) + a,
            mixed.repeated(16));
        row("mixed widths, double-byte at 63 refused", 2, mixed.repeated(15) + hira + a, -1, false,
            hira + kana, mixed.repeated(15) + hira + a + kana);
        // A paste keeps what fits up to the first character that does not, no more.
        row("paste of mixed widths cut at the first misfit", 1, hira.repeated(31), -1, true,
            kana + hira + a, hira.repeated(31) + kana);
    }
    void customEditTakes64Bytes()
    {
        QFETCH(int, category);
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(bool, paste);
        QFETCH(QString, input);
        QFETCH(QString, after);
        const SamplePage p = samplePage(category);

        QVERIFY(open(Form3));
        showPage(p.page);
        click(p.custom);
        typeText(p.customEdit, before);
        QCOMPARE(p.customEdit->text(), before);
        if (cursor == -2)
            p.customEdit->selectAll();
        else if (cursor >= 0)
            p.customEdit->setCursorPosition(cursor);
        if (paste) {
            QApplication::clipboard()->setText(input);
            if (QApplication::clipboard()->text() != input)
                QSKIP("this platform has no clipboard");
            QTest::keyClick(p.customEdit, Qt::Key_V, Qt::ControlModifier);
        } else {
            typeText(p.customEdit, input);
        }
        QCOMPARE(p.customEdit->text(), after);
        QVERIFY(Cp932::byteLength(p.customEdit->text()) <= 64);

        click(Form3->Button1);
        QCOMPARE(Form3->SavedText[category], after);
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestSampleTextDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sampletextdialog.moc"
