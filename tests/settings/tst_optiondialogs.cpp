// What the two option dialogs share, one table over both: the frame and the layout of
// their controls, the tab order, centring, help pop-ups, the keys, what the first opening
// shows and what every way of closing commits or puts back.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "DialogDriver.h"
#include "platform/core/Application.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"

using namespace DialogDriver;

namespace {

enum class Which { Environment, SampleText };

const QString latinText =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
const QString japaneseText =
    QStringLiteral("美しいかなと漢字が作り出すさまざまなイメージが紙面を彩る。");

} // namespace

Q_DECLARE_METATYPE(DialogDriver::Closer)
Q_DECLARE_METATYPE(Which)

namespace {

QDialog *dialogOf(Which which)
{
    return which == Which::Environment ? static_cast<QDialog *>(Form2) : Form3;
}

QAbstractButton *okOf(Which which)
{
    return which == Which::Environment ? Form2->Button2 : Form3->Button1;
}

QAbstractButton *cancelOf(Which which)
{
    return which == Which::Environment ? Form2->Button1 : Form3->Button2;
}

QTabWidget *pagesOf(Which which)
{
    return which == Which::Environment ? Form2->PageControl1 : Form3->PageControl1;
}

QWidget *widget(Which which, const QString &name)
{
    QWidget *w = dialogOf(which)->findChild<QWidget *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

template <typename T> T *control(Which which, const QString &name)
{
    T *w = qobject_cast<T *>(widget(which, name));
    if (!w)
        qFatal("control %s is not of the kind asked for", qPrintable(name));
    return w;
}

void showPage(Which which, const QString &page)
{
    pagesOf(which)->setCurrentWidget(widget(which, page));
}

void closeDialog(Which which, Closer closer)
{
    DialogDriver::close(dialogOf(which), closer, okOf(which), cancelOf(which));
}

const char *nameOf(Which which)
{
    return which == Which::Environment ? "環境" : "文字列設定";
}

// The heading-font pages of the environment dialog and the pages of the sample text
// dialog: the standard and the other radio, the controls the other one enables, the one
// the standard one enables.
struct Choice
{
    const char *page;
    const char *standard;
    const char *other;
    QStringList enabledByOther;
    const char *enabledByStandard;
};

const QList<Choice> &choicesOf(Which which)
{
    static const QList<Choice> environment = {
        {"TabSheet1", "RadioButton7", "RadioButton8", {"ComboBox1", "Edit1", "Label1"}, "Label2"},
        {"TabSheet2", "RadioButton9", "RadioButton10", {"ComboBox2", "Edit2", "Label4"}, "Label5"},
        {"TabSheet3",
         "RadioButton11",
         "RadioButton12",
         {"ComboBox3", "Edit3", "Label7"},
         "Label8"}};
    static const QList<Choice> sampleText = {
        {"TabSheet1", "RadioButton1", "RadioButton2", {"Edit1"}, "Edit4"},
        {"TabSheet2", "RadioButton3", "RadioButton4", {"Edit2"}, "Edit5"},
        {"TabSheet3", "RadioButton5", "RadioButton6", {"Edit3"}, "Edit6"}};
    return which == Which::Environment ? environment : sampleText;
}

// What the settings' controls show: every radio, check box, list selection and edit text,
// and which of them can be used. The same before and after a close means the close put
// every setting back.
QStringList settingsShown(Which which)
{
    QStringList shown;
    QDialog *dialog = dialogOf(which);
    for (const QRadioButton *radio : dialog->findChildren<QRadioButton *>())
        shown << QStringLiteral("%1 %2%3").arg(radio->objectName(),
                                               radio->isChecked() ? "checked" : "unchecked",
                                               radio->isEnabled() ? "" : " disabled");
    for (const QCheckBox *box : dialog->findChildren<QCheckBox *>())
        shown << QStringLiteral("%1 %2").arg(box->objectName(),
                                             box->isChecked() ? "checked" : "unchecked");
    for (const QComboBox *list : dialog->findChildren<QComboBox *>())
        shown << QStringLiteral("%1 item %2%3")
                     .arg(list->objectName())
                     .arg(list->currentIndex())
                     .arg(list->isEnabled() ? "" : " disabled");
    for (const QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        shown << QStringLiteral("%1 \"%2\"%3")
                     .arg(edit->objectName(), edit->text(), edit->isEnabled() ? "" : " disabled");
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        shown << QStringLiteral("%1%2").arg(label->objectName(),
                                            label->isEnabled() ? "" : " disabled");
    shown.sort();
    return shown;
}

// What a fresh start shows, before any dialog has been opened.
QStringList defaultsShown(Which which)
{
    QStringList shown;
    auto radio = [&](const char *name, bool checked) {
        shown << QStringLiteral("%1 %2").arg(QLatin1String(name),
                                             checked ? "checked" : "unchecked");
    };
    if (which == Which::Environment) {
        for (int i = 1; i <= 12; ++i)
            radio(qPrintable(QStringLiteral("RadioButton%1").arg(i)),
                  i == 1 || i == 6 || i == 7 || i == 9 || i == 11);
        shown << QStringLiteral("CheckBox2 unchecked");
        for (int c = 1; c <= 3; ++c) {
            shown << QStringLiteral("ComboBox%1 item 0 disabled").arg(c)
                  << QStringLiteral("Edit%1 \"12\" disabled").arg(c);
        }
        // The "pt" labels are greyed, the standard font's name is not.
        for (const char *label : {"Label1 disabled", "Label2", "Label4 disabled", "Label5",
                                  "Label7 disabled", "Label8"})
            shown << QLatin1String(label);
    } else {
        for (int i = 1; i <= 6; ++i)
            radio(qPrintable(QStringLiteral("RadioButton%1").arg(i)), i % 2 == 1);
        for (int c = 1; c <= 3; ++c)
            shown << QStringLiteral("Edit%1 \"\" disabled").arg(c);
        shown << QStringLiteral("Edit4 \"%1\"").arg(latinText)
              << QStringLiteral("Edit5 \"%1\"").arg(latinText)
              << QStringLiteral("Edit6 \"%1\"").arg(japaneseText);
    }
    shown.sort();
    return shown;
}

// One setting changed as the user changes it, every other control left as it was (a
// list's selection, a size and a custom text are changed with "指定" chosen, then
// "Orbelain標準" again; "指定" on a sample page comes with a text).
struct Setting
{
    Which which;
    QByteArray name;
    std::function<void()> change;
};

const std::vector<Setting> &settings()
{
    using W = Which;
    static const std::vector<Setting> all = [] {
        std::vector<Setting> list;
        const char *classes[] = {"SYMBOL", "ANSI", "SHIFTJIS"};
        for (int c = 0; c < 3; ++c) {
            const Choice &heading = choicesOf(W::Environment)[c];
            const QString page = QLatin1String(heading.page);
            const QString standard = QLatin1String(heading.standard);
            const QString other = QLatin1String(heading.other);
            const QString fonts = heading.enabledByOther[0];
            const QString size = heading.enabledByOther[1];
            const QByteArray headingName = QByteArray(classes[c]) + " heading ";
            const QByteArray sampleName = QByteArray(classes[c]) + " sample ";
            list.push_back({W::Environment, headingName + "指定", [=] {
                                showPage(W::Environment, page);
                                click(control<QRadioButton>(W::Environment, other));
                            }});
            list.push_back({W::Environment, headingName + "font", [=] {
                                showPage(W::Environment, page);
                                click(control<QRadioButton>(W::Environment, other));
                                auto *list = control<QComboBox>(W::Environment, fonts);
                                list->setFocus();
                                QTest::keyClick(list, Qt::Key_End);
                                click(control<QRadioButton>(W::Environment, standard));
                            }});
            list.push_back({W::Environment, headingName + "size", [=] {
                                showPage(W::Environment, page);
                                click(control<QRadioButton>(W::Environment, other));
                                retype(control<QLineEdit>(W::Environment, size),
                                       QStringLiteral("30"));
                                click(control<QRadioButton>(W::Environment, standard));
                            }});
            const Choice &sample = choicesOf(W::SampleText)[c];
            const QString samplePage = QLatin1String(sample.page);
            const QString sampleStandard = QLatin1String(sample.standard);
            const QString custom = QLatin1String(sample.other);
            const QString text = sample.enabledByOther[0];
            // A blank custom text would fall back at OK.
            list.push_back({W::SampleText, sampleName + "指定", [=] {
                                showPage(W::SampleText, samplePage);
                                click(control<QRadioButton>(W::SampleText, custom));
                                typeText(control<QLineEdit>(W::SampleText, text),
                                         QStringLiteral("abc"));
                            }});
            list.push_back({W::SampleText, sampleName + "text", [=] {
                                showPage(W::SampleText, samplePage);
                                click(control<QRadioButton>(W::SampleText, custom));
                                typeText(control<QLineEdit>(W::SampleText, text),
                                         QStringLiteral("abc"));
                                click(control<QRadioButton>(W::SampleText, sampleStandard));
                            }});
        }
        auto filter = [&](const char *name, const char *radio) {
            list.push_back({W::Environment, name, [radio] {
                                showPage(W::Environment, QStringLiteral("TabSheet4"));
                                click(
                                    control<QAbstractButton>(W::Environment, QLatin1String(radio)));
                            }});
        };
        filter("direction 縦", "RadioButton2");
        filter("direction 両方", "RadioButton3");
        filter("pitch 固定幅", "RadioButton4");
        filter("pitch ﾌﾟﾛﾎﾟｰｼｮﾅﾙ", "RadioButton5");
        filter("ANSI ahead", "CheckBox2");
        return list;
    }();
    return all;
}

// A change the user makes on the first page, and what it left, in the controls and in
// the committed settings.
void makeChange(Which which)
{
    if (which == Which::Environment) {
        click(Form2->RadioButton8);
    } else {
        click(Form3->RadioButton2);
        typeText(Form3->Edit1, QStringLiteral("text"));
    }
}

void verifyChange(Which which, bool kept)
{
    if (which == Which::Environment) {
        QCOMPARE(Form2->RadioButton8->isChecked(), kept);
        QCOMPARE(Form2->SavedRadio[7], kept);
    } else {
        QCOMPARE(Form3->RadioButton2->isChecked(), kept);
        QCOMPARE(Form3->SavedText[0], kept ? QStringLiteral("text") : QString());
    }
}

// --- every kind of control changed, then closed ------------------------------------------

const bool defaultRadios2[12] = {true, false, false, false, false, true,
                                 true, false, true,  false, true,  false};

void verifyHeadingGroup(int category, bool specified)
{
    const Choice &g = choicesOf(Which::Environment)[category];
    QCOMPARE(control<QRadioButton>(Which::Environment, g.standard)->isChecked(), !specified);
    QCOMPARE(control<QRadioButton>(Which::Environment, g.other)->isChecked(), specified);
    for (const QString &name : g.enabledByOther)
        QCOMPARE(widget(Which::Environment, name)->isEnabled(), specified);
    QCOMPARE(widget(Which::Environment, g.enabledByStandard)->isEnabled(), !specified);
}

void verifySamplePage(int category, bool custom)
{
    const Choice &p = choicesOf(Which::SampleText)[category];
    QCOMPARE(control<QRadioButton>(Which::SampleText, p.standard)->isChecked(), !custom);
    QCOMPARE(control<QRadioButton>(Which::SampleText, p.other)->isChecked(), custom);
    QCOMPARE(widget(Which::SampleText, p.enabledByOther[0])->isEnabled(), custom);
    QCOMPARE(widget(Which::SampleText, p.enabledByStandard)->isEnabled(), !custom);
}

// A specified SYMBOL font, an ANSI font with its default size, a SHIFTJIS size, both
// filters and the ANSI-ahead option; a custom text on each page, the ANSI one blank.
void changeEverything(Which which)
{
    if (which == Which::Environment) {
        click(Form2->RadioButton8);
        Form2->ComboBox1->setFocus();
        QTest::keyClick(Form2->ComboBox1, Qt::Key_End);
        retype(Form2->Edit1, QStringLiteral("60"));
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet2);
        click(Form2->RadioButton10);
        Form2->ComboBox2->setFocus();
        QTest::keyClick(Form2->ComboBox2, Qt::Key_Down);
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet3);
        click(Form2->RadioButton12);
        retype(Form2->Edit3, QStringLiteral("20"));
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet4);
        click(Form2->RadioButton2);
        click(Form2->RadioButton4);
        click(Form2->CheckBox2);
        const int last = Form2->ComboBox1->count() - 1;
        QVERIFY(last > 1);
        QCOMPARE(Form2->ComboBox1->currentIndex(), last);
        QCOMPARE(Form2->ComboBox2->currentIndex(), 1);
    } else {
        click(Form3->RadioButton2);
        typeText(Form3->Edit1, QStringLiteral("sym"));
        Form3->PageControl1->setCurrentWidget(Form3->TabSheet2);
        click(Form3->RadioButton4);
        typeText(Form3->Edit2, QStringLiteral("  ")); // blank: falls back at OK
        Form3->PageControl1->setCurrentWidget(Form3->TabSheet3);
        click(Form3->RadioButton6);
        typeText(Form3->Edit3, QStringLiteral("日本語"));
    }
}

void verifyEverything(Which which, bool commits)
{
    if (which == Which::Environment) {
        const bool changedRadios[12] = {false, true, false, true, false, false,
                                        false, true, false, true, false, true};
        for (int i = 0; i < 12; ++i) {
            const bool expected = commits ? changedRadios[i] : defaultRadios2[i];
            QCOMPARE(Form2->RadioSlots[i]->isChecked(), expected);
            QCOMPARE(Form2->SavedRadio[i], expected);
        }
        QCOMPARE(Form2->CheckBox2->isChecked(), commits);
        QCOMPARE(Form2->SavedCheck[0], commits);
        const int last = Form2->ComboBox1->count() - 1;
        const int combos[3] = {commits ? last : 0, commits ? 1 : 0, 0};
        const int sizes[3] = {commits ? 60 : 12, 12, commits ? 20 : 12};
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(Form2->ComboSlots[c]->currentIndex(), combos[c]);
            QCOMPARE(Form2->SavedCombo[c], combos[c]);
            QCOMPARE(Form2->EditSlots[c]->text(), QString::number(sizes[c]));
            QCOMPARE(Form2->SavedEdit[c], sizes[c]);
            verifyHeadingGroup(c, commits);
        }
    } else {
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
            verifySamplePage(c, commits && c != 1);
        }
    }
}

// At the next opening, a committed choice survives a change back that is cancelled.
void verifyCancelledChangeBack(Which which)
{
    if (which == Which::Environment) {
        click(Form2->RadioButton7);
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet4);
        click(Form2->RadioButton3);
        pressKey(Qt::Key_Escape);
        QVERIFY(!Form2->isVisible());
        verifyHeadingGroup(0, true);
        QVERIFY(Form2->RadioButton2->isChecked());
        QVERIFY(!Form2->RadioButton3->isChecked());
    } else {
        // The committed custom text and its enabled edit come back.
        click(Form3->RadioButton1);
        retype(Form3->Edit1, QString());
        Form3->PageControl1->setCurrentWidget(Form3->TabSheet3);
        click(Form3->RadioButton5);
        pressKey(Qt::Key_Escape);
        QVERIFY(!Form3->isVisible());
        verifySamplePage(0, true);
        verifySamplePage(2, true);
        QCOMPARE(Form3->Edit1->text(), QStringLiteral("sym"));
    }
}

void addDialogRows()
{
    QTest::addColumn<Which>("which");
    QTest::newRow("環境") << Which::Environment;
    QTest::newRow("文字列設定") << Which::SampleText;
}

} // namespace

class TestOptionDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        installFabricatedFonts(dialogFonts());
        Form2 = new TForm2;
        Form3 = new TForm3;
    }
    void cleanup()
    {
        delete Form3;
        Form3 = nullptr;
        delete Form2;
        Form2 = nullptr;
        removeFabricatedFonts();
    }

    // --- layout -------------------------------------------------------------------------

    void window_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("環境") << Which::Environment << QStringLiteral("環境") << QSize(311, 220);
        QTest::newRow("文字列設定")
            << Which::SampleText << QStringLiteral("文字列設定") << QSize(467, 213);
    }
    void window()
    {
        QFETCH(Which, which);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QDialog *dialog = dialogOf(which);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->size(), size);
        QCOMPARE(dialog->minimumSize(), size);
        QCOMPARE(dialog->maximumSize(), size);
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags & Qt::WindowContextHelpButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Designed in this face; drawn with the installed face that stands in for it.
        const QString design = QStringLiteral("ＭＳ Ｐゴシック");
        QCOMPARE(dialog->font().families(),
                 QStringList{QFont::substitutes(design).value(0, design)});
        QCOMPARE(dialog->font().pointSize(), 9);
        QVERIFY(!dialog->isVisible());
        for (const QWidget *w : dialog->findChildren<QWidget *>()) {
            QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
            QVERIFY2(w->statusTip().isEmpty(), qPrintable(w->objectName()));
            if (which == Which::Environment)
                QCOMPARE(w->font().families(), dialog->font().families());
        }
    }

    void controls_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("helpContext");

        Which which = Which::Environment;
        auto row = [&which](const QString &name, const QString &parent, QRect r,
                            const QString &caption, bool enabled = true, int help = 0) {
            QTest::addRow("%s %s", nameOf(which), qPrintable(name))
                << which << name << parent << r << caption << enabled << help;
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

        which = Which::SampleText;
        row("Button1", "TForm3", {296, 180, 75, 25}, "&OK");
        row("Button2", "TForm3", {376, 180, 75, 25}, "&Cancel");
        row("PageControl1", "TForm3", {1, 6, 464, 163}, "", true, 540);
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
        QFETCH(Which, which);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(int, helpContext);

        QWidget *w = widget(which, name);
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

    void pagesAndDefaultButton_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("環境") << Which::Environment
                              << QStringList{"SYMBOL", "ANSI", "SHIFTJIS(1)", "SHIFTJIS(2)"};
        QTest::newRow("文字列設定")
            << Which::SampleText << QStringList{"SYMBOL", "ANSI", "SHIFTJIS"};
    }
    void pagesAndDefaultButton()
    {
        QFETCH(Which, which);
        QFETCH(QStringList, titles);
        QTabWidget *tabs = pagesOf(which);
        QCOMPARE(tabs->count(), titles.size());
        for (int i = 0; i < titles.size(); ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
            QCOMPARE(tabs->tabText(i), titles[i]);
        }
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(qobject_cast<QPushButton *>(okOf(which))->isDefault());
        QVERIFY(!qobject_cast<QPushButton *>(cancelOf(which))->isDefault());
        QVERIFY(qobject_cast<QPushButton *>(cancelOf(which))->autoDefault());
    }

    void tabOrder_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QStringList>("expected"); // from Cancel on
        QTest::newRow("環境") << Which::Environment
                              << QStringList{"Button1",      "PageControl1",  "RadioButton7",
                                             "RadioButton8", "ComboBox1",     "Edit1",
                                             "RadioButton9", "RadioButton10", "ComboBox2",
                                             "Edit2",        "RadioButton11", "RadioButton12",
                                             "ComboBox3",    "Edit3",         "RadioButton1",
                                             "RadioButton2", "RadioButton3",  "RadioButton4",
                                             "RadioButton5", "RadioButton6",  "CheckBox2",
                                             "Button2"};
        QTest::newRow("文字列設定")
            << Which::SampleText
            << QStringList{"Button2",      "PageControl1", "RadioButton1", "RadioButton2",
                           "Edit1",        "RadioButton3", "RadioButton4", "Edit2",
                           "RadioButton5", "RadioButton6", "Edit3",        "Button1"};
    }
    void tabOrder()
    {
        QFETCH(Which, which);
        QFETCH(QStringList, expected);
        QStringList chain;
        QWidget *start = cancelOf(which);
        QWidget *w = start;
        do {
            if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
                chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w != start);
        QCOMPARE(chain, expected);
    }

    void centredOnTheScreen_data() { addDialogRows(); }
    void centredOnTheScreen()
    {
        QFETCH(Which, which);
        QDialog *dialog = dialogOf(which);
        QVERIFY(open(dialog));
        const QPoint centre = dialog->screen()->availableGeometry().center();
        QVERIFY(qAbs(dialog->frameGeometry().center().x() - centre.x()) <= 2);
        QVERIFY(qAbs(dialog->frameGeometry().center().y() - centre.y()) <= 2);
        dialog->reject();
    }

    // --- what a fresh start shows, and what every close puts back -----------------------

    // The first opening shows the defaults. Each setting, changed alone, is put back by
    // Cancel and kept by OK, so every control that holds one is committed and reverted.
    void eachSettingIsKeptByOkAndPutBackOtherwise_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<Closer>("closer");
        for (size_t i = 0; i < settings().size(); ++i) {
            const Setting &s = settings()[i];
            QTest::addRow("%s %s, OK", nameOf(s.which), s.name.constData())
                << int(i) << Closer::OkButton;
            QTest::addRow("%s %s, Cancel", nameOf(s.which), s.name.constData())
                << int(i) << Closer::CancelButton;
        }
    }
    void eachSettingIsKeptByOkAndPutBackOtherwise()
    {
        QFETCH(int, setting);
        QFETCH(Closer, closer);
        const Setting &s = settings()[size_t(setting)];
        QDialog *dialog = dialogOf(s.which);

        QVERIFY(open(dialog));
        const QStringList defaults = settingsShown(s.which);
        QCOMPARE(defaults, defaultsShown(s.which));
        s.change();
        const QStringList changed = settingsShown(s.which);
        QVERIFY(changed != defaults);
        closeDialog(s.which, closer);
        QVERIFY(!dialog->isVisible());

        const QStringList expected = closer == Closer::OkButton ? changed : defaults;
        QCOMPARE(settingsShown(s.which), expected);
        QVERIFY(open(dialog));
        QCOMPARE(settingsShown(s.which), expected);
        dialog->reject();
        QCOMPARE(settingsShown(s.which), expected);
    }

    void everyCloseRevertsOrCommitsAndResets_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<Closer>("closer");
        QTest::addColumn<bool>("commits");
        for (const Which which : {Which::Environment, Which::SampleText}) {
            const char *name = nameOf(which);
            QTest::addRow("%s OK", name) << which << Closer::OkButton << true;
            QTest::addRow("%s Cancel", name) << which << Closer::CancelButton << false;
            QTest::addRow("%s Esc", name) << which << Closer::EscapeKey << false;
            QTest::addRow("%s close box", name) << which << Closer::CloseBox << false;
            QTest::addRow("%s Enter on Cancel", name) << which << Closer::EnterOnCancel << false;
        }
    }
    void everyCloseRevertsOrCommitsAndResets()
    {
        QFETCH(Which, which);
        QFETCH(Closer, closer);
        QFETCH(bool, commits);
        QDialog *dialog = dialogOf(which);

        QVERIFY(open(dialog));
        QCOMPARE(QApplication::focusWidget(), cancelOf(which));
        changeEverything(which);
        if (QTest::currentTestFailed())
            return;

        closeDialog(which, closer);

        QVERIFY(!dialog->isVisible());
        QCOMPARE(pagesOf(which)->currentIndex(), 0);
        QCOMPARE(dialog->focusWidget(), cancelOf(which));
        verifyEverything(which, commits);
        if (QTest::currentTestFailed())
            return;

        // The next opening: the first page, the focus on Cancel, the committed values.
        QVERIFY(open(dialog));
        QCOMPARE(pagesOf(which)->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), cancelOf(which));
        if (commits)
            verifyCancelledChangeBack(which);
        else
            dialog->reject();
    }

    void closeFromTheModalLoop_data() { everyCloseRevertsOrCommitsAndResets_data(); }
    void closeFromTheModalLoop()
    {
        QFETCH(Which, which);
        QFETCH(Closer, closer);
        QFETCH(bool, commits);
        QDialog *dialog = dialogOf(which);
        bool ran = false;
        QTimer::singleShot(0, dialog, [&] {
            ran = QTest::qWaitForWindowActive(dialog);
            if (which == Which::Environment) {
                Form2->PageControl1->setCurrentWidget(Form2->TabSheet4);
                Form2->RadioButton3->setChecked(true);
            } else {
                Form3->PageControl1->setCurrentWidget(Form3->TabSheet3);
                Form3->RadioButton6->setChecked(true);
                Form3->Edit3->setText(QStringLiteral("かな"));
            }
            closeDialog(which, closer);
        });
        const int result = dialog->exec();
        QVERIFY(ran);
        QCOMPARE(result, int(commits ? QDialog::Accepted : QDialog::Rejected));
        if (which == Which::Environment) {
            QCOMPARE(Form2->RadioButton3->isChecked(), commits);
            QCOMPARE(Form2->SavedRadio[2], commits);
        } else {
            QCOMPARE(Form3->RadioButton6->isChecked(), commits);
            QCOMPARE(Form3->SavedText[2], commits ? QStringLiteral("かな") : QString());
        }
        QCOMPARE(pagesOf(which)->currentIndex(), 0);
        QCOMPARE(dialog->focusWidget(), cancelOf(which));
    }

    // Clicking the radio that is already checked runs no handler: a mark left on the
    // control its handler enables stays.
    void clickOnTheCheckedRadioRunsNothing_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("marked");
        QTest::newRow("環境") << Which::Environment << "RadioButton7"
                              << "Label2";
        QTest::newRow("文字列設定") << Which::SampleText << "RadioButton1"
                                    << "Edit4";
    }
    void clickOnTheCheckedRadioRunsNothing()
    {
        QFETCH(Which, which);
        QFETCH(QString, radio);
        QFETCH(QString, marked);
        QVERIFY(open(dialogOf(which)));
        widget(which, marked)->setEnabled(false);
        click(control<QRadioButton>(which, radio));
        QVERIFY(control<QRadioButton>(which, radio)->isChecked());
        QVERIFY(!widget(which, marked)->isEnabled());
        dialogOf(which)->reject();
    }

    // --- help ---------------------------------------------------------------------------

    void helpAsksForThePopUpTopic_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("first"); // a radio to click first, so that it takes focus
        QTest::addColumn<bool>("byF1");
        QTest::addColumn<int>("context");
        Which which = Which::Environment;
        auto rows = [&which](const char *control, const char *page, int context, bool focusable,
                             const char *first) {
            if (focusable)
                QTest::addRow("%s F1 on %s", nameOf(which), control)
                    << which << control << page << first << true << context;
            QTest::addRow("%s what's this on %s", nameOf(which), control)
                << which << control << page << first << false << context;
        };
        // The font lists and size edits take the focus only while "指定" is chosen: it is
        // chosen on every heading page.
        rows("RadioButton7", "TabSheet1", 500, true, "RadioButton8");
        rows("RadioButton8", "TabSheet1", 500, true, "RadioButton8");
        rows("Label2", "TabSheet1", 500, false, "RadioButton8");
        rows("ComboBox1", "TabSheet1", 500, true, "RadioButton8");
        rows("Edit2", "TabSheet2", 500, true, "RadioButton10");
        rows("GroupBox6", "TabSheet3", 500, false, "RadioButton12");
        rows("ComboBox3", "TabSheet3", 500, true, "RadioButton12");
        rows("RadioButton3", "TabSheet4", 510, true, "");
        rows("RadioButton2", "TabSheet4", 510, true, "");
        rows("GroupBox3", "TabSheet4", 510, false, "");
        rows("RadioButton6", "TabSheet4", 520, true, "");
        rows("RadioButton5", "TabSheet4", 520, true, "");
        rows("CheckBox2", "TabSheet4", 530, true, "");
        rows("TabSheet4", "TabSheet4", 0, false, "");
        rows("tabBar", "TabSheet1", 0, true, "RadioButton8");
        rows("Button1", "TabSheet1", 0, true, "RadioButton8");
        rows("Button2", "TabSheet1", 0, true, "RadioButton8");
        which = Which::SampleText;
        // The custom edits take the focus only while "指定" is chosen.
        rows("RadioButton1", "TabSheet1", 540, true, "");
        rows("RadioButton2", "TabSheet1", 540, true, "");
        rows("Edit1", "TabSheet1", 540, true, "RadioButton2");
        rows("Edit5", "TabSheet2", 540, true, "");
        rows("Edit3", "TabSheet3", 540, true, "RadioButton6");
        rows("TabSheet3", "TabSheet3", 540, false, "");
        rows("tabBar", "TabSheet2", 540, true, "");
        rows("Button1", "TabSheet1", 0, true, "");
        rows("Button2", "TabSheet1", 0, true, "");
    }
    void helpAsksForThePopUpTopic()
    {
        QFETCH(Which, which);
        QFETCH(QString, control);
        QFETCH(QString, page);
        QFETCH(QString, first);
        QFETCH(bool, byF1);
        QFETCH(int, context);
        QDialog *dialog = dialogOf(which);
        QVERIFY(open(dialog));
        showPage(which, page);
        if (!first.isEmpty())
            click(::control<QRadioButton>(which, first));
        QWidget *target = control == QLatin1String("tabBar")
                              ? static_cast<QWidget *>(pagesOf(which)->tabBar())
                              : widget(which, control);
        checkPopUpHelp(dialog, target, byF1, context);
        dialog->reject();
    }

    // --- keys ---------------------------------------------------------------------------

    void enterAndEscape_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("commits");
        Which which = Which::Environment;
        auto row = [&which](const char *name, const char *focus, Qt::Key key, bool commits) {
            QTest::addRow("%s %s", nameOf(which), name) << which << focus << int(key) << commits;
        };
        row("Enter on Cancel", "Button1", Qt::Key_Return, false);
        row("Enter on OK", "Button2", Qt::Key_Return, true);
        row("Enter on a radio", "RadioButton8", Qt::Key_Return, true);
        row("Enter on a font list", "ComboBox1", Qt::Key_Return, true);
        row("Enter on a size edit", "Edit1", Qt::Key_Return, true);
        row("keypad Enter on a size edit", "Edit1", Qt::Key_Enter, true);
        row("Enter on the tabs", "PageControl1", Qt::Key_Return, true);
        row("Esc on OK", "Button2", Qt::Key_Escape, false);
        row("Esc on a size edit", "Edit1", Qt::Key_Escape, false);
        row("Esc on a font list", "ComboBox1", Qt::Key_Escape, false);
        which = Which::SampleText;
        row("Enter on Cancel", "Button2", Qt::Key_Return, false);
        row("Enter on OK", "Button1", Qt::Key_Return, true);
        row("Enter on a radio", "RadioButton2", Qt::Key_Return, true);
        row("Enter on a custom edit", "Edit1", Qt::Key_Return, true);
        row("Enter on a standard edit", "Edit4", Qt::Key_Enter, true);
        row("Enter on the tabs", "PageControl1", Qt::Key_Return, true);
        row("Esc on OK", "Button1", Qt::Key_Escape, false);
        row("Esc on a custom edit", "Edit1", Qt::Key_Escape, false);
    }
    void enterAndEscape()
    {
        QFETCH(Which, which);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, commits);
        QVERIFY(open(dialogOf(which)));
        makeChange(which);
        if (which == Which::SampleText)
            Form3->Edit4->setEnabled(true); // so that it can hold the focus for this test
        widget(which, focus)->setFocus();
        QVERIFY(widget(which, focus)->hasFocus() || widget(which, focus)->focusProxy());
        pressKey(key);
        QVERIFY(!dialogOf(which)->isVisible());
        verifyChange(which, commits);
    }

    // A change made by code leaves the focus where the opening put it, on Cancel: Enter
    // at once cancels, at the first opening and at every later one.
    void enterAtOnceCancels_data() { addDialogRows(); }
    void enterAtOnceCancels()
    {
        QFETCH(Which, which);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QVERIFY(open(dialogOf(which)));
            QCOMPARE(QApplication::focusWidget(), cancelOf(which));
            if (which == Which::Environment) {
                Form2->RadioButton8->setChecked(true);
            } else {
                Form3->Edit1->setText(QStringLiteral("x"));
                Form3->PageControl1->setCurrentWidget(Form3->TabSheet2);
                Form3->Button2->setFocus();
            }
            pressKey(key);
            QVERIFY(!dialogOf(which)->isVisible());
            if (which == Which::Environment)
                verifyHeadingGroup(0, false);
            else
                QCOMPARE(Form3->Edit1->text(), QString());
        }
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestOptionDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_optiondialogs.moc"
