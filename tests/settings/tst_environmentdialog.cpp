// The environment dialog alone: its font lists and size edits, the heading radios, the
// tab stops of its radio groups and the size check at OK. What it shares with the sample
// text dialog is in tst_optiondialogs.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollBar>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QTest>

#include <algorithm>

#include "DialogDriver.h"
#include "platform/core/NameOrder.h"
#include "platform/core/Application.h"
#include "FabricatedFonts.h"
#include "platform/fonts/FontIndex.h"
#include "settings/Unit2.h"
#include "shell/Startup.h"

using namespace DialogDriver;

namespace {

const QString title = QStringLiteral("Orbelain05");

QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

template <typename T> T *control(const QString &name)
{
    T *w = Form2->findChild<T *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

QWidget *widget(const QString &name)
{
    return control<QWidget>(name);
}

// One heading-font page: its radios, font list, size edit and labels.
struct HeadingGroup
{
    QRadioButton *standard;
    QRadioButton *specified;
    QComboBox *fonts;
    QLineEdit *size;
    QLabel *unit;
    QLabel *standardFont;
    QWidget *page;
};

HeadingGroup headingGroup(int category)
{
    switch (category) {
    case 0:
        return {Form2->RadioButton7, Form2->RadioButton8, Form2->ComboBox1, Form2->Edit1,
                Form2->Label1,       Form2->Label2,       Form2->TabSheet1};
    case 1:
        return {Form2->RadioButton9, Form2->RadioButton10, Form2->ComboBox2, Form2->Edit2,
                Form2->Label4,       Form2->Label5,        Form2->TabSheet2};
    default:
        return {Form2->RadioButton11, Form2->RadioButton12, Form2->ComboBox3, Form2->Edit3,
                Form2->Label7,        Form2->Label8,        Form2->TabSheet3};
    }
}

// The committed values and the controls' states of a fresh start.
const bool defaultRadios[12] = {true, false, false, false, false, true,
                                true, false, true,  false, true,  false};

void verifyHeadingGroupStandard(int category)
{
    const HeadingGroup g = headingGroup(category);
    QVERIFY(g.standard->isChecked());
    QVERIFY(!g.specified->isChecked());
    QVERIFY(!g.fonts->isEnabled());
    QVERIFY(!g.size->isEnabled());
    QVERIFY(!g.unit->isEnabled());
    QVERIFY(g.standardFont->isEnabled());
}

void verifyHeadingGroupSpecified(int category)
{
    const HeadingGroup g = headingGroup(category);
    QVERIFY(!g.standard->isChecked());
    QVERIFY(g.specified->isChecked());
    QVERIFY(g.fonts->isEnabled());
    QVERIFY(g.size->isEnabled());
    QVERIFY(g.unit->isEnabled());
    QVERIFY(!g.standardFont->isEnabled());
}

void showPage(QWidget *page)
{
    Form2->PageControl1->setCurrentWidget(page);
}

} // namespace

class TestEnvironmentDialog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        installFabricatedFonts(dialogFonts());
        Form2 = new TForm2;
    }
    void cleanup()
    {
        delete Form2;
        Form2 = nullptr;
        removeFabricatedFonts();
    }

    // --- layout -------------------------------------------------------------------------

    // The font lists and the size edits (the pages and buttons: tst_optiondialogs).
    void fontListsAndSizeEdits()
    {
        Form2->fillFontLists(); // as the first showing does
        for (QComboBox *combo : {Form2->ComboBox1, Form2->ComboBox2, Form2->ComboBox3}) {
            QVERIFY(!combo->isEditable());
            QVERIFY(combo->count() > 1);
            for (int row = 0; row < combo->count(); ++row)
                QCOMPARE(combo->view()->sizeHintForRow(row), 12);
        }
        for (QLineEdit *edit : {Form2->Edit1, Form2->Edit2, Form2->Edit3}) {
            QCOMPARE(edit->maxLength(), 2);
            QVERIFY(!edit->testAttribute(Qt::WA_InputMethodEnabled));
        }
    }

    void fontListOpensAsScrollingList()
    {
        // A machine's whole font list must not open as a menu of every name.
        QComboBox *combo = Form2->ComboBox3;
        Form2->fillFontLists(); // the names first, as the first showing puts them
        while (combo->count() < 3 * combo->maxVisibleItems())
            combo->addItem(QStringLiteral("Extra %1").arg(combo->count()));
        combo->setEnabled(true);
        Form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(combo->maxVisibleItems(), 8);
        QVERIFY2(view->viewport()->height() <= combo->maxVisibleItems() * 12,
                 qPrintable(QString::number(view->viewport()->height())));
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
        combo->hidePopup();
        Form2->hide();
    }

    // --- the font lists, filled at the first showing ------------------------------------

    void fontListsAreEqualSortedAndStartAtTheFirst_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("fabricated fonts") << false;
        QTest::newRow("installed fonts") << true;
    }
    void fontListsAreEqualSortedAndStartAtTheFirst()
    {
        QFETCH(bool, installed);
        // Creating the dialog reads no face: the fonts are read when it is first shown.
        delete Form2;
        if (installed)
            removeFabricatedFonts();
        else
            installFabricatedFonts(dialogFonts());
        const int builds = FontIndex::instance().buildCount();
        Form2 = new TForm2;
        QCOMPARE(FontIndex::instance().buildCount(), builds);
        for (QComboBox *combo : {Form2->ComboBox1, Form2->ComboBox2, Form2->ComboBox3}) {
            QCOMPARE(combo->count(), 0);
            // Nor does it make the lists' popups.
            QVERIFY(!combo->findChild<QAbstractItemView *>());
        }
        QVERIFY(open(Form2));
        QCOMPARE(FontIndex::instance().buildCount(), builds + 1);

        QStringList expected;
        if (installed) {
            expected = FontIndex::instance().screenFontNames();
        } else {
            expected = {"Zapf", "alpha", "Gamma", "Beta", "＠ＭＳ 明朝", "@IPA明朝"};
            std::sort(expected.begin(), expected.end(), &lessName);
        }
        QVERIFY(!expected.isEmpty());
        QStringList sorted = expected;
        std::sort(sorted.begin(), sorted.end(), &lessName);
        QCOMPARE(expected, sorted);
        QCOMPARE(QSet<QString>(expected.begin(), expected.end()).size(), expected.size());

        for (QComboBox *combo : {Form2->ComboBox1, Form2->ComboBox2, Form2->ComboBox3}) {
            QCOMPARE(itemsOf(combo), expected);
            QCOMPARE(combo->currentIndex(), 0);
            QCOMPARE(combo->currentText(), expected.first());
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Form2->SavedCombo[i], 0);
        // Closing reverts to the committed first names; a second showing adds nothing.
        click(Form2->Button1);
        QVERIFY(open(Form2));
        for (QComboBox *combo : {Form2->ComboBox1, Form2->ComboBox2, Form2->ComboBox3}) {
            QCOMPARE(itemsOf(combo), expected);
            QCOMPARE(combo->currentIndex(), 0);
        }
        // Each list keeps its own choice.
        QVERIFY(expected.size() > 1);
        Form2->ComboBox1->setCurrentIndex(int(expected.size()) - 1);
        QCOMPARE(Form2->ComboBox1->currentText(), expected.last());
        QCOMPARE(Form2->ComboBox2->currentIndex(), 0);
        QCOMPARE(Form2->ComboBox3->currentText(), expected.first());
        click(Form2->Button1);
    }

    void emptyFontListSelectsNothing()
    {
        delete Form2;
        installFabricatedFonts({});
        Form2 = new TForm2;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Form2->ComboSlots[i]->count(), 0);
            QCOMPARE(Form2->ComboSlots[i]->currentIndex(), -1);
            QCOMPARE(Form2->SavedCombo[i], -1);
        }
        // OK and a later revert keep the empty selection.
        QVERIFY(open(Form2));
        click(Form2->RadioButton8);
        click(Form2->Button2);
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Form2->SavedCombo[0], -1);
        QCOMPARE(Form2->ComboBox1->currentIndex(), -1);
        QVERIFY(Form2->RadioButton8->isChecked());
    }

    // --- radio handlers -----------------------------------------------------------------

    void headingRadiosSwitchTheirGroup_data()
    {
        QTest::addColumn<int>("category");
        QTest::newRow("SYMBOL") << 0;
        QTest::newRow("ANSI") << 1;
        QTest::newRow("SHIFTJIS") << 2;
    }
    void headingRadiosSwitchTheirGroup()
    {
        QFETCH(int, category);
        const HeadingGroup g = headingGroup(category);
        QVERIFY(open(Form2));
        showPage(g.page);

        click(g.specified);
        verifyHeadingGroupSpecified(category);
        QCOMPARE(QApplication::focusWidget(), g.specified);
        // Another font and size survive the change back and forth.
        g.fonts->setFocus();
        QTest::keyClick(g.fonts, Qt::Key_Down);
        QCOMPARE(g.fonts->currentIndex(), 1);
        retype(g.size, QStringLiteral("30"));

        click(g.standard);
        verifyHeadingGroupStandard(category);
        QCOMPARE(QApplication::focusWidget(), g.standard);
        QCOMPARE(g.fonts->currentIndex(), 1);
        QCOMPARE(g.size->text(), QStringLiteral("30"));

        click(g.specified);
        verifyHeadingGroupSpecified(category);
        QCOMPARE(g.fonts->currentIndex(), 1);
        QCOMPARE(g.size->text(), QStringLiteral("30"));

        // The other groups never move.
        for (int other = 0; other < 3; ++other) {
            if (other != category)
                verifyHeadingGroupStandard(other);
        }
        Form2->reject();
    }

    // The input context asks the focused control whether it takes an input method: a size
    // edit says no when it takes the focus, and again after a close put "指定" back.
    void sizeEditsTakeNoInputMethod_data() { headingRadiosSwitchTheirGroup_data(); }
    void sizeEditsTakeNoInputMethod()
    {
        QFETCH(int, category);
        const HeadingGroup g = headingGroup(category);
        auto focusAnswer = [] {
            return QGuiApplication::inputMethod()->queryFocusObject(Qt::ImEnabled, {});
        };
        QVERIFY(open(Form2));
        showPage(g.page);
        click(g.specified);
        QTest::mouseClick(g.size, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), g.size);
        QCOMPARE(focusAnswer(), QVariant(false));
        QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImSurroundingText);
        QCoreApplication::sendEvent(g.size, &query);
        QCOMPARE(query.value(Qt::ImEnabled), QVariant(false));
        QCOMPARE(g.size->inputMethodQuery(Qt::ImEnabled), QVariant(false));
        QCOMPARE(query.value(Qt::ImSurroundingText).toString(), QStringLiteral("12"));
        close(Form2, Closer::OkButton, Form2->Button2, Form2->Button1);

        QVERIFY(open(Form2));
        showPage(g.page);
        QVERIFY(g.size->isEnabled());
        QTest::mouseClick(g.size, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), g.size);
        QCOMPARE(focusAnswer(), QVariant(false));
        Form2->reject();
    }

    // Tab enters a radio group at its checked radio, also after a close put it back.
    void tabLandsOnTheCheckedRadio_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("page");
        QTest::newRow("heading") << "RadioButton7"
                                 << "RadioButton8"
                                 << "TabSheet1";
        QTest::newRow("direction") << "RadioButton2"
                                   << "RadioButton1"
                                   << "TabSheet4";
        QTest::newRow("pitch") << "RadioButton5"
                               << "RadioButton6"
                               << "TabSheet4";
    }
    void tabLandsOnTheCheckedRadio()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, committed);
        QFETCH(QString, page);
        auto *kept = control<QRadioButton>(committed);
        auto *other = control<QRadioButton>(chosen);
        if (!kept->isChecked()) {
            QVERIFY(open(Form2));
            showPage(widget(page));
            click(kept);
            close(Form2, Closer::OkButton, Form2->Button2, Form2->Button1);
        }
        QVERIFY(open(Form2));
        showPage(widget(page));
        click(other);
        close(Form2, Closer::CancelButton, Form2->Button2, Form2->Button1);
        QVERIFY(kept->isChecked());

        QVERIFY(open(Form2));
        showPage(widget(page));
        // From the first control of the group's tab order on, Tab reaches the kept radio.
        Form2->PageControl1->tabBar()->setFocus();
        QWidget *reached = nullptr;
        for (int i = 0; i < 8 && reached != kept && reached != other; ++i) {
            pressKey(Qt::Key_Tab);
            reached = QApplication::focusWidget();
        }
        QCOMPARE(reached, kept);
        QVERIFY(!(other->focusPolicy() & Qt::TabFocus));
        Form2->reject();
    }

    // --- OK: the size check -------------------------------------------------------------

    void okCorrectsSmallSizes_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("committed");
        const char *categories[] = {"SYMBOL", "ANSI", "SHIFTJIS"};
        for (int c = 0; c < 3; ++c) {
            auto row = [&](const char *typed, int committed) {
                QTest::addRow("%s %s", categories[c], typed)
                    << c << QString::fromLatin1(typed) << committed;
            };
            row("7", 9);
            row("0", 9);
            row("-5", 9);
            row("8", 8);
            row("99", 99);
            row("09", 9);
            row("+8", 8);
            row("+9", 9);
        }
    }
    void okCorrectsSmallSizes()
    {
        QFETCH(int, category);
        QFETCH(QString, typed);
        QFETCH(int, committed);
        const HeadingGroup g = headingGroup(category);
        MessageBoxes boxes;

        QVERIFY(open(Form2));
        showPage(g.page);
        click(g.specified);
        retype(g.size, typed);
        QCOMPARE(g.size->text(), typed);
        click(Form2->Button2);

        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Form2->SavedEdit[category], committed);
        QCOMPARE(g.size->text(), QString::number(committed));
        QVERIFY(Form2->SavedRadio[7 + 2 * category]); // the specified radio
        for (int other = 0; other < 3; ++other) {
            if (other != category)
                QCOMPARE(Form2->SavedEdit[other], 12);
        }

        // The next opening shows the committed size in plain decimal.
        QVERIFY(open(Form2));
        QCOMPARE(g.size->text(), QString::number(committed));
        verifyHeadingGroupSpecified(category);
        Form2->reject();
        QCOMPARE(g.size->text(), QString::number(committed));
    }

    void sizeEditTakesTwoCharacters_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll"); // else the cursor at the end
        QTest::addColumn<bool>("paste");     // else typed
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("after");
        QTest::newRow("typed") << "" << false << false << "123"
                               << "12";
        QTest::newRow("pasted") << "" << false << true << "99999"
                                << "99";
        QTest::newRow("pasted after a digit") << "1" << false << true << "99999"
                                              << "19";
        QTest::newRow("pasted over the text") << "12" << true << true << "99999"
                                              << "99";
        QTest::newRow("pasted into a full edit") << "12" << false << true << "99999"
                                                 << "12";
    }
    void sizeEditTakesTwoCharacters()
    {
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(bool, paste);
        QFETCH(QString, input);
        QFETCH(QString, after);
        QVERIFY(open(Form2));
        click(Form2->RadioButton8);
        retype(Form2->Edit1, before);
        if (selectAll)
            Form2->Edit1->selectAll();
        if (paste) {
            QApplication::clipboard()->setText(input);
            if (QApplication::clipboard()->text() != input)
                QSKIP("this platform has no clipboard");
            QTest::keyClick(Form2->Edit1, Qt::Key_V, Qt::ControlModifier);
        } else {
            typeText(Form2->Edit1, input);
        }
        QCOMPARE(Form2->Edit1->text(), after);
        // What the edit kept is what OK commits.
        click(Form2->Button2);
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Form2->SavedEdit[0], after.toInt());
    }

    void okFailsOnASizeThatIsNoInteger_data()
    {
        QTest::addColumn<QStringList>("typed");   // Edit1, Edit2, Edit3
        QTest::addColumn<QStringList>("afterOk"); // what they show after the failed OK
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QStringList{"", "12", "12"} << QStringList{"", "12", "12"}
                               << QStringLiteral("'' は整数ではありません.");
        QTest::newRow("5 then ab") << QStringList{"5", "ab", "12"} << QStringList{"9", "ab", "12"}
                                   << QStringLiteral("'ab' は整数ではありません.");
        QTest::newRow("first failure only")
            << QStringList{"7", "x", "y"} << QStringList{"9", "x", "y"}
            << QStringLiteral("'x' は整数ではありません.");
        QTest::newRow("last fails") << QStringList{"3", "0", "1."} << QStringList{"9", "9", "1."}
                                    << QStringLiteral("'1.' は整数ではありません.");
        QTest::newRow("sign alone") << QStringList{"+", "12", "12"} << QStringList{"+", "12", "12"}
                                    << QStringLiteral("'+' は整数ではありません.");
        QTest::newRow("blank") << QStringList{" 8", "12", "12"} << QStringList{" 8", "12", "12"}
                               << QStringLiteral("' 8' は整数ではありません.");
        // The conversion reads the whole text, not its leading digits.
        QTest::newRow("digit then letter")
            << QStringList{"12", "1a", "12"} << QStringList{"12", "1a", "12"}
            << QStringLiteral("'1a' は整数ではありません.");
        QTest::newRow("trailing blank")
            << QStringList{"7", "12", "9 "} << QStringList{"9", "12", "9 "}
            << QStringLiteral("'9 ' は整数ではありません.");
    }
    void okFailsOnASizeThatIsNoInteger()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, afterOk);
        QFETCH(QString, message);
        Application()->setTitle(title);
        MessageBoxes boxes;

        QVERIFY(open(Form2));
        for (int c = 0; c < 3; ++c) {
            const HeadingGroup g = headingGroup(c);
            showPage(g.page);
            click(g.specified);
            retype(g.size, typed[c]);
        }
        click(Form2->Button2);

        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, message);
        QCOMPARE(boxes.shown[0].caption, title);
        QCOMPARE(boxes.shown[0].flags, unsigned(MB_OK | MB_ICONSTOP));
        QVERIFY(Form2->isVisible());
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(headingGroup(c).size->text(), afterOk[c]);
            // Nothing was committed, the radios included.
            QCOMPARE(Form2->SavedEdit[c], 12);
            verifyHeadingGroupSpecified(c);
        }
        for (int i = 0; i < 12; ++i)
            QCOMPARE(Form2->SavedRadio[i], defaultRadios[i]);

        // Cancel brings back every committed value, the "9"s included.
        click(Form2->Button1);
        QVERIFY(!Form2->isVisible());
        QCOMPARE(boxes.shown.size(), 1);
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(headingGroup(c).size->text(), QStringLiteral("12"));
            verifyHeadingGroupStandard(c);
        }
    }

    void okChecksTheSizeOfADisabledEditToo()
    {
        MessageBoxes boxes;
        QVERIFY(open(Form2));
        click(Form2->RadioButton8);
        retype(Form2->Edit1, QStringLiteral("ab"));
        click(Form2->RadioButton7);
        QVERIFY(!Form2->Edit1->isEnabled());
        click(Form2->Button2);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("'ab' は整数ではありません."));
        QVERIFY(Form2->isVisible());
        Form2->reject();
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("12"));
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestEnvironmentDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_environmentdialog.moc"
