// The sample text dialog: its layout, the radio handlers, the blank fallback at OK, the
// 64-byte limit of the custom edits, and commit and revert through every way of closing.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QTest>
#include <QTimer>

#include "DialogDriver.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/help/WinHelp.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"

using namespace DialogDriver;
Q_DECLARE_METATYPE(DialogDriver::Closer)

namespace {

const QString latinText =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
const QString japaneseText =
    QStringLiteral("美しいかなと漢字が作り出すさまざまなイメージが紙面を彩る。");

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

QWidget *widget(const QString &name)
{
    QWidget *w = Form3->findChild<QWidget *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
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

    void window()
    {
        QCOMPARE(Form3->windowTitle(), QStringLiteral("文字列設定"));
        QCOMPARE(Form3->size(), QSize(467, 213));
        QCOMPARE(Form3->minimumSize(), QSize(467, 213));
        QCOMPARE(Form3->maximumSize(), QSize(467, 213));
        const Qt::WindowFlags flags = Form3->windowFlags();
        QVERIFY(flags & Qt::WindowContextHelpButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Designed in this face; drawn with the installed face that stands in for it.
        const QString design = QStringLiteral("ＭＳ Ｐゴシック");
        QCOMPARE(Form3->font().families(),
                 QStringList{QFont::substitutes(design).value(0, design)});
        QCOMPARE(Form3->font().pointSize(), 9);
        for (const QWidget *w : Form3->findChildren<QWidget *>()) {
            QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
            QVERIFY2(w->statusTip().isEmpty(), qPrintable(w->objectName()));
        }
        QCOMPARE(Form3->PageControl1->property("HelpContext").toInt(), 540);
        QCOMPARE(Form3->Button1->property("HelpContext").toInt(), 0);
        QCOMPARE(Form3->Button2->property("HelpContext").toInt(), 0);
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        auto row = [](const QString &name, const QString &parent, QRect r, const QString &caption,
                      bool enabled = true) {
            QTest::newRow(qPrintable(name)) << name << parent << r << caption << enabled;
        };
        row("Button1", "TForm3", {296, 180, 75, 25}, "&OK");
        row("Button2", "TForm3", {376, 180, 75, 25}, "&Cancel");
        row("PageControl1", "TForm3", {1, 6, 464, 163}, "");
        const QString standardTexts[] = {latinText, latinText, japaneseText};
        for (int c = 0; c < 3; ++c) {
            const QString page = QStringLiteral("TabSheet%1").arg(c + 1);
            row(QStringLiteral("RadioButton%1").arg(2 * c + 1), page, {12, 22, 93, 17},
                QStringLiteral("Orbelain標準"));
            row(QStringLiteral("Edit%1").arg(c + 4), page, {32, 43, 409, 20}, standardTexts[c]);
            row(QStringLiteral("RadioButton%1").arg(2 * c + 2), page, {12, 62, 45, 17},
                QStringLiteral("指定"));
            row(QStringLiteral("Edit%1").arg(c + 1), page, {32, 77, 409, 20}, QString(), false);
        }
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QWidget *w = widget(name);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        verifyPlaced(w, geometry);
        QCOMPARE(w->isEnabled(), enabled);
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            QCOMPARE(button->text(), caption);
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            QCOMPARE(edit->text(), caption);
    }

    // The run reads each class's sample through the dialog's accessor.
    void accessorNamesEachPagesControls()
    {
        for (int c = 0; c < 3; ++c) {
            const SamplePage page = samplePage(c);
            const TForm3::SampleControls sample = Form3->sampleControls(c);
            QCOMPARE(sample.standard, page.standard);
            QCOMPARE(sample.custom, page.custom);
            QCOMPARE(sample.standardText, page.standardEdit);
            QCOMPARE(sample.customText, page.customEdit);
        }
    }

    void pagesButtonsAndEdits()
    {
        QTabWidget *tabs = Form3->PageControl1;
        QCOMPARE(tabs->count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
            QCOMPARE(tabs->tabText(i), QString::fromLatin1(categoryNames[i]));
        }
        QCOMPARE(tabs->currentWidget(), Form3->TabSheet1);
        QVERIFY(Form3->Button1->isDefault());
        QVERIFY(!Form3->Button2->isDefault());
        QVERIFY(Form3->Button2->autoDefault());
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

    void tabOrder()
    {
        const QStringList expected = {
            "Button2",      "PageControl1", "RadioButton1", "RadioButton2", "Edit1", "RadioButton3",
            "RadioButton4", "Edit2",        "RadioButton5", "RadioButton6", "Edit3", "Button1"};
        QStringList chain;
        QWidget *w = Form3->Button2;
        do {
            if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
                chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w != Form3->Button2);
        QCOMPARE(chain, expected);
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

    void centredOnTheScreen()
    {
        QVERIFY(open(Form3));
        const QPoint centre = Form3->screen()->availableGeometry().center();
        QVERIFY(qAbs(Form3->frameGeometry().center().x() - centre.x()) <= 2);
        QVERIFY(qAbs(Form3->frameGeometry().center().y() - centre.y()) <= 2);
        Form3->reject();
    }

    // --- start-up -----------------------------------------------------------------------

    void slotsAndDefaultsAtStartUp()
    {
        QCOMPARE(Form3->RadioCount, 6);
        QCOMPARE(Form3->EditCount, 3);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(Form3->RadioSlots[i]->objectName(),
                     QStringLiteral("RadioButton%1").arg(i + 1));
            QCOMPARE(Form3->SavedRadio[i], i % 2 == 0);
        }
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Form3->EditSlots[i]->objectName(), QStringLiteral("Edit%1").arg(i + 1));
            verifyStandard(i);
        }
        for (const QString &saved : Form3->SavedText)
            QVERIFY(saved.isNull() || saved.isEmpty());
        QCOMPARE(Form3->RadioSlots[6], nullptr);
        QCOMPARE(Form3->EditSlots[3], nullptr);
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

    void clickOnTheCheckedRadioRunsNothing()
    {
        QVERIFY(open(Form3));
        // Mark the edit so that a handler run would show.
        Form3->Edit4->setEnabled(false);
        click(Form3->RadioButton1);
        QVERIFY(Form3->RadioButton1->isChecked());
        QVERIFY(!Form3->Edit4->isEnabled());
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

    // --- commit and revert by every close -----------------------------------------------

    void everyCloseRevertsOrCommitsAndResets_data()
    {
        QTest::addColumn<Closer>("closer");
        QTest::addColumn<bool>("commits");
        QTest::newRow("OK") << Closer::OkButton << true;
        QTest::newRow("Cancel") << Closer::CancelButton << false;
        QTest::newRow("Esc") << Closer::EscapeKey << false;
        QTest::newRow("close box") << Closer::CloseBox << false;
        QTest::newRow("Enter on Cancel") << Closer::EnterOnCancel << false;
    }
    void everyCloseRevertsOrCommitsAndResets()
    {
        QFETCH(Closer, closer);
        QFETCH(bool, commits);

        QVERIFY(open(Form3));
        QCOMPARE(QApplication::focusWidget(), Form3->Button2);
        click(Form3->RadioButton2);
        typeText(Form3->Edit1, QStringLiteral("sym"));
        showPage(Form3->TabSheet2);
        click(Form3->RadioButton4);
        typeText(Form3->Edit2, QStringLiteral("  ")); // blank: falls back at OK
        showPage(Form3->TabSheet3);
        click(Form3->RadioButton6);
        typeText(Form3->Edit3, QStringLiteral("日本語"));

        close(Form3, closer, Form3->Button1, Form3->Button2);

        QVERIFY(!Form3->isVisible());
        QCOMPARE(Form3->PageControl1->currentWidget(), Form3->TabSheet1);
        QCOMPARE(Form3->focusWidget(), Form3->Button2);
        const bool committedRadios[6] = {false, true, true, false, false, true};
        for (int i = 0; i < 6; ++i) {
            const bool expected = commits ? committedRadios[i] : i % 2 == 0;
            QCOMPARE(Form3->RadioSlots[i]->isChecked(), expected);
            QCOMPARE(Form3->SavedRadio[i], expected);
        }
        const QStringList texts =
            commits ? QStringList{"sym", "  ", "日本語"} : QStringList{"", "", ""};
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(Form3->EditSlots[c]->text(), texts[c]);
            QCOMPARE(Form3->SavedText[c], texts[c]);
            if (commits && c != 1)
                verifyCustom(c);
            else
                verifyStandard(c);
        }

        // The next opening: page SYMBOL, the focus on Cancel, the committed values.
        QVERIFY(open(Form3));
        QCOMPARE(Form3->PageControl1->currentWidget(), Form3->TabSheet1);
        QCOMPARE(QApplication::focusWidget(), Form3->Button2);

        // A cancelled change back brings the committed custom text and its enabled edit.
        if (commits) {
            click(Form3->RadioButton1);
            retype(Form3->Edit1, QString());
            showPage(Form3->TabSheet3);
            click(Form3->RadioButton5);
            pressKey(Qt::Key_Escape);
            QVERIFY(!Form3->isVisible());
            verifyCustom(0);
            verifyCustom(2);
            QCOMPARE(Form3->Edit1->text(), QStringLiteral("sym"));
        } else {
            Form3->reject();
        }
    }

    void closeFromTheModalLoop_data() { everyCloseRevertsOrCommitsAndResets_data(); }
    void closeFromTheModalLoop()
    {
        QFETCH(Closer, closer);
        QFETCH(bool, commits);
        bool ran = false;
        QTimer::singleShot(0, Form3, [&] {
            ran = QTest::qWaitForWindowActive(Form3);
            showPage(Form3->TabSheet3);
            Form3->RadioButton6->setChecked(true);
            Form3->Edit3->setText(QStringLiteral("かな"));
            close(Form3, closer, Form3->Button1, Form3->Button2);
        });
        const int result = Form3->exec();
        QVERIFY(ran);
        QCOMPARE(result, int(commits ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(Form3->RadioButton6->isChecked(), commits);
        QCOMPARE(Form3->SavedText[2], commits ? QStringLiteral("かな") : QString());
        QCOMPARE(Form3->PageControl1->currentWidget(), Form3->TabSheet1);
        QCOMPARE(Form3->focusWidget(), Form3->Button2);
    }

    // --- help ---------------------------------------------------------------------------

    void helpAsksForThePopUpTopic_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("byF1");
        QTest::addColumn<int>("context");
        auto rows = [](const char *control, const char *page, int context, bool focusable) {
            if (focusable)
                QTest::addRow("F1 on %s", control) << control << page << true << context;
            QTest::addRow("what's this on %s", control) << control << page << false << context;
        };
        rows("RadioButton1", "TabSheet1", 540, true);
        rows("RadioButton2", "TabSheet1", 540, true);
        rows("Edit1", "TabSheet1", 540, true);
        rows("Edit5", "TabSheet2", 540, true);
        rows("Edit3", "TabSheet3", 540, true);
        rows("TabSheet3", "TabSheet3", 540, false);
        rows("tabBar", "TabSheet2", 540, true);
        rows("Button1", "TabSheet1", 0, true);
        rows("Button2", "TabSheet1", 0, true);
    }
    void helpAsksForThePopUpTopic()
    {
        QFETCH(QString, control);
        QFETCH(QString, page);
        QFETCH(bool, byF1);
        QFETCH(int, context);
        QVERIFY(open(Form3));
        showPage(widget(page));
        // The custom edits take the focus only while "指定" is chosen.
        for (int c = 0; c < 3; ++c) {
            if (samplePage(c).page == widget(page) && control.startsWith(QLatin1String("Edit")) &&
                control != samplePage(c).standardEdit->objectName())
                click(samplePage(c).custom);
        }
        QWidget *target = control == QLatin1String("tabBar")
                              ? static_cast<QWidget *>(Form3->PageControl1->tabBar())
                              : widget(control);
        checkPopUpHelp(Form3, target, byF1, context);
        Form3->reject();
    }

    // --- keys ---------------------------------------------------------------------------

    void enterAndEscape_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("commits");
        QTest::newRow("Enter on Cancel") << "Button2" << int(Qt::Key_Return) << false;
        QTest::newRow("Enter on OK") << "Button1" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on a radio") << "RadioButton2" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on a custom edit") << "Edit1" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on a standard edit") << "Edit4" << int(Qt::Key_Enter) << true;
        QTest::newRow("Enter on the tabs") << "PageControl1" << int(Qt::Key_Return) << true;
        QTest::newRow("Esc on OK") << "Button1" << int(Qt::Key_Escape) << false;
        QTest::newRow("Esc on a custom edit") << "Edit1" << int(Qt::Key_Escape) << false;
    }
    void enterAndEscape()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, commits);
        QVERIFY(open(Form3));
        click(Form3->RadioButton2);
        typeText(Form3->Edit1, QStringLiteral("text"));
        Form3->Edit4->setEnabled(true); // so that it can hold the focus for this test
        widget(focus)->setFocus();
        pressKey(key);
        QVERIFY(!Form3->isVisible());
        QCOMPARE(Form3->RadioButton2->isChecked(), commits);
        QCOMPARE(Form3->SavedText[0], commits ? QStringLiteral("text") : QString());
    }

    void enterAtOnceCancels()
    {
        for (int opening = 0; opening < 2; ++opening) {
            QVERIFY(open(Form3));
            QCOMPARE(QApplication::focusWidget(), Form3->Button2);
            Form3->Edit1->setText(QStringLiteral("x"));
            Form3->PageControl1->setCurrentWidget(Form3->TabSheet2);
            Form3->Button2->setFocus();
            pressKey(Qt::Key_Return);
            QVERIFY(!Form3->isVisible());
            QCOMPARE(Form3->Edit1->text(), QString());
        }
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
