// Settings committed in an option dialog shape the next sample book, and what a dialog
// closed any other way leaves behind does not. The dialogs are opened from the main
// window's menu and driven through their controls; the book is built by the Run command
// over fabricated fonts.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "DialogDriver.h"
#include "platform/core/Application.h"
#include "run/RunDriver.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

using DialogDriver::Closer;
using RunDriver::japaneseSample;
using RunDriver::latinSample;
using RunDriver::Line;
using RunDriver::standardHeading;
using RunDriver::Mixed::alpha;
using RunDriver::Mixed::beta;
using RunDriver::Mixed::gothic;
using RunDriver::Mixed::mincho;
using RunDriver::Mixed::symbolic;
Q_DECLARE_METATYPE(DialogDriver::Closer)

namespace {

const QString lineBreak = QStringLiteral("\r\n");

const QString vGothic = QLatin1Char('@') + gothic;
const QString vMincho = QLatin1Char('@') + mincho;

const QMap<QString, int> categoryOf = {{symbolic, 0}, {alpha, 1},  {beta, 1},   {gothic, 2},
                                       {vGothic, 2},  {mincho, 2}, {vMincho, 2}};

// What a run reads from the dialogs, as the book shows it.
struct Book
{
    QSet<QString> families = {symbolic, alpha, beta, gothic, mincho};
    QStringList headingFaces = {standardHeading, standardHeading, standardHeading};
    QList<int> headingSizes = {12, 12, 12};
    QStringList samples = {latinSample, latinSample, japaneseSample};
};

// The book's lines for the families in the list's order: a heading, then the 12 pt
// sample (the main window's default), a sample holding a line break being two lines.
QList<Line> expectedLines(const Book &book, const QStringList &listed)
{
    QList<Line> lines;
    for (const QString &family : listed) {
        const int c = categoryOf.value(family, -1);
        if (c < 0)
            return {};
        lines.append({family, book.headingFaces[c], book.headingSizes[c], 0});
        for (const QString &part : book.samples[c].split(lineBreak))
            lines.append({part, family, 12, 20});
    }
    return lines;
}

void verifyBook(const Book &expected)
{
    const RunDriver::Outcome o = RunDriver::run();
    QVERIFY(o.closed);
    QVERIFY(!o.timedOut);
    const QStringList listed = Form1->ListBox1->itemTexts();
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()), expected.families);
    QCOMPARE(listed.size(), expected.families.size());
    const QList<Line> actual = RunDriver::bookLines();
    const QList<Line> wanted = expectedLines(expected, listed);
    QVERIFY2(actual == wanted,
             qPrintable(QStringLiteral("book:\n%1\nexpected:\n%2")
                            .arg(RunDriver::describe(actual), RunDriver::describe(wanted))));
}

// What the user changes in a dialog before closing it.
enum class Change {
    Headings,         // SYMBOL and SHIFTJIS heading fonts, sizes "7" and "09"
    OddSizes,         // ANSI size "99999" pasted, SHIFTJIS size "+9"
    VerticalFixed,    // SHIFTJIS direction "縦", pitch "固定幅"
    BothProportional, // SHIFTJIS direction "両方", pitch "ﾌﾟﾛﾎﾟｰｼｮﾅﾙ"
    AnsiAhead,        // "出力文字列にANSI設定も有効とする"
    CustomTexts,      // a custom text for every class, with blanks
    BlankCustomText,  // SYMBOL blank, so it falls back; SHIFTJIS custom
    AnsiCustomAhead,  // ANSI custom text, with the ANSI-ahead option committed before
};

} // namespace
Q_DECLARE_METATYPE(Change)
namespace {

bool inEnvironmentDialog(Change change)
{
    return change <= Change::AnsiAhead;
}

// The book when the change is committed.
Book committedBook(Change change)
{
    Book book;
    switch (change) {
    case Change::Headings:
        book.headingFaces = {beta, standardHeading, alpha};
        book.headingSizes = {9, 12, 9};
        break;
    case Change::OddSizes:
        book.headingFaces = {standardHeading, beta, mincho};
        book.headingSizes = {12, 99, 9};
        break;
    case Change::VerticalFixed:
        book.families = {symbolic, alpha, beta, vGothic};
        break;
    case Change::BothProportional:
        book.families = {symbolic, alpha, beta, mincho, vMincho};
        break;
    case Change::AnsiAhead:
        book.samples[2] = latinSample + lineBreak + japaneseSample;
        break;
    case Change::CustomTexts:
        book.samples = {QStringLiteral("sym"), QStringLiteral("  spaced  "),
                        QStringLiteral("\u3000かな\u3000")};
        break;
    case Change::BlankCustomText:
        book.samples[2] = QStringLiteral("漢字");
        break;
    case Change::AnsiCustomAhead:
        book.samples[1] = QStringLiteral("abc");
        book.samples[2] = QStringLiteral("abc") + lineBreak + japaneseSample;
        break;
    }
    return book;
}

// The book when it is not: the defaults, or what was committed before the dialog opened.
Book uncommittedBook(Change change)
{
    Book book;
    if (change == Change::AnsiCustomAhead)
        book.samples[2] = latinSample + lineBreak + japaneseSample;
    return book;
}

void showPage(QTabWidget *pages, QWidget *page)
{
    pages->setCurrentWidget(page);
}

void chooseFont(QComboBox *fonts, const QString &face)
{
    fonts->setFocus();
    fonts->setCurrentIndex(fonts->findText(face));
}

void makeChange(Change change)
{
    using DialogDriver::click;
    using DialogDriver::retype;
    switch (change) {
    case Change::Headings:
        click(Form2->RadioButton8);
        chooseFont(Form2->ComboBox1, beta);
        retype(Form2->Edit1, QStringLiteral("7"));
        showPage(Form2->PageControl1, Form2->TabSheet3);
        click(Form2->RadioButton12);
        chooseFont(Form2->ComboBox3, alpha);
        retype(Form2->Edit3, QStringLiteral("09"));
        break;
    case Change::OddSizes:
        showPage(Form2->PageControl1, Form2->TabSheet2);
        click(Form2->RadioButton10);
        chooseFont(Form2->ComboBox2, beta);
        retype(Form2->Edit2, QString());
        QApplication::clipboard()->setText(QStringLiteral("99999"));
        QTest::keyClick(Form2->Edit2, Qt::Key_V, Qt::ControlModifier);
        showPage(Form2->PageControl1, Form2->TabSheet3);
        click(Form2->RadioButton12);
        chooseFont(Form2->ComboBox3, mincho);
        retype(Form2->Edit3, QStringLiteral("+9"));
        break;
    case Change::VerticalFixed:
        showPage(Form2->PageControl1, Form2->TabSheet4);
        click(Form2->RadioButton2);
        click(Form2->RadioButton4);
        break;
    case Change::BothProportional:
        showPage(Form2->PageControl1, Form2->TabSheet4);
        click(Form2->RadioButton3);
        click(Form2->RadioButton5);
        break;
    case Change::AnsiAhead:
        showPage(Form2->PageControl1, Form2->TabSheet4);
        click(Form2->CheckBox2);
        break;
    case Change::CustomTexts:
        click(Form3->RadioButton2);
        DialogDriver::typeText(Form3->Edit1, QStringLiteral("sym"));
        showPage(Form3->PageControl1, Form3->TabSheet2);
        click(Form3->RadioButton4);
        DialogDriver::typeText(Form3->Edit2, QStringLiteral("  spaced  "));
        showPage(Form3->PageControl1, Form3->TabSheet3);
        click(Form3->RadioButton6);
        DialogDriver::typeText(Form3->Edit3, QStringLiteral("\u3000かな\u3000"));
        break;
    case Change::BlankCustomText:
        click(Form3->RadioButton2);
        DialogDriver::typeText(Form3->Edit1, QStringLiteral("   "));
        showPage(Form3->PageControl1, Form3->TabSheet3);
        click(Form3->RadioButton6);
        DialogDriver::typeText(Form3->Edit3, QStringLiteral("漢字"));
        break;
    case Change::AnsiCustomAhead:
        showPage(Form3->PageControl1, Form3->TabSheet2);
        click(Form3->RadioButton4);
        DialogDriver::typeText(Form3->Edit2, QStringLiteral("abc"));
        break;
    }
}

// Clicks every setting of the dialog back to its default.
void chooseDefaults(bool environment)
{
    using DialogDriver::click;
    if (environment) {
        const std::pair<QWidget *, QRadioButton *> standards[] = {
            {Form2->TabSheet1, Form2->RadioButton7},
            {Form2->TabSheet2, Form2->RadioButton9},
            {Form2->TabSheet3, Form2->RadioButton11}};
        for (const auto &[page, radio] : standards) {
            showPage(Form2->PageControl1, page);
            click(radio);
        }
        showPage(Form2->PageControl1, Form2->TabSheet4);
        click(Form2->RadioButton1);
        click(Form2->RadioButton6);
        if (Form2->CheckBox2->isChecked())
            click(Form2->CheckBox2);
    } else {
        const std::pair<QWidget *, QRadioButton *> standards[] = {
            {Form3->TabSheet1, Form3->RadioButton1},
            {Form3->TabSheet2, Form3->RadioButton3},
            {Form3->TabSheet3, Form3->RadioButton5}};
        for (const auto &[page, radio] : standards) {
            showPage(Form3->PageControl1, page);
            click(radio);
        }
    }
}

// Opens the dialog with its command in the main window's menu and runs `drive` inside
// its modal loop, as the user's clicks and keys would be handled. True when the dialog
// came up and `drive` closed it.
bool throughMenu(bool environment, const std::function<void()> &drive)
{
    QDialog *dialog = environment ? static_cast<QDialog *>(Form2) : Form3;
    return DialogDriver::throughCommand(
        environment ? Form1->OptionMenuEnv : Form1->OptionMenuMessage, dialog, drive);
}

void closeDialog(bool environment, Closer closer)
{
    if (environment)
        DialogDriver::close(Form2, closer, Form2->Button2, Form2->Button1);
    else
        DialogDriver::close(Form3, closer, Form3->Button1, Form3->Button2);
}

} // namespace

class TestSettingsRun : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        installFabricatedFonts(RunDriver::mixedFonts());
        createForms();
        Form1->show();
        // The main window's class boxes act at once; SYMBOL too, so its settings show.
        Form1->CheckBoxSYMBOL->setChecked(true);
    }
    void cleanup()
    {
        destroyForms();
        removeFabricatedFonts();
    }

    void freshStartReadsTheDefaults() { verifyBook(Book()); }

    void committedSettingsShapeTheNextBook_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Closer>("closer");
        QTest::addColumn<bool>("refusedOkFirst"); // a size that does not convert, at OK
        const std::pair<Change, const char *> changes[] = {
            {Change::Headings, "heading fonts"},
            {Change::OddSizes, "pasted and signed sizes"},
            {Change::VerticalFixed, "vertical, fixed pitch"},
            {Change::BothProportional, "both directions, proportional"},
            {Change::AnsiAhead, "ANSI ahead"},
            {Change::CustomTexts, "custom texts"},
            {Change::BlankCustomText, "blank custom text"},
            {Change::AnsiCustomAhead, "custom ANSI text ahead"}};
        for (const auto &[change, name] : changes) {
            QTest::addRow("%s, OK", name) << change << Closer::OkButton << false;
            QTest::addRow("%s, Cancel", name) << change << Closer::CancelButton << false;
        }
        for (Change change : {Change::Headings, Change::CustomTexts}) {
            const char *name = change == Change::Headings ? "heading fonts" : "custom texts";
            QTest::addRow("%s, Esc", name) << change << Closer::EscapeKey << false;
            QTest::addRow("%s, close box", name) << change << Closer::CloseBox << false;
            QTest::addRow("%s, Enter on Cancel", name) << change << Closer::EnterOnCancel << false;
        }
        QTest::newRow("heading fonts, OK refused, then Cancel")
            << Change::Headings << Closer::CancelButton << true;
    }
    void committedSettingsShapeTheNextBook()
    {
        QFETCH(Change, change);
        QFETCH(Closer, closer);
        QFETCH(bool, refusedOkFirst);
        const bool environment = inEnvironmentDialog(change);
        const bool commits = closer == Closer::OkButton;

        if (change == Change::AnsiCustomAhead) {
            QVERIFY(throughMenu(true, [] {
                showPage(Form2->PageControl1, Form2->TabSheet4);
                DialogDriver::click(Form2->CheckBox2);
                DialogDriver::click(Form2->Button2);
            }));
        }

        DialogDriver::MessageBoxes boxes;
        bool refusedOkKeptTheDialog = false;
        QVERIFY(throughMenu(environment, [&] {
            makeChange(change);
            if (refusedOkFirst) {
                showPage(Form2->PageControl1, Form2->TabSheet2);
                DialogDriver::click(Form2->RadioButton10);
                DialogDriver::retype(Form2->Edit2, QStringLiteral("1a"));
                DialogDriver::click(Form2->Button2);
                refusedOkKeptTheDialog = Form2->isVisible();
            }
            closeDialog(environment, closer);
        }));
        if (refusedOkFirst) {
            QVERIFY(refusedOkKeptTheDialog);
            QCOMPARE(boxes.shown.size(), 1);
        } else {
            QVERIFY(boxes.shown.isEmpty());
        }
        const Book first = commits ? committedBook(change) : uncommittedBook(change);
        verifyBook(first);
        if (!commits || QTest::currentTestFailed())
            return;

        // Back to the defaults and cancelled: the committed settings stay in effect.
        QVERIFY(throughMenu(environment, [&] {
            chooseDefaults(environment);
            DialogDriver::pressKey(Qt::Key_Escape);
        }));
        verifyBook(first);
        if (QTest::currentTestFailed())
            return;
        // The same with OK: the next book is the one before the change.
        QVERIFY(throughMenu(environment, [&] {
            chooseDefaults(environment);
            DialogDriver::click(environment ? Form2->Button2 : Form3->Button1);
        }));
        verifyBook(uncommittedBook(change));
    }

    // The SHIFTJIS filters as the run applies them, every direction with every pitch;
    // the other classes pass whatever they say.
    void filtersAdmitTheirFamilies_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("pitch");
        QTest::addColumn<QStringList>("japanese");
        const struct
        {
            const char *name;
            const char *radio;
            QStringList faces; // of each pitch: fixed, proportional
        } directions[] = {{"横", "RadioButton1", {gothic, mincho}},
                          {"縦", "RadioButton2", {vGothic, vMincho}},
                          {"両方", "RadioButton3", {gothic, mincho, vGothic, vMincho}}};
        const struct
        {
            const char *name;
            const char *radio;
            bool fixed;
            bool proportional;
        } pitches[] = {{"固定幅", "RadioButton4", true, false},
                       {"ﾌﾟﾛﾎﾟｰｼｮﾅﾙ", "RadioButton5", false, true},
                       {"両方", "RadioButton6", true, true}};
        for (const auto &d : directions) {
            for (const auto &p : pitches) {
                QStringList japanese;
                for (const QString &face : d.faces) {
                    const bool fixed = face.endsWith(gothic);
                    if (fixed ? p.fixed : p.proportional)
                        japanese << face;
                }
                QTest::addRow("%s, %s", d.name, p.name)
                    << QString::fromLatin1(d.radio) << QString::fromLatin1(p.radio) << japanese;
            }
        }
    }
    void filtersAdmitTheirFamilies()
    {
        QFETCH(QString, direction);
        QFETCH(QString, pitch);
        QFETCH(QStringList, japanese);
        QVERIFY(throughMenu(true, [&] {
            showPage(Form2->PageControl1, Form2->TabSheet4);
            DialogDriver::click(Form2->findChild<QRadioButton *>(direction));
            DialogDriver::click(Form2->findChild<QRadioButton *>(pitch));
            DialogDriver::click(Form2->Button2);
        }));
        Book book;
        book.families = {symbolic, alpha, beta};
        for (const QString &face : japanese)
            book.families.insert(face);
        verifyBook(book);
    }

    // Each family is written with the heading font and the sample text of its own class:
    // a choice on one page of a dialog changes the lines of that class only.
    void eachClassTakesItsOwnSettings_data()
    {
        QTest::addColumn<bool>("environment"); // else the sample text dialog
        QTest::addColumn<int>("category");
        const char *names[] = {"SYMBOL", "ANSI", "SHIFTJIS"};
        for (int c = 0; c < 3; ++c) {
            QTest::addRow("heading font, %s", names[c]) << true << c;
            QTest::addRow("sample text, %s", names[c]) << false << c;
        }
    }
    void eachClassTakesItsOwnSettings()
    {
        QFETCH(bool, environment);
        QFETCH(int, category);
        const QString text = QStringLiteral("class %1").arg(category);
        QVERIFY(throughMenu(environment, [&] {
            using DialogDriver::click;
            if (environment) {
                const struct
                {
                    QWidget *page;
                    QRadioButton *specified;
                    QComboBox *fonts;
                    QLineEdit *size;
                } pages[] = {
                    {Form2->TabSheet1, Form2->RadioButton8, Form2->ComboBox1, Form2->Edit1},
                    {Form2->TabSheet2, Form2->RadioButton10, Form2->ComboBox2, Form2->Edit2},
                    {Form2->TabSheet3, Form2->RadioButton12, Form2->ComboBox3, Form2->Edit3}};
                const auto &page = pages[category];
                showPage(Form2->PageControl1, page.page);
                click(page.specified);
                chooseFont(page.fonts, beta);
                DialogDriver::retype(page.size, QStringLiteral("30"));
                click(Form2->Button2);
            } else {
                const struct
                {
                    QWidget *page;
                    QRadioButton *custom;
                    QLineEdit *text;
                } pages[] = {{Form3->TabSheet1, Form3->RadioButton2, Form3->Edit1},
                             {Form3->TabSheet2, Form3->RadioButton4, Form3->Edit2},
                             {Form3->TabSheet3, Form3->RadioButton6, Form3->Edit3}};
                const auto &page = pages[category];
                showPage(Form3->PageControl1, page.page);
                click(page.custom);
                DialogDriver::typeText(page.text, text);
                click(Form3->Button1);
            }
        }));
        Book book;
        if (environment) {
            book.headingFaces[category] = beta;
            book.headingSizes[category] = 30;
        } else {
            book.samples[category] = text;
        }
        verifyBook(book);
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestSettingsRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsrun.moc"
