// The main window driven as a user would: menus, shortcuts, message boxes, the save
// dialog, the idle-time enabling and the status line.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "platform/core/Application.h"
#include "platform/core/Handler.h"
#include "platform/core/SysUtils.h"
#include "platform/seams/Seams.h"
#include "samplebook/Unit5.h"
#include "tests/fonts/ProcessorTime.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/Unit4.h"

namespace {

struct ShownBox
{
    QString text;
    QString caption;
    unsigned flags;
};

// Types a name into the real save dialog and confirms it; answers Qt's overwrite
// question with the given button if it comes.
void typeIntoSaveDialog(QFileDialog *dialog, const QString &name,
                        QMessageBox::StandardButton overwriteAnswer = QMessageBox::Yes)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
    QTimer::singleShot(50, dialog, [overwriteAnswer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(overwriteAnswer)->click();
    });
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QPushButton *save = buttons->button(QDialogButtonBox::Save);
    if (!save)
        save = buttons->button(QDialogButtonBox::Open);
    QVERIFY(save);
    save->click();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
public:
    explicit TestMainWindow(const QFont &desktopFont) : desktopFont(desktopFont) {}

private:
    const QFont desktopFont;
    QList<ShownBox> boxes;
    int answer = IDOK;

private slots:
    void init()
    {
        boxes.clear();
        answer = IDOK;
        Seams::setMessageBoxHook(
            *Application(), [this](const QString &text, const QString &caption, unsigned flags) {
                boxes.append({text, caption, flags});
                return answer;
            });
        createForms();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanup()
    {
        destroyForms();
        Seams::setClockHook({});
        QApplication::clipboard()->clear();
    }

    void startUpState()
    {
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->hint(), QStringLiteral("見本帳は作成されていません"));
        QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Count), QString());
        QCOMPARE(Form1->RichEdit1->lineCount(), 0);
        QCOMPARE(Form1->ListBox1->count(), 0);
        QVERIFY(!Form1->ListBox1->isVisible());
        const QString title = QStringLiteral("Orbelain") + formatYY(now());
        QCOMPARE(Form1->windowTitle(), title);
        QCOMPARE(Application()->title(), title);
        QVERIFY(Application()->helpFile().endsWith(QStringLiteral("/tst_mainwindow.HLP")));
        // Before the first idle pass every item keeps its layout state.
        QVERIFY(!Form1->PopupMenuCopy->isEnabled());
        QVERIFY(Form1->CheckBoxANSI->isChecked());
        QVERIFY(Form1->CheckBoxSHIFTJIS->isChecked());
        QVERIFY(!Form1->CheckBoxSYMBOL->isChecked());
        QVERIFY(Form1->CheckBox12pt->isChecked());
        QVERIFY(!Form1->CheckBox8pt->isChecked());
        QVERIFY(!Form1->CheckBox30pt->isChecked());
        QVERIFY(!Form1->CheckBox60pt->isChecked());
    }

    void checkBoxesStandInTheirGroupsUnclipped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("helpContext");
        QTest::newRow("SYMBOL") << "CheckBoxSYMBOL"
                                << "GroupBox1" << 16 << 61 << "SYMBOL" << 130;
        QTest::newRow("ANSI") << "CheckBoxANSI"
                              << "GroupBox1" << 32 << 45 << "ANSI" << 130;
        QTest::newRow("SHIFTJIS") << "CheckBoxSHIFTJIS"
                                  << "GroupBox1" << 48 << 69 << "SHIFTJIS" << 130;
        QTest::newRow("8") << "CheckBox8pt"
                           << "GroupBox2" << 16 << 57 << "8 pt" << 140;
        QTest::newRow("12") << "CheckBox12pt"
                            << "GroupBox2" << 32 << 57 << "12 pt" << 140;
        QTest::newRow("30") << "CheckBox30pt"
                            << "GroupBox2" << 48 << 57 << "30 pt" << 140;
        QTest::newRow("60") << "CheckBox60pt"
                            << "GroupBox2" << 64 << 57 << "60 pt" << 140;
    }
    void checkBoxesStandInTheirGroupsUnclipped()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(int, y);
        QFETCH(int, width);
        QFETCH(QString, caption);
        QFETCH(int, helpContext);
        auto *box = Form1->findChild<QCheckBox *>(name);
        QVERIFY(box);
        QCOMPARE(box->parentWidget()->objectName(), group);
        QCOMPARE(box->text(), caption);
        QCOMPARE(box->pos(), QPoint(12, y));
        QCOMPARE(box->height(), 17);
        QCOMPARE(box->property("HelpContext").toInt(), helpContext);
        // Never narrower than laid out, and wide enough for its caption in this machine's
        // font unless the group's edge stops it.
        QVERIFY(box->width() >= width);
        const int room = box->parentWidget()->contentsRect().right() - box->x();
        QVERIFY2(
            box->width() >= qMin(box->sizeHint().width(), room),
            qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(box->sizeHint().width())));
        QVERIFY(box->geometry().right() <= box->parentWidget()->contentsRect().right());
    }

    void interfaceFacesDrawWithTheirInstalledStandIns_data()
    {
        QTest::addColumn<int>("window"); // 1 to 5
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("design");
        const QString proportional = QStringLiteral("ＭＳ Ｐゴシック");
        QTest::newRow("main window") << 1 << QString() << proportional;
        QTest::newRow("charset box") << 1 << "CheckBoxANSI" << proportional;
        QTest::newRow("size box") << 1 << "CheckBox8pt" << QStringLiteral("ＭＳ ゴシック");
        QTest::newRow("view") << 1 << "RichEdit1" << proportional;
        QTest::newRow("environment") << 2 << QString() << proportional;
        QTest::newRow("sample texts") << 3 << QString() << proportional;
        QTest::newRow("About memo") << 4 << "Memo1" << proportional;
        QTest::newRow("progress") << 5 << QString() << proportional;
    }
    void interfaceFacesDrawWithTheirInstalledStandIns()
    {
        QFETCH(int, window);
        QFETCH(QString, control);
        QFETCH(QString, design);
        const QStringList standIns = QFont::substitutes(design);
        if (standIns.isEmpty())
            QSKIP("no Japanese face installed to stand in for the design faces");
        QWidget *const windows[] = {Form1, Form2, Form3, Form4, Form5};
        QWidget *widget = windows[window - 1];
        if (!control.isEmpty())
            widget = widget->findChild<QWidget *>(control);
        QVERIFY(widget);
        // The stand-in alone, so that Qt never looks the missing design face up.
        QCOMPARE(widget->font().families(), QStringList{standIns.first()});
        QVERIFY(QFontDatabase::hasFamily(standIns.first()));
        QCOMPARE(QFontInfo(widget->font()).family().toLower(), standIns.first().toLower());
    }

    // Qt's dialogs stand for the platform's own, which take the desktop's look: the
    // desktop's size, in a Japanese face.
    void qtDialogsDrawWithTheInterfaceStandIn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("save dialog") << "save dialog";
        QTest::newRow("message box") << "message box";
    }
    void qtDialogsDrawWithTheInterfaceStandIn()
    {
        QFETCH(QString, kind);
        const QStringList standIns = QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック"));
        if (standIns.isEmpty())
            QSKIP("no Japanese face installed to stand in for the design faces");
        std::unique_ptr<QDialog> dialog;
        QWidget *text = nullptr; // what the user reads
        if (kind == QLatin1String("save dialog")) {
            dialog = std::make_unique<QFileDialog>(Form1);
            text = dialog.get();
        } else {
            auto box = std::make_unique<QMessageBox>(Form1);
            box->setText(QStringLiteral("作成した見本帳を削除します"));
            text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            dialog = std::move(box);
        }
        QVERIFY(text);
        QCOMPARE(text->font().families(), QStringList{standIns.first()});
        QCOMPARE(text->font().pointSizeF(), desktopFont.pointSizeF());
        QCOMPARE(QFontInfo(text->font()).family().toLower(), standIns.first().toLower());
    }

    void statusPanels()
    {
        // Panel 0 keeps its width, empty or not; panel 1 runs from its end to the bar's
        // right edge, with the size grip inside it.
        TStatusBar *bar = Form1->StatusBar1;
        QCOMPARE(bar->height(), 19);
        for (const QSize &size : {QSize(463, 229), QSize(700, 300)}) {
            Form1->resize(size);
            for (const QString &text : {QString(), QStringLiteral("対象書体数：22")}) {
                bar->setPanelText(TStatusBar::Panel::Count, text);
                QCoreApplication::processEvents();
                QCOMPARE(bar->panel(TStatusBar::Panel::Count)->geometry(), QRect(0, 0, 98, 19));
                QCOMPARE(bar->panel(TStatusBar::Panel::Hint)->geometry(),
                         QRect(98, 0, bar->width() - 98, 19));
                QCOMPARE(bar->width(), Form1->width());
                const auto grips = bar->findChildren<QSizeGrip *>();
                QCOMPARE(grips.size(), 1);
                QCOMPARE(grips.first()->parentWidget(), bar->panel(TStatusBar::Panel::Hint));
                QVERIFY(grips.first()->isVisible());
                QCOMPARE(grips.first()->geometry().right(),
                         bar->panel(TStatusBar::Panel::Hint)->width() - 1);
                QCOMPARE(grips.first()->geometry().bottom(),
                         bar->panel(TStatusBar::Panel::Hint)->height() - 1);
                // The hint is written clear of the grip.
                QVERIFY(bar->panel(TStatusBar::Panel::Hint)->contentsRect().right() <
                        grips.first()->geometry().left());
            }
        }
    }

    void displayTitleCarriesTwoDigitYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("title");
        QTest::newRow("2005") << 2005 << QStringLiteral("Orbelain05");
        QTest::newRow("1997") << 1997 << QStringLiteral("Orbelain97");
        QTest::newRow("2000") << 2000 << QStringLiteral("Orbelain00");
    }
    void displayTitleCarriesTwoDigitYear()
    {
        QFETCH(int, year);
        QFETCH(QString, title);
        destroyForms();
        Seams::setClockHook([year] { return QDateTime(QDate(year, 6, 1), QTime(12, 0)); });
        createForms();
        QCOMPARE(Form1->windowTitle(), title);
        QCOMPARE(Application()->title(), title);
    }

    void idleEnablesCommandsFromTheView_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<int>("selectLength");
        QTest::addColumn<bool>("bookCommands");
        QTest::addColumn<bool>("copy");
        QTest::newRow("empty view") << QStringList() << 0 << 0 << false << false;
        QTest::newRow("one line break") << QStringList{QString()} << 0 << 0 << true << false;
        QTest::newRow("text, no selection")
            << QStringList{QStringLiteral("abc")} << 1 << 0 << true << false;
        QTest::newRow("one character selected")
            << QStringList{QStringLiteral("abc")} << 1 << 1 << true << true;
    }
    void idleEnablesCommandsFromTheView()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        QFETCH(bool, bookCommands);
        QFETCH(bool, copy);
        for (const QString &line : lines)
            Form1->RichEdit1->appendLine(line);
        Form1->RichEdit1->setSelStart(selectFrom);
        Form1->RichEdit1->setSelLength(selectLength);
        Application()->idle();
        QCOMPARE(Form1->FileMenuSaveAs->isEnabled(), bookCommands);
        QCOMPARE(Form1->EditMenuSelectAll->isEnabled(), bookCommands);
        QCOMPARE(Form1->EditMenuDelete->isEnabled(), bookCommands);
        QCOMPARE(Form1->EditMenuCopy->isEnabled(), copy);
        QCOMPARE(Form1->PopupMenuCopy->isEnabled(), copy);
        // Commands that never change.
        QVERIFY(Form1->FileMenuExit->isEnabled());
        QVERIFY(Form1->RunMenuRun->isEnabled());
        QVERIFY(Form1->PopUpMenuRun->isEnabled());
    }

    void idleRunsWhenTheQueueEmpties()
    {
        Form1->RichEdit1->appendLine(QStringLiteral("abc"));
        QTRY_VERIFY(Form1->FileMenuSaveAs->isEnabled());
    }

    // The window's idle handler is done at every pass: with nothing to do, the loop waits
    // for the next event instead of running the handler over and over, and takes next to
    // no processor time. A handler left not done spins for the whole half second.
    void idleWindowWaits()
    {
        Form1->RichEdit1->appendLine(QStringLiteral("abc"));
        QTRY_VERIFY(Form1->FileMenuSaveAs->isEnabled());
        const qint64 before = ProcessorTime::processorNs();
        QVERIFY(before >= 0);
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
        const qint64 spentMs = (ProcessorTime::processorNs() - before) / 1000000;
        QVERIFY2(spentMs < 200, qPrintable(QString::number(spentMs)));
    }

    void shortcutOfDisabledCommandRunsNothing()
    {
        Application()->idle();
        QApplication::clipboard()->setText(QStringLiteral("sentinel"));
        Form1->RichEdit1->setFocus();
        QTest::keyClick(Form1, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(Form1, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(Form1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(boxes.size(), 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("sentinel"));
    }

    void shortcutsOfEnabledCommandsRun()
    {
        Form1->RichEdit1->appendLine(QStringLiteral("abc"));
        Application()->idle();
        Form1->RichEdit1->setFocus();
        QTest::keyClick(Form1->RichEdit1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Form1->RichEdit1->selLength(), Form1->RichEdit1->textLength());
        Application()->idle();
        QTest::keyClick(Form1->RichEdit1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc\n"));
        answer = IDCANCEL;
        QTest::keyClick(Form1->RichEdit1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(boxes.size(), 1);
    }

    void deleteAll_data()
    {
        QTest::addColumn<int>("reply");
        QTest::newRow("OK") << int(IDOK);
        QTest::newRow("Cancel") << int(IDCANCEL);
    }
    void deleteAll()
    {
        QFETCH(int, reply);
        Form1->RichEdit1->appendLine(QStringLiteral("Family"));
        Form1->ListBox1->addSorted(QStringLiteral("Family"));
        Form1->setHint(QString());
        Form1->StatusBar1->setPanelText(TStatusBar::Panel::Count, QStringLiteral("対象書体数：1"));
        Form1->StatusBar1->setPanelText(TStatusBar::Panel::Hint, QString());
        Application()->idle();
        answer = reply;
        Form1->EditMenuDelete->trigger();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QStringLiteral("見本帳の削除確認"));
        QCOMPARE(boxes[0].text,
                 QStringLiteral("作成した見本帳の内容を破棄します．\r\nよろしいですか"));
        QCOMPARE(boxes[0].flags, 49u);
        if (reply == IDOK) {
            QCOMPARE(Form1->RichEdit1->lineCount(), 0);
            QCOMPARE(Form1->ListBox1->count(), 0);
            QCOMPARE(Form1->hint(), QStringLiteral("見本帳は作成されていません"));
            QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Count), QString());
            QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Hint),
                     QStringLiteral("見本帳は作成されていません"));
            Application()->idle();
            QVERIFY(!Form1->FileMenuSaveAs->isEnabled());
            QVERIFY(!Form1->EditMenuDelete->isEnabled());
        } else {
            QCOMPARE(Form1->RichEdit1->lineCount(), 1);
            QCOMPARE(Form1->ListBox1->count(), 1);
            QCOMPARE(Form1->hint(), QString());
            QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Count),
                     QStringLiteral("対象書体数：1"));
            QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Hint), QString());
        }
    }

    void saveAsAddsTheDefaultExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << QStringLiteral("book") << QStringLiteral("book.rtf");
        QTest::newRow(".txt stays") << QStringLiteral("book.txt") << QStringLiteral("book.txt");
    }
    void saveAsAddsTheDefaultExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Form1->RichEdit1->appendLine(QStringLiteral("見本 {x}"));
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *d) {
            typeIntoSaveDialog(d, dir.filePath(typed));
        });
        Form1->FileMenuSaveAs->trigger();
        QCOMPARE(boxes.size(), 0);
        const QByteArray rtf = readFile(dir.filePath(written));
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QCOMPARE(Form1->SaveDialog1->fileName(), dir.filePath(written));
        QCOMPARE(Form1->RichEdit1->lineCount(), 1);
    }

    void saveAsOntoExistingFileAsksFirst_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced") << true;
        QTest::newRow("kept") << false;
    }
    void saveAsOntoExistingFileAsksFirst()
    {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("old.rtf"));
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old content");
        }
        Form1->RichEdit1->appendLine(QStringLiteral("new"));
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *d) {
            typeIntoSaveDialog(d, target, replace ? QMessageBox::Yes : QMessageBox::No);
            if (!replace)
                QTimer::singleShot(200, d, [d] { d->reject(); });
        });
        Form1->FileMenuSaveAs->trigger();
        if (replace)
            QVERIFY(readFile(target).startsWith("{\\rtf1"));
        else
            QCOMPARE(readFile(target), QByteArray("old content"));
    }

    void saveAsIntoUnwritableFolderShowsTheMessage()
    {
        // No one can create a file in /proc/self, not even root (CI runs as root).
        const QString target = QStringLiteral("/proc/self/book.rtf");
        Form1->RichEdit1->appendLine(QStringLiteral("kept"));
        Seams::setSaveDialogHook(*Form1->SaveDialog1,
                                 [&](QFileDialog *d) { typeIntoSaveDialog(d, target); });
        Form1->FileMenuSaveAs->trigger();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("ﾌｧｲﾙ %1 を作成できません.").arg(target));
        QCOMPARE(boxes[0].caption, Application()->title());
        QCOMPARE(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
        QCOMPARE(Form1->RichEdit1->lineCount(), 1);
        QCOMPARE(Form1->RichEdit1->textLength(), 5);
        QCOMPARE(Form1->hint(), QStringLiteral("見本帳は作成されていません"));
    }

    void secondSaveAsProposesTheConfirmedName()
    {
        QTemporaryDir dir;
        Form1->RichEdit1->appendLine(QStringLiteral("x"));
        QCOMPARE(Form1->SaveDialog1->fileName(), QStringLiteral("ORBELAIN.RTF"));
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *d) {
            typeIntoSaveDialog(d, dir.filePath(QStringLiteral("a")));
        });
        Form1->FileMenuSaveAs->trigger();
        QString proposed;
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *d) {
            proposed = d->selectedFiles().value(0);
            d->reject();
        });
        Form1->FileMenuSaveAs->trigger();
        QCOMPARE(proposed, dir.filePath(QStringLiteral("a.rtf")));
    }

    void exceptionDisplayShowsMessageWithFullStop()
    {
        runGuarded([] { throw EConvertError(QStringLiteral("'ab' は整数ではありません")); });
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("'ab' は整数ではありません."));
        QCOMPARE(boxes[0].caption, Application()->title());
        QCOMPARE(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
        boxes.clear();
        runGuarded([] { throw Exception(QStringLiteral("done.")); });
        QCOMPARE(boxes.value(0).text, QStringLiteral("done.."));
    }

    void hintFollowsThePointer()
    {
        Application()->idle();
        QCursor::setPos(Form1->CheckBox30pt->mapToGlobal(QPoint(5, 5)));
        Application()->idle();
        QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Hint),
                 QStringLiteral("ｻｲｽﾞ 30ptで見本文字列を出力"));
        QCursor::setPos(Form1->RichEdit1->viewport()->mapToGlobal(QPoint(20, 20)));
        Application()->idle();
        QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Hint),
                 QStringLiteral("見本帳は作成されていません"));
        QCursor::setPos(Form1->GroupBox1->mapToGlobal(QPoint(2, 60)));
        Application()->idle();
        QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Hint), Form1->hint());
        QCursor::setPos(Form1->frameGeometry().bottomRight() + QPoint(200, 200));
        Application()->idle();
        QCOMPARE(Form1->StatusBar1->panelText(TStatusBar::Panel::Hint), QString());
    }

    void noControlShowsATooltip()
    {
        for (QWidget *w : Form1->findChildren<QWidget *>()) {
            QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
            QVERIFY2(w->statusTip().isEmpty(), qPrintable(w->objectName()));
        }
    }

    void exitClosesTheWindow()
    {
        Form1->RichEdit1->appendLine(QStringLiteral("unsaved"));
        Form1->FileMenuExit->trigger();
        QVERIFY(!Form1->isVisible());
        QCOMPARE(boxes.size(), 0);
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestMainWindow test(started.desktopFont);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
