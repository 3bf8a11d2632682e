// The scripted session of the test-only build of the program: a Run, Save As twice, the
// help (contents, the topics dialog with a search, a pop-up from each option dialog) and
// both option dialogs, then the end of the program. It prints what it saw, one line a step;
// tst_nothingpersisted reads it.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "platform/core/Application.h"
#include "platform/help/HelpPopup.h"
#include "platform/help/HelpTopicsDialog.h"
#include "platform/help/HelpViewer.h"
#include "platform/help/HelpWindow.h"
#include "platform/seams/Seams.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Unit1.h"

void startSessionTest();

namespace {

void report(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool shown(QWidget *widget)
{
    return widget && widget->isVisible();
}

// Runs an action on the next modal window once it shows. The command that opens the
// window runs its own modal loop meanwhile, in which the timer fires.
void onNextModal(const std::function<void(QWidget *)> &action)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// F1 on a control of a dialog, which asks for the control's pop-up topic.
void pressF1(QWidget *control)
{
    control->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(control, &release);
}

void runSession()
{
    // The progress dialog waits for its OK once the run has written the book.
    auto *closer = new QTimer(qApp);
    closer->setInterval(20);
    QObject::connect(closer, &QTimer::timeout, closer, [closer] {
        if (!Form5->isVisible() || Form5->runInProgress())
            return;
        closer->stop();
        closer->deleteLater();
        Form5->Button1->click();
    });
    closer->start();
    Form1->RunMenuRunClick();
    if (!Form5->isVisible() && Form1->RichEdit1->lineCount() > 0)
        report(QStringLiteral("run done"));

    // Save As twice: the second dialog shows the view mode chosen in the first, which Qt
    // keeps in its settings.
    const QString book = QDir::home().filePath(QStringLiteral("ORBELAIN.RTF"));
    Seams::setSaveDialogHook(*Form1->SaveDialog1, [book](QFileDialog *dialog) {
        dialog->setViewMode(QFileDialog::List);
        dialog->selectFile(book);
        QMetaObject::invokeMethod(dialog, &QDialog::accept);
    });
    Form1->FileMenuSaveAsClick();
    report(QFileInfo(book).size() > 0 ? QStringLiteral("saved") : QStringLiteral("not saved"));
    Seams::setSaveDialogHook(*Form1->SaveDialog1, [](QFileDialog *dialog) {
        report(dialog->viewMode() == QFileDialog::List ? QStringLiteral("view mode kept")
                                                       : QStringLiteral("view mode lost"));
        dialog->reject();
    });
    Form1->FileMenuSaveAsClick();
    Seams::setSaveDialogHook(*Form1->SaveDialog1, {});

    HelpViewer *viewer = HelpViewer::instance();
    Form1->HelpMenuContentsClick();
    if (shown(viewer->helpWindow()))
        report(QStringLiteral("help window"));
    Form1->HelpMenuTopicClick();
    if (HelpTopicsDialog *finder = viewer->topicsDialog(); shown(finder)) {
        finder->pages()->setCurrentIndex(2);
        finder->searchEdit()->setText(QStringLiteral("固定幅"));
        finder->searchButton()->click();
        report(QStringLiteral("search hits %1").arg(finder->searchResults()->count()));
    }

    onNextModal([viewer](QWidget *) {
        pressF1(Form2->CheckBox2);
        if (shown(viewer->popup()))
            report(QStringLiteral("environment pop-up"));
        if (viewer->popup())
            viewer->popup()->close();
        Form2->Button2->click();
    });
    Form1->OptionMenuEnvClick();
    report(Form2->isVisible() ? QStringLiteral("environment dialog open")
                              : QStringLiteral("environment dialog closed"));

    onNextModal([viewer](QWidget *) {
        pressF1(Form3->Edit1);
        if (shown(viewer->popup()))
            report(QStringLiteral("sample text pop-up"));
        if (viewer->popup())
            viewer->popup()->close();
        Form3->Button1->click();
    });
    Form1->OptionMenuMessageClick();
    report(Form3->isVisible() ? QStringLiteral("sample text dialog open")
                              : QStringLiteral("sample text dialog closed"));

    report(QStringLiteral("session done"));
    Form1->close();
}

} // namespace

void startSessionTest()
{
    // A message box would wait for a user: it is reported and answered instead.
    Seams::setMessageBoxHook(*Application(), [](const QString &text, const QString &, unsigned) {
        report(QStringLiteral("message: %1").arg(text));
        return IDOK;
    });
    QTimer::singleShot(0, qApp, runSession);
}
