// The environment dialog: its layout, the font lists, the size check at OK, the radio
// handlers, and commit and revert through every way of closing it.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollBar>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "DialogDriver.h"
#include "platform/core/NameOrder.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "FabricatedFonts.h"
#include "platform/fonts/FontEnum.h"
#include "platform/fonts/FontIndex.h"
#include "platform/help/WinHelp.h"
#include "settings/Unit2.h"
#include "shell/Startup.h"

using namespace DialogDriver;
Q_DECLARE_METATYPE(DialogDriver::Closer)

namespace {

const QString title = QStringLiteral("Orbelain05");

FabricatedFont face(const char *name, BYTE charSet = ANSI_CHARSET)
{
    FabricatedFont f;
    f.faceName = Cp932::fromUnicode(QString::fromUtf8(name));
    f.fullName = f.faceName;
    f.charSet = charSet;
    return f;
}

// Deliberately unsorted, with one face under two character sets.
std::vector<FabricatedFont> someFonts()
{
    return {face("Zapf"),
            face("alpha"),
            face("Gamma", SHIFTJIS_CHARSET),
            face("Beta"),
            face("Gamma"),
            face("＠ＭＳ 明朝", SHIFTJIS_CHARSET),
            face("@IPA明朝", SHIFTJIS_CHARSET)};
}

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
        installFabricatedFonts(someFonts());
        Form2 = new TForm2;
    }
    void cleanup()
    {
        delete Form2;
        Form2 = nullptr;
        removeFabricatedFonts();
    }

    // --- layout -------------------------------------------------------------------------

    void window()
    {
        QCOMPARE(Form2->windowTitle(), QStringLiteral("環境"));
        QCOMPARE(Form2->size(), QSize(311, 220));
        QCOMPARE(Form2->minimumSize(), QSize(311, 220));
        QCOMPARE(Form2->maximumSize(), QSize(311, 220));
        const Qt::WindowFlags flags = Form2->windowFlags();
        QVERIFY(flags & Qt::WindowContextHelpButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Designed in this face; drawn with the installed face that stands in for it.
        const QString design = QStringLiteral("ＭＳ Ｐゴシック");
        QCOMPARE(Form2->font().families(),
                 QStringList{QFont::substitutes(design).value(0, design)});
        QCOMPARE(Form2->font().pointSize(), 9);
        QVERIFY(!Form2->isVisible());
        for (const QWidget *w : Form2->findChildren<QWidget *>()) {
            QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
            QVERIFY2(w->statusTip().isEmpty(), qPrintable(w->objectName()));
            QCOMPARE(w->font().families(), Form2->font().families());
        }
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("helpContext");

        auto row = [](const char *name, const char *parent, QRect r, const char *caption,
                      bool enabled = true, int help = 0) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << r
                                << QString::fromUtf8(caption) << enabled << help;
        };
        row("Button2", "TForm2", {144, 188, 75, 25}, "&OK");
        row("Button1", "TForm2", {224, 188, 75, 25}, "&Cancel");
        row("PageControl1", "TForm2", {6, 6, 299, 171}, "");
        const char *groups[] = {"GroupBox1", "GroupBox4", "GroupBox6"};
        const char *pages[] = {"TabSheet1", "TabSheet2", "TabSheet3"};
        const char *names[3][6] = {
            {"RadioButton7", "Label2", "RadioButton8", "ComboBox1", "Edit1", "Label1"},
            {"RadioButton9", "Label5", "RadioButton10", "ComboBox2", "Edit2", "Label4"},
            {"RadioButton11", "Label8", "RadioButton12", "ComboBox3", "Edit3", "Label7"}};
        for (int c = 0; c < 3; ++c) {
            row(groups[c], pages[c], {9, 5, 272, 132}, "見出しﾌｫﾝﾄ", true, 500);
            row(names[c][0], groups[c], {8, 26, 97, 17}, "Orbelain標準");
            row(names[c][1], groups[c], {27, 50, 104, 12}, "ＭＳ Ｐゴシック  12pt");
            row(names[c][2], groups[c], {8, 74, 49, 17}, "指定");
            row(names[c][3], groups[c], {24, 96, 177, 20}, "", false);
            row(names[c][4], groups[c], {212, 96, 29, 20}, "12", false);
            row(names[c][5], groups[c], {248, 100, 10, 12}, "pt", false);
        }
        row("GroupBox3", "TabSheet4", {9, 6, 128, 91}, "書式", true, 510);
        row("RadioButton3", "GroupBox3", {12, 22, 45, 17}, "両方");
        row("RadioButton1", "GroupBox3", {12, 44, 37, 17}, "横");
        row("RadioButton2", "GroupBox3", {12, 60, 37, 17}, "縦");
        row("GroupBox5", "TabSheet4", {145, 6, 136, 91}, "文字幅", true, 520);
        row("RadioButton6", "GroupBox5", {8, 22, 49, 17}, "両方");
        row("RadioButton4", "GroupBox5", {8, 44, 57, 17}, "固定幅");
        row("RadioButton5", "GroupBox5", {8, 60, 89, 17}, "ﾌﾟﾛﾎﾟｰｼｮﾅﾙ");
        row("CheckBox2", "TabSheet4", {11, 115, 222, 17}, "出力文字列にANSI設定も有効とする", true,
            530);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(int, helpContext);

        QWidget *w = widget(name);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        verifyPlaced(w, geometry);
        QCOMPARE(w->isEnabled(), enabled);
        QCOMPARE(w->property("HelpContext").toInt(), helpContext);
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            QCOMPARE(button->text(), caption);
        else if (auto *label = qobject_cast<QLabel *>(w))
            QCOMPARE(label->text(), caption);
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            QCOMPARE(edit->text(), caption);
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            QCOMPARE(group->title(), caption);
    }

    void pagesAndButtons()
    {
        QTabWidget *tabs = Form2->PageControl1;
        QCOMPARE(tabs->count(), 4);
        const QStringList titles = {QStringLiteral("SYMBOL"), QStringLiteral("ANSI"),
                                    QStringLiteral("SHIFTJIS(1)"), QStringLiteral("SHIFTJIS(2)")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
            QCOMPARE(tabs->tabText(i), titles[i]);
        }
        QCOMPARE(tabs->currentWidget(), Form2->TabSheet1);
        QVERIFY(Form2->Button2->isDefault());
        QVERIFY(!Form2->Button1->isDefault());
        QVERIFY(Form2->Button1->autoDefault());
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

    void tabOrder()
    {
        const QStringList expected = {
            "Button1",       "PageControl1",  "RadioButton7",  "RadioButton8", "ComboBox1",
            "Edit1",         "RadioButton9",  "RadioButton10", "ComboBox2",    "Edit2",
            "RadioButton11", "RadioButton12", "ComboBox3",     "Edit3",        "RadioButton1",
            "RadioButton2",  "RadioButton3",  "RadioButton4",  "RadioButton5", "RadioButton6",
            "CheckBox2",     "Button2"};
        QStringList chain;
        QWidget *w = Form2->Button1;
        do {
            if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
                chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w != Form2->Button1);
        QCOMPARE(chain, expected);
    }

    void centredOnTheScreen()
    {
        QVERIFY(open(Form2));
        const QPoint centre = Form2->screen()->availableGeometry().center();
        QVERIFY(qAbs(Form2->frameGeometry().center().x() - centre.x()) <= 2);
        QVERIFY(qAbs(Form2->frameGeometry().center().y() - centre.y()) <= 2);
        Form2->reject();
    }

    // --- start-up -----------------------------------------------------------------------

    void slotsAndDefaultsAtStartUp()
    {
        QCOMPARE(Form2->RadioCount, 12);
        QCOMPARE(Form2->CheckCount, 1);
        QCOMPARE(Form2->ComboCount, 3);
        QCOMPARE(Form2->EditCount, 3);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(Form2->RadioSlots[i]->objectName(),
                     QStringLiteral("RadioButton%1").arg(i + 1));
            QCOMPARE(Form2->SavedRadio[i], defaultRadios[i]);
            QCOMPARE(Form2->RadioSlots[i]->isChecked(), defaultRadios[i]);
        }
        QCOMPARE(Form2->CheckSlots[0], Form2->CheckBox2);
        QCOMPARE(Form2->SavedCheck[0], false);
        QVERIFY(!Form2->CheckBox2->isChecked());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Form2->ComboSlots[i]->objectName(), QStringLiteral("ComboBox%1").arg(i + 1));
            QCOMPARE(Form2->EditSlots[i]->objectName(), QStringLiteral("Edit%1").arg(i + 1));
            QCOMPARE(Form2->SavedEdit[i], 12);
            verifyHeadingGroupStandard(i);
        }
        // The font lists wait for the dialog's first showing; their first name is then
        // the committed choice.
        Form2->fillFontLists();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Form2->SavedCombo[i], 0);
        for (int i = 12; i < 16; ++i)
            QCOMPARE(Form2->RadioSlots[i], nullptr);
        QCOMPARE(Form2->CheckSlots[1], nullptr);
        QCOMPARE(Form2->ComboSlots[3], nullptr);
        QCOMPARE(Form2->EditSlots[3], nullptr);
    }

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
            installFabricatedFonts(someFonts());
        const int builds = FontIndex::instance().buildCount();
        Form2 = new TForm2;
        QCOMPARE(FontIndex::instance().buildCount(), builds);
        for (QComboBox *combo : {Form2->ComboBox1, Form2->ComboBox2, Form2->ComboBox3})
            QCOMPARE(combo->count(), 0);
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

    // What the font list and the run read goes through the dialog's named accessors; each
    // must answer from its own control.
    void accessorsReadTheirControls()
    {
        for (int c = 0; c < 3; ++c) {
            const HeadingGroup group = headingGroup(c);
            const TForm2::HeadingControls heading = Form2->headingControls(c);
            QCOMPARE(heading.specified, group.specified);
            QCOMPARE(heading.face, group.fonts);
            QCOMPARE(heading.size, group.size);
        }
        struct Filter
        {
            QRadioButton *radio;
            bool both;
            bool oneWay; // horizontal or fixed
        };
        const Filter directions[] = {{Form2->RadioButton1, false, true},
                                     {Form2->RadioButton2, false, false},
                                     {Form2->RadioButton3, true, false}};
        for (const Filter &f : directions) {
            f.radio->setChecked(true);
            QCOMPARE(Form2->directionBoth(), f.both);
            QCOMPARE(Form2->directionHorizontal(), f.oneWay);
        }
        const Filter pitches[] = {{Form2->RadioButton4, false, true},
                                  {Form2->RadioButton5, false, false},
                                  {Form2->RadioButton6, true, false}};
        for (const Filter &f : pitches) {
            f.radio->setChecked(true);
            QCOMPARE(Form2->pitchBoth(), f.both);
            QCOMPARE(Form2->pitchFixed(), f.oneWay);
        }
        for (bool ahead : {true, false}) {
            Form2->CheckBox2->setChecked(ahead);
            QCOMPARE(Form2->ansiAhead(), ahead);
        }
    }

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

    void clickOnTheCheckedRadioRunsNothing()
    {
        QVERIFY(open(Form2));
        // Mark the label so that a handler run would show.
        Form2->Label2->setEnabled(false);
        click(Form2->RadioButton7);
        QVERIFY(Form2->RadioButton7->isChecked());
        QVERIFY(!Form2->Label2->isEnabled());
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

        QVERIFY(open(Form2));
        QCOMPARE(QApplication::focusWidget(), Form2->Button1);
        // Change every kind of control: a specified SYMBOL font, an ANSI font with its
        // default size, a SHIFTJIS size, both filters and the ANSI-ahead option.
        click(Form2->RadioButton8);
        Form2->ComboBox1->setFocus();
        QTest::keyClick(Form2->ComboBox1, Qt::Key_End);
        retype(Form2->Edit1, QStringLiteral("60"));
        showPage(Form2->TabSheet2);
        click(Form2->RadioButton10);
        Form2->ComboBox2->setFocus();
        QTest::keyClick(Form2->ComboBox2, Qt::Key_Down);
        showPage(Form2->TabSheet3);
        click(Form2->RadioButton12);
        retype(Form2->Edit3, QStringLiteral("20"));
        showPage(Form2->TabSheet4);
        click(Form2->RadioButton2);
        click(Form2->RadioButton4);
        click(Form2->CheckBox2);
        const int last = Form2->ComboBox1->count() - 1;
        QVERIFY(last > 1);
        QCOMPARE(Form2->ComboBox1->currentIndex(), last);
        QCOMPARE(Form2->ComboBox2->currentIndex(), 1);

        close(Form2, closer, Form2->Button2, Form2->Button1);

        QVERIFY(!Form2->isVisible());
        QCOMPARE(Form2->PageControl1->currentWidget(), Form2->TabSheet1);
        QCOMPARE(Form2->focusWidget(), Form2->Button1);
        const bool changedRadios[12] = {false, true, false, true, false, false,
                                        false, true, false, true, false, true};
        for (int i = 0; i < 12; ++i) {
            const bool expected = commits ? changedRadios[i] : defaultRadios[i];
            QCOMPARE(Form2->RadioSlots[i]->isChecked(), expected);
            QCOMPARE(Form2->SavedRadio[i], expected);
        }
        QCOMPARE(Form2->CheckBox2->isChecked(), commits);
        QCOMPARE(Form2->SavedCheck[0], commits);
        const int combos[3] = {commits ? last : 0, commits ? 1 : 0, 0};
        const int sizes[3] = {commits ? 60 : 12, 12, commits ? 20 : 12};
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(Form2->ComboSlots[c]->currentIndex(), combos[c]);
            QCOMPARE(Form2->SavedCombo[c], combos[c]);
            QCOMPARE(Form2->EditSlots[c]->text(), QString::number(sizes[c]));
            QCOMPARE(Form2->SavedEdit[c], sizes[c]);
            if (commits)
                verifyHeadingGroupSpecified(c);
            else
                verifyHeadingGroupStandard(c);
        }

        // The next opening: page SYMBOL, the focus on Cancel, the committed values.
        QVERIFY(open(Form2));
        QCOMPARE(Form2->PageControl1->currentWidget(), Form2->TabSheet1);
        QCOMPARE(QApplication::focusWidget(), Form2->Button1);
        QCOMPARE(Form2->RadioButton8->isChecked(), commits);

        // A committed choice survives a cancelled change back.
        if (commits) {
            click(Form2->RadioButton7);
            showPage(Form2->TabSheet4);
            click(Form2->RadioButton3);
            pressKey(Qt::Key_Escape);
            QVERIFY(!Form2->isVisible());
            verifyHeadingGroupSpecified(0);
            QVERIFY(Form2->RadioButton2->isChecked());
            QVERIFY(!Form2->RadioButton3->isChecked());
        } else {
            Form2->reject();
        }
    }

    void closeFromTheModalLoop_data() { everyCloseRevertsOrCommitsAndResets_data(); }
    void closeFromTheModalLoop()
    {
        QFETCH(Closer, closer);
        QFETCH(bool, commits);
        bool ran = false;
        QTimer::singleShot(0, Form2, [&] {
            ran = QTest::qWaitForWindowActive(Form2);
            showPage(Form2->TabSheet4);
            Form2->RadioButton3->setChecked(true);
            close(Form2, closer, Form2->Button2, Form2->Button1);
        });
        const int result = Form2->exec();
        QVERIFY(ran);
        QCOMPARE(result, int(commits ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(Form2->RadioButton3->isChecked(), commits);
        QCOMPARE(Form2->SavedRadio[2], commits);
        QCOMPARE(Form2->PageControl1->currentWidget(), Form2->TabSheet1);
        QCOMPARE(Form2->focusWidget(), Form2->Button1);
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
        rows("RadioButton7", "TabSheet1", 500, true);
        rows("RadioButton8", "TabSheet1", 500, true);
        rows("Label2", "TabSheet1", 500, false);
        rows("ComboBox1", "TabSheet1", 500, true);
        rows("Edit2", "TabSheet2", 500, true);
        rows("GroupBox6", "TabSheet3", 500, false);
        rows("ComboBox3", "TabSheet3", 500, true);
        rows("RadioButton3", "TabSheet4", 510, true);
        rows("RadioButton2", "TabSheet4", 510, true);
        rows("GroupBox3", "TabSheet4", 510, false);
        rows("RadioButton6", "TabSheet4", 520, true);
        rows("RadioButton5", "TabSheet4", 520, true);
        rows("CheckBox2", "TabSheet4", 530, true);
        rows("TabSheet4", "TabSheet4", 0, false);
        rows("tabBar", "TabSheet1", 0, true);
        rows("Button1", "TabSheet1", 0, true);
        rows("Button2", "TabSheet1", 0, true);
    }
    void helpAsksForThePopUpTopic()
    {
        QFETCH(QString, control);
        QFETCH(QString, page);
        QFETCH(bool, byF1);
        QFETCH(int, context);
        QVERIFY(open(Form2));
        showPage(widget(page));
        // The font lists and size edits take the focus only while "指定" is chosen.
        for (int c = 0; c < 3; ++c) {
            if (headingGroup(c).page == widget(page))
                click(headingGroup(c).specified);
        }
        QWidget *target = control == QLatin1String("tabBar")
                              ? static_cast<QWidget *>(Form2->PageControl1->tabBar())
                              : widget(control);
        checkPopUpHelp(Form2, target, byF1, context);
        Form2->reject();
    }

    // --- keys ---------------------------------------------------------------------------

    void enterAndEscape_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("commits");
        QTest::newRow("Enter on Cancel") << "Button1" << int(Qt::Key_Return) << false;
        QTest::newRow("Enter on OK") << "Button2" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on a radio") << "RadioButton8" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on a font list") << "ComboBox1" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on a size edit") << "Edit1" << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter on a size edit") << "Edit1" << int(Qt::Key_Enter) << true;
        QTest::newRow("Enter on the tabs") << "PageControl1" << int(Qt::Key_Return) << true;
        QTest::newRow("Esc on OK") << "Button2" << int(Qt::Key_Escape) << false;
        QTest::newRow("Esc on a size edit") << "Edit1" << int(Qt::Key_Escape) << false;
        QTest::newRow("Esc on a font list") << "ComboBox1" << int(Qt::Key_Escape) << false;
    }
    void enterAndEscape()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, commits);
        QVERIFY(open(Form2));
        click(Form2->RadioButton8);
        widget(focus)->setFocus();
        QVERIFY(widget(focus)->hasFocus() || widget(focus)->focusProxy());
        pressKey(key);
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Form2->RadioButton8->isChecked(), commits);
        QCOMPARE(Form2->SavedRadio[7], commits);
    }

    void enterAtOnceCancels()
    {
        // A change made by code leaves the focus where the opening put it.
        QVERIFY(open(Form2));
        Form2->RadioButton8->setChecked(true);
        pressKey(Qt::Key_Return);
        QVERIFY(!Form2->isVisible());
        verifyHeadingGroupStandard(0);
        // And so does every later opening.
        QVERIFY(open(Form2));
        Form2->RadioButton8->setChecked(true);
        pressKey(Qt::Key_Enter);
        QVERIFY(!Form2->isVisible());
        verifyHeadingGroupStandard(0);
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
