// How the windows look over the application's style and palette: text colours in a dark
// palette, group frames, greyed menu items, the empty progress bar, the page tabs.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSizeGrip>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include "platform/core/Application.h"
#include "platform/core/Contrast.h"
#include "platform/help/WinHelp.h"
#include "platform/seams/Seams.h"
#include "run/RunDriver.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/Unit4.h"

namespace {

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x42, 0x42, 0x45), base(0x30, 0x2f, 0x2e), text(0xf0, 0xf0, 0xf0);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::ButtonText, text);
    }
    return p;
}

QImage render(QWidget *w,
              QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    w->render(&image, QPoint(), QRegion(), flags);
    return image;
}

// The darkest and the lightest grey among the pixels the text paints, found by
// rendering the control with and without it.
struct Ink
{
    int darkest = 256;
    int lightest = -1;
};
Ink inkOf(QWidget *w, const std::function<void(const QString &)> &setText, const QString &text)
{
    const QImage with = render(w);
    setText(QString());
    const QImage without = render(w);
    setText(text);
    Ink ink;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            ink.darkest = qMin(ink.darkest, qGray(with.pixel(x, y)));
            ink.lightest = qMax(ink.lightest, qGray(with.pixel(x, y)));
        }
    }
    return ink;
}

struct TextControl
{
    const char *name;
    std::function<QWidget *()> widget;
    std::function<QString()> text;
    std::function<void(const QString &)> setText;
};

QList<TextControl> textControls()
{
    auto box = [](QCheckBox *TForm1::*member) {
        return TextControl{"", [member] { return static_cast<QWidget *>(Form1->*member); },
                           [member] { return (Form1->*member)->text(); },
                           [member](const QString &t) { (Form1->*member)->setText(t); }};
    };
    QList<TextControl> list;
    TextControl size8 = box(&TForm1::CheckBox8pt);
    size8.name = "size box";
    TextControl ansi = box(&TForm1::CheckBoxANSI);
    ansi.name = "class box";
    list << size8 << ansi;
    list << TextControl{"About memo", [] { return static_cast<QWidget *>(Form4->Memo1); },
                        [] { return Form4->Memo1->toPlainText(); },
                        [](const QString &t) { Form4->Memo1->setPlainText(t); }};
    list << TextControl{"standard font label", [] { return static_cast<QWidget *>(Form2->Label2); },
                        [] { return Form2->Label2->text(); },
                        [](const QString &t) { Form2->Label2->setText(t); }};
    list << TextControl{"progress state", [] { return static_cast<QWidget *>(Form5->Label1); },
                        [] { return Form5->Label1->text(); },
                        [](const QString &t) { Form5->Label1->setText(t); }};
    return list;
}

// Reaches QTabBar's protected option of one tab, as the bar paints it. Through a pointer
// to QTabBar's own member: casting the bar to a subclass it is not would be undefined.
struct TabBarPeek : QTabBar
{
    static void optionOf(const QTabBar *bar, QStyleOptionTab *option, int index)
    {
        (bar->*&TabBarPeek::initStyleOption)(option, index);
    }
};

} // namespace

class TestWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Run again under a platform theme: make sure its style is the one in use.
        const QByteArray expected = qgetenv("ORBELAIN_EXPECT_STYLE");
        if (!expected.isEmpty())
            QCOMPARE(QApplication::style()->name(), QString::fromLatin1(expected));
    }
    void init()
    {
        QApplication::setPalette(QApplication::style()->standardPalette());
        createForms();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanup()
    {
        destroyForms();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    // Text takes the palette's colour: black in a light theme, light in a dark one.
    void textColoursFollowThePalette_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("recreated");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark, switched to") << true << false;
        QTest::newRow("dark from the start") << true << true;
    }
    void textColoursFollowThePalette()
    {
        QFETCH(bool, dark);
        QFETCH(bool, recreated);
        if (dark)
            QApplication::setPalette(darkPalette());
        if (recreated) {
            destroyForms();
            createForms();
        }
        for (const TextControl &c : textControls()) {
            const Ink ink = inkOf(c.widget(), c.setText, c.text());
            QVERIFY2(ink.lightest >= 0, c.name);
            const QString seen =
                QStringLiteral("%1: %2 to %3").arg(c.name).arg(ink.darkest).arg(ink.lightest);
            // The strokes' cores, not their smoothed edges.
            if (dark)
                QVERIFY2(ink.lightest > 200, qPrintable(seen));
            else
                QVERIFY2(ink.darkest < 60, qPrintable(seen));
        }
    }

    // The frame's top line runs through the middle of the caption, above the controls
    // laid out in the group.
    void groupFramesRunThroughTheirCaptions_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("group");
        for (const char *name : {"GroupBox1", "GroupBox2"})
            QTest::addRow("main window %s", name) << 1 << name;
        for (const char *name : {"GroupBox1", "GroupBox3", "GroupBox4", "GroupBox5", "GroupBox6"})
            QTest::addRow("environment %s", name) << 2 << name;
    }
    void groupFramesRunThroughTheirCaptions()
    {
        QFETCH(int, window);
        QFETCH(QString, group);
        QWidget *const windows[] = {Form1, Form2};
        auto *box = windows[window - 1]->findChild<QGroupBox *>(group);
        QVERIFY(box);
        windows[window - 1]->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows[window - 1]));
        if (window == 2)
            Form2->PageControl1->setCurrentWidget(box->parentWidget());

        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.textAlignment = box->alignment();
        const QRect caption = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, box);
        // The group alone, without its controls.
        const QImage image = render(box, QWidget::DrawWindowBackground);
        const QRgb background = image.pixel(box->width() / 2, box->height() / 2);
        int frameTop = -1;
        const int from = caption.right() + 4, to = box->width() - 8;
        QVERIFY(to - from > 10);
        for (int y = 0; y < box->height() / 2 && frameTop < 0; ++y) {
            int line = 0;
            for (int x = from; x < to; ++x)
                line += image.pixel(x, y) != background;
            if (line >= (to - from) * 9 / 10)
                frameTop = y;
        }
        QVERIFY2(frameTop >= 0, "no frame line found");
        QVERIFY2(qAbs(frameTop - caption.center().y()) <= 1,
                 qPrintable(QStringLiteral("frame at %1, caption %2 to %3")
                                .arg(frameTop)
                                .arg(caption.top())
                                .arg(caption.bottom())));
        for (const QWidget *control :
             box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(control->y() > frameTop + 1, qPrintable(control->objectName()));
        // The caption stands in a gap of the line, not struck through.
        QCOMPARE(image.pixel(caption.left() - 1, frameTop), background);
        QCOMPARE(image.pixel(caption.right() + 1, frameTop), background);
    }

    // A greyed main-menu item is highlighted like any other: its hint shows in status
    // panel 1 and F1 asks for its help; choosing it runs nothing.
    void greyedMenuItemsHighlightWithHintAndHelp()
    {
        QList<unsigned> requests;
        Seams::setHelpHook([&](QWidget *, const QString &, unsigned command, quintptr data) {
            requests << command << unsigned(data);
        });
        Application()->idle(); // greys the commands of the empty view
        QVERIFY(!Form1->EditMenuCopy->isEnabled());
        QVERIFY(!Form1->EditMenuSelectAll->isEnabled());
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(Form1->MainMenuEdit->isVisible());
        QMenu *menu = Form1->MainMenuEdit;
        // Opened from the keyboard, the menu highlights its first item, greyed or not.
        QTRY_COMPARE(menu->activeAction(), Form1->EditMenuCopy);
        Application()->idle(); // the hint follows at the next idle pass
        QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Hint),
                 QStringLiteral("選択内容をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ"));
        QTest::keyClick(menu, Qt::Key_F1);
        QCOMPARE(requests, (QList<unsigned>{HELP_CONTEXT, 170}));
        // Help closes the menu; open it again.
        if (!menu->isVisible())
            QTest::keyClick(Form1, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        QTRY_COMPARE(menu->activeAction(), Form1->EditMenuCopy);
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), Form1->EditMenuDelete);
        QTest::keyClick(menu, Qt::Key_Down); // over the separator
        QCOMPARE(menu->activeAction(), Form1->EditMenuSelectAll);
        Application()->idle();
        QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Hint),
                 QStringLiteral("実行結果を選択"));

        // Enter on the greyed item runs nothing.
        bool ran = false;
        connect(Form1->EditMenuSelectAll, &QAction::triggered, this, [&] { ran = true; });
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(!ran);
        if (menu->isVisible())
            QTest::keyClick(menu, Qt::Key_Escape);
        // The context menu keeps Qt's own rule.
        QCOMPARE(Form1->PopupMenu1->style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled,
                                                       nullptr, Form1->PopupMenu1),
                 QApplication::style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled));
        Seams::setHelpHook({});
    }

    // ... and drawn so: the highlight bar stands under the greyed item the keyboard is on
    // and moves with it, over the text in a colour that is neither the bar's nor that of
    // an enabled item's text, in a light and a dark palette.
    void greyedMenuItemsDrawnHighlighted_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void greyedMenuItemsDrawnHighlighted()
    {
        QFETCH(bool, dark);
        if (dark) {
            QPalette palette = darkPalette();
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(g, QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
                palette.setColor(g, QPalette::HighlightedText, QColor(0xf8, 0xf8, 0xf8));
            }
            QApplication::setPalette(palette);
            // As a platform theme's palette: there before the windows.
            destroyForms();
            createForms();
            Form1->show();
            QVERIFY(QTest::qWaitForWindowExposed(Form1));
        }
        Application()->idle(); // greys Copy, Delete all and Select all
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_E, Qt::AltModifier);
        QMenu *menu = Form1->MainMenuEdit;
        QTRY_VERIFY(menu->isVisible());
        QTRY_COMPARE(menu->activeAction(), Form1->EditMenuCopy);
        const QColor bar = menu->palette().color(QPalette::Active, QPalette::Highlight);
        const QColor enabledText =
            menu->palette().color(QPalette::Active, QPalette::HighlightedText);
        struct Look
        {
            int barPixels = 0;
            int inkPixels = 0;
            int enabledTextPixels = 0;
        };
        auto lookOf = [&](QAction *action) {
            const QImage image = menu->grab().toImage();
            const QRect item = menu->actionGeometry(action);
            Look look;
            for (int y = item.top(); y <= item.bottom(); ++y) {
                for (int x = item.left(); x <= item.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    look.barPixels += c == bar;
                    look.enabledTextPixels += c == enabledText;
                }
            }
            // Ink: what differs from the bar in the item's middle row band, where the text is.
            for (int y = item.top() + item.height() / 4; y < item.bottom() - item.height() / 4; ++y)
                for (int x = item.left() + 4; x < item.right() - 4; ++x)
                    look.inkPixels += image.pixelColor(x, y) != bar;
            look.barPixels = look.barPixels * 100 / (item.width() * item.height());
            return look;
        };
        const QList<QAction *> greyed = {Form1->EditMenuCopy, Form1->EditMenuDelete,
                                         Form1->EditMenuSelectAll};
        for (QAction *highlighted : greyed) {
            QCOMPARE(menu->activeAction(), highlighted);
            QVERIFY(!highlighted->isEnabled());
            for (QAction *action : greyed) {
                const Look look = lookOf(action);
                if (action == highlighted) {
                    QVERIFY2(look.barPixels >= 50, qPrintable(action->text()));
                    QVERIFY2(look.inkPixels > 0, qPrintable(action->text()));
                    QCOMPARE(look.enabledTextPixels, 0);
                } else {
                    QVERIFY2(look.barPixels == 0, qPrintable(action->text()));
                }
            }
            QTest::keyClick(menu, Qt::Key_Down);
        }
        if (menu->isVisible())
            QTest::keyClick(menu, Qt::Key_Escape);
    }

    // A menu's title and its items in one face and size, whatever font the desktop gives
    // menus (qt6ct gives them its own); the context menu too.
    void menusInTheMenuBarsFont()
    {
        const QFontInfo bar(Form1->MainMenu1->font());
        for (QMenu *menu : {Form1->MainMenuFile, Form1->MainMenuEdit, Form1->MainMenuRun,
                            Form1->MainMenuOption, Form1->MainMenuHelp, Form1->PopupMenu1}) {
            const QFontInfo items(menu->font());
            QCOMPARE(items.family(), bar.family());
            QCOMPARE(items.pixelSize(), bar.pixelSize());
        }
        QCOMPARE(bar.pixelSize(), 12);
    }

    // The status panels: a hint wider than its panel stops before the size grip, with the
    // window at its narrowest, and the panels' frame lines show against the bar, in a
    // light palette and in qt6ct's "darker", whose shadow colour is next to its window's.
    void statusPanelsDrawn_data()
    {
        QTest::addColumn<bool>("darker");
        QTest::newRow("light") << false;
        QTest::newRow("darker") << true;
    }
    void statusPanelsDrawn()
    {
        QFETCH(bool, darker);
        if (darker) {
            QPalette palette = QApplication::palette();
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(g, QPalette::Window, QColor(0x22, 0x20, 0x20));
                palette.setColor(g, QPalette::WindowText, Qt::white);
                palette.setColor(g, QPalette::Light, QColor(0x97, 0x97, 0x97));
                palette.setColor(g, QPalette::Midlight, QColor(0x5e, 0x5c, 0x5b));
                palette.setColor(g, QPalette::Mid, QColor(0x4a, 0x49, 0x47));
                palette.setColor(g, QPalette::Dark, QColor(0x30, 0x2f, 0x2e));
                palette.setColor(g, QPalette::Shadow, QColor(0xe7, 0xe4, 0xe0));
            }
            QApplication::setPalette(palette);
        }
        TStatusBar *bar = Form1->StatusBar1;
        Form1->resize(250, Form1->height());
        QCoreApplication::processEvents();
        QLabel *hint = bar->panel(TStatusBar::Panel::Hint);
        const QRect grip(bar->sizeGrip()->mapTo(bar, QPoint(0, 0)), bar->sizeGrip()->size());
        const QString wide = QStringLiteral("選択内容をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ、実行結果を選択");
        bar->setPanelText(TStatusBar::Panel::Hint, wide);
        QVERIFY(QFontMetrics(hint->font()).horizontalAdvance(wide) > hint->width());
        const QImage with = render(bar);
        bar->setPanelText(TStatusBar::Panel::Hint, QString());
        const QImage without = render(bar);
        int underGrip = 0, shown = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y))
                    continue;
                if (grip.contains(x, y))
                    ++underGrip;
                else
                    ++shown;
            }
        }
        QVERIFY(shown > 0);
        QCOMPARE(underGrip, 0);

        // Each panel's sunken frame: its shadow line along the top, against the bar (the
        // light line below may be as light as the bar, as in the light palette).
        const QColor window = bar->palette().color(QPalette::Window);
        for (TStatusBar::Panel which : {TStatusBar::Panel::Count, TStatusBar::Panel::Hint}) {
            const QRect panel = bar->panel(which)->geometry();
            qreal faintest = 21;
            for (int x = panel.left() + 1; x < panel.right() - grip.width(); ++x)
                faintest =
                    qMin(faintest, contrastRatio(without.pixelColor(x, panel.top()), window));
            QVERIFY2(faintest >= 1.8, qPrintable(QString::number(faintest)));
        }
    }

    // A run over no family ends at 0 of 0: an empty bar, not Qt's busy one.
    void finishedBarOfNoFamilyIsEmpty()
    {
        for (QCheckBox *box : {Form1->CheckBoxSYMBOL, Form1->CheckBoxANSI, Form1->CheckBoxSHIFTJIS})
            box->setChecked(false);
        QImage atEnd, later;
        int maximum = -1;
        const RunDriver::Outcome outcome = RunDriver::run({}, 1, [&] {
            maximum = Form5->ProgressBar1->maximum();
            atEnd = render(Form5->ProgressBar1);
            QTest::qWait(300); // a busy bar would have moved on
            later = render(Form5->ProgressBar1);
        });
        QVERIFY(outcome.closed);
        QCOMPARE(maximum, 0);
        QProgressBar empty(Form5->ProgressBar1->parentWidget());
        empty.setGeometry(Form5->ProgressBar1->geometry());
        empty.setTextVisible(false);
        empty.setRange(0, 1);
        empty.setValue(0);
        QCOMPARE(atEnd, render(&empty));
        QCOMPARE(later, atEnd);
    }

    // Every page tab shows its whole caption, over whatever style the platform sets.
    void tabCaptionsFitTheirTabs_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("environment") << 2;
        QTest::newRow("sample texts") << 3;
    }
    void tabCaptionsFitTheirTabs()
    {
        QFETCH(int, window);
        QDialog *dialog = window == 2 ? static_cast<QDialog *>(Form2) : Form3;
        QTabWidget *pages = window == 2 ? Form2->PageControl1 : Form3->PageControl1;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTabBar *bar = pages->tabBar();
        const QFontMetrics metrics(bar->font());
        for (int i = 0; i < bar->count(); ++i) {
            QStyleOptionTab option;
            TabBarPeek::optionOf(bar, &option, i);
            option.rect.moveTopLeft(QPoint(0, 0));
            option.state &= ~QStyle::State_HasFocus; // the caption's ink alone
            auto paint = [&](const QString &text) {
                QImage image(option.rect.size(), QImage::Format_ARGB32);
                image.fill(Qt::magenta);
                QPainter painter(&image);
                painter.setFont(bar->font()); // as the bar's own painter has it
                QStyleOptionTab o = option;
                o.text = text;
                bar->style()->drawControl(QStyle::CE_TabBarTab, &o, &painter, bar);
                return image;
            };
            const QImage with = paint(option.text);
            const QImage without = paint(QString());
            int left = with.width(), right = -1;
            for (int y = 0; y < with.height(); ++y) {
                for (int x = 0; x < with.width(); ++x) {
                    if (with.pixel(x, y) != without.pixel(x, y)) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                    }
                }
            }
            const QString caption = QString(option.text).remove(QLatin1Char('&'));
            const int inkWidth = metrics.tightBoundingRect(caption).width();
            QVERIFY2(right - left + 1 >= inkWidth - 1,
                     qPrintable(QStringLiteral("%1: %2 of %3 pixels drawn")
                                    .arg(caption)
                                    .arg(right - left + 1)
                                    .arg(inkWidth)));
            QVERIFY2(left >= 1 && right <= with.width() - 2,
                     qPrintable(QStringLiteral("%1: %2 to %3 in %4")
                                    .arg(caption)
                                    .arg(left)
                                    .arg(right)
                                    .arg(with.width())));
        }
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestWindowLook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowlook.moc"
