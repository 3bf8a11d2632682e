// Help on the real windows: what F1 and the Help menu of the main window ask the help
// viewer for, what the windows without help ask (nothing), and a help file that is missing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/core/Application.h"
#include "platform/help/HelpViewer.h"
#include "platform/help/WinHelp.h"
#include "platform/seams/Seams.h"
#include "samplebook/Unit5.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/Unit4.h"

namespace {

struct Request
{
    QWidget *window;
    QString file;
    unsigned command;
    quintptr data;
};

// Runs the given steps once the modal loop that the next statement starts is running.
void whenModal(std::function<void(QWidget *modal)> steps)
{
    QTimer::singleShot(0, qApp, [steps = std::move(steps)] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        steps(QApplication::activeModalWidget());
    });
}

void pressF1(QWidget *window)
{
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_F1);
}

} // namespace

class TestMainWindowHelp : public QObject
{
    Q_OBJECT

private:
    QList<Request> m_requests;
    QStringList m_messages;

    void record()
    {
        Seams::setHelpHook(
            [this](QWidget *window, const QString &file, unsigned command, quintptr data) {
                m_requests.append({window, file, command, data});
            });
    }
    void verifyOneRequest(QWidget *window, unsigned command, int data)
    {
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests[0].window, window);
        QCOMPARE(m_requests[0].file, Application()->helpFile());
        QCOMPARE(m_requests[0].command, command);
        QCOMPARE(m_requests[0].data, quintptr(data));
    }

private slots:
    void init()
    {
        m_requests.clear();
        m_messages.clear();
        Seams::setMessageBoxHook(*Application(),
                                 [this](const QString &text, const QString &, unsigned) {
                                     m_messages << text;
                                     return IDOK;
                                 });
        record();
        createForms();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }

    void cleanup()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        Seams::setHelpHook({});
        HelpViewer::instance()->release();
        destroyForms();
    }

    void helpFileBesideTheExecutable()
    {
        QCOMPARE(Application()->helpFile(), QCoreApplication::applicationDirPath() +
                                                QStringLiteral("/tst_mainwindowhelp.HLP"));
    }

    void f1OnAControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("context");
        QTest::newRow("the view") << "RichEdit1" << 150;
        QTest::newRow("a size check box") << "CheckBox30pt" << 140;
        QTest::newRow("a charset check box") << "CheckBoxSYMBOL" << 130;
    }
    void f1OnAControl()
    {
        QFETCH(QString, control);
        QFETCH(int, context);
        auto *widget = Form1->findChild<QWidget *>(control);
        QVERIFY(widget);
        // The view takes no focus from the Tab key, but from a click or the Run command.
        widget->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), widget);

        QTest::keyClick(widget, Qt::Key_F1);

        verifyOneRequest(Form1, HELP_CONTEXT, context);
    }

    void f1OnAHighlightedMenuItem_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("context");
        QTest::newRow("Run") << "MainMenuRun"
                             << "RunMenuRun" << 180;
        QTest::newRow("Run in the context menu") << "PopupMenu1"
                                                 << "PopUpMenuRun" << 180;
        QTest::newRow("Exit") << "MainMenuFile"
                              << "FileMenuExit" << 160;
        QTest::newRow("Select all") << "MainMenuEdit"
                                    << "EditMenuSelectAll" << 170;
        QTest::newRow("sample texts in the context menu") << "PopupMenu1"
                                                          << "PopUpMenuMessage" << 190;
        QTest::newRow("topic search") << "MainMenuHelp"
                                      << "HelpMenuTopic" << 110;
        QTest::newRow("About") << "MainMenuHelp"
                               << "HelpMenuAbout" << 240;
    }
    void f1OnAHighlightedMenuItem()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(int, context);
        // The focus rests on the view, whose own context the highlighted item overrides.
        Form1->RichEdit1->setFocus(Qt::OtherFocusReason);
        auto *popup = Form1->findChild<QMenu *>(menu);
        auto *action = Form1->findChild<QAction *>(item);
        QVERIFY(popup && action);
        if (Form1->menuBar()->actions().contains(popup->menuAction()))
            Form1->menuBar()->setActiveAction(popup->menuAction());
        else
            popup->popup(Form1->mapToGlobal(QPoint(150, 60)));
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        popup->setActiveAction(action);
        QCOMPARE(popup->activeAction(), action);

        QTest::keyClick(popup, Qt::Key_F1);

        verifyOneRequest(Form1, HELP_CONTEXT, context);
        // The menu makes way for the help, and F1 ran no command.
        QVERIFY(!popup->isVisible());
        QVERIFY(!Form4->isVisible());
        QVERIFY(!Form5->isVisible());
    }

    void helpMenuCommands_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<unsigned>("command");
        QTest::newRow("contents") << "HelpMenuContents" << HELP_CONTENTS;
        QTest::newRow("topic search") << "HelpMenuTopic" << HELP_FINDER;
    }
    void helpMenuCommands()
    {
        QFETCH(QString, item);
        QFETCH(unsigned, command);
        auto *action = Form1->findChild<QAction *>(item);
        QVERIFY(action);
        action->trigger();
        verifyOneRequest(Form1, command, 0);
    }

    void f1InTheSaveDialog()
    {
        Form1->RichEdit1->appendLine(QStringLiteral("見本"));
        QTRY_VERIFY(Form1->FileMenuSaveAs->isEnabled());
        bool asked = false;
        whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            pressF1(dialog);
            asked = true;
            QVERIFY(dialog->isVisible());
            verifyOneRequest(dialog, HELP_CONTEXT, 160);
            dialog->reject();
        });
        Form1->FileMenuSaveAs->trigger();
        QVERIFY(asked);
    }

    void f1InTheAboutBoxAsksNothing()
    {
        bool pressed = false;
        whenModal([&](QWidget *modal) {
            QCOMPARE(modal, Form4);
            pressF1(Form4);
            pressed = true;
            Form4->reject();
        });
        Form1->HelpMenuAbout->trigger();
        QVERIFY(pressed);
        QVERIFY(m_requests.isEmpty());
    }

    void f1InTheProgressDialogAsksNothing()
    {
        int pressed = 0;
        // During the run...
        Seams::setMessagePumpHook(*Form5, [&](int written) {
            if (written == 0) {
                pressF1(Form5);
                ++pressed;
            }
        });
        // ...and once it is over, before the dialog's button closes it.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, Form5, [&] {
            if (!Form5->isVisible() || Form5->runInProgress())
                return;
            closer.stop();
            pressF1(Form5);
            ++pressed;
            Form5->Button1->click();
        });
        closer.start();
        Form1->RunMenuRun->trigger();
        QVERIFY(!Form5->isVisible());
        QCOMPARE(pressed, 2);
        QVERIFY(m_requests.isEmpty());
    }

    // No help file beside the executable: the viewer says so, naming the file, and the
    // program carries on.
    void missingHelpFile()
    {
        Seams::setHelpHook({});
        QVERIFY(!QFileInfo::exists(Application()->helpFile()));
        Form1->HelpMenuContents->trigger();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(Application()->helpFile()), qPrintable(m_messages[0]));

        Form1->CheckBox8pt->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), Form1->CheckBox8pt);
        QTest::keyClick(Form1->CheckBox8pt, Qt::Key_F1);
        QCOMPARE(m_messages.size(), 2);

        QVERIFY(Form1->isVisible());
        QVERIFY(!HelpViewer::instance()->helpWindow());
        // The window still works: the check box takes its click.
        QVERIFY(!Form1->CheckBox8pt->isChecked());
        QTest::mouseClick(Form1->CheckBox8pt, Qt::LeftButton);
        QVERIFY(Form1->CheckBox8pt->isChecked());
    }
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestMainWindowHelp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowhelp.moc"
