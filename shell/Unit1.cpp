#include "shell/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Handler.h"
#include "platform/core/PropertyNames.h"
#include "platform/core/SysUtils.h"
#include "platform/help/HelpKeys.h"
#include "platform/help/WinHelp.h"
#include "resources/WindowIcon.h"
#include "samplebook/RunCommand.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/RunSettingsReader.h"
#include "shell/Unit4.h"
#include "styles/GroupBoxStyle.h"
#include "styles/TextFit.h"
#include "styles/WindowPlacement.h"

TForm1 *Form1 = nullptr;

namespace {

const QString noBookHint = QStringLiteral("見本帳は作成されていません");
// Set while a book is written, so that it is what stays when the run stops early.
const QString stoppedHint = QStringLiteral("見本帳の作成は中断されました");
// The save dialog's help topic; the other windows carry theirs in their forms.
constexpr int saveDialogHelpContext = 160;

// The executable's full path with its extension replaced by ".HLP".
QString helpFilePath()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    QString name = exe.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return exe.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".HLP");
}

void setEnabledIfChanged(QAction *action, bool enabled)
{
    // Changing a state that did not change would repaint the menu bar, which wakes the
    // event loop again and keeps the idle pass spinning.
    if (action->isEnabled() != enabled)
        action->setEnabled(enabled);
}

// On the platform the layouts were drawn for, a greyed menu item is highlighted like any
// other, so its hint shows in the status line and F1 asks for its help; choosing it
// still does nothing. Styles draw the highlight bar only under enabled items: here a
// greyed one gets it too, its text halfway between the highlight and its text colour,
// so that moving through greyed items shows where one is and that they are greyed.
class MainMenuStyle : public QProxyStyle
{
public:
    MainMenuStyle() : QProxyStyle(applicationStyleCopy()) {}

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return true;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != CE_MenuItem || !item || !(item->state & State_Selected) ||
            (item->state & State_Enabled)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The menu hands a greyed item the palette's disabled colours, where the bar
        // would be grey: the window's own colours, the text's blended.
        QStyleOptionMenuItem greyed(*item);
        greyed.state |= State_Enabled;
        const QPalette::ColorGroup group =
            (item->state & State_Active) ? QPalette::Active : QPalette::Inactive;
        greyed.palette.setCurrentColorGroup(group);
        const QColor bar = item->palette.color(group, QPalette::Highlight);
        const QColor text = item->palette.color(group, QPalette::HighlightedText);
        greyed.palette.setColor(group, QPalette::HighlightedText,
                                QColor((bar.red() + text.red()) / 2,
                                       (bar.green() + text.green()) / 2,
                                       (bar.blue() + text.blue()) / 2));
        QProxyStyle::drawControl(element, &greyed, painter, widget);
    }

private:
    static QStyle *applicationStyleCopy()
    {
        const QStyle *app = QApplication::style();
        return app ? QStyleFactory::create(app->name()) : nullptr;
    }
};

// The save dialog's entry that writes the book as a PDF; the first writes RTF.
constexpr int pdfFilterIndex = 2;

// Writes the book as a PDF, with a progress dialog that shows itself when the export
// takes a while and whose button cancels it (nothing is then left behind).
void saveAsPdf(QWidget *window, TRichEdit *view, const QString &path)
{
    QProgressDialog progress(QStringLiteral("見本帳をPDFに保存しています"), QStringLiteral("ｷｬﾝｾﾙ"),
                             0, 1, window);
    progress.setWindowTitle(Application()->title());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    view->saveToPdf(path, [&progress](int done, int total) {
        progress.setMaximum(std::max(1, total));
        progress.setValue(std::min(done, std::max(1, total)));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

bool isViewCommandKey(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll) ||
           key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Delete);
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setupUi(this);
    setWindowIcon(orbelainWindowIcon());
    GroupBoxStyle::installOnGroups(this);
    keepTextsWhole(this);

    for (QMenu *menu : {MainMenuFile, MainMenuEdit, MainMenuRun, MainMenuOption, MainMenuHelp}) {
        auto *style = new MainMenuStyle;
        style->setParent(menu);
        menu->setStyle(style);
    }
    N2 = MainMenuFile->insertSeparator(FileMenuExit);
    N5 = MainMenuEdit->insertSeparator(EditMenuSelectAll);
    N1 = MainMenuHelp->insertSeparator(HelpMenuAbout);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(PopupMenuCopy);
    N4 = PopupMenu1->addSeparator();
    PopupMenu1->addAction(PopUpMenuRun);
    N3 = PopupMenu1->addSeparator();
    PopupMenu1->addAction(PopUpMenuEnv);
    PopupMenu1->addAction(PopUpMenuMessage);
    // A menu is a window of its own and takes the desktop's menu font, which a platform
    // theme may make larger than the window's: every menu is set in the menu bar's face
    // and size, so that a menu's title and its items match.
    for (QMenu *menu :
         {MainMenuFile, MainMenuEdit, MainMenuRun, MainMenuOption, MainMenuHelp, PopupMenu1})
        menu->setFont(MainMenu1->font());

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setTitle(QStringLiteral("見本帳を保存"));
    SaveDialog1->setFilter(QStringLiteral("ﾘｯﾁﾃｷｽﾄ(*.rtf)|*.RTF|PDF(*.pdf)|*.PDF"));
    SaveDialog1->setDefaultExt(QStringLiteral("rtf"));
    SaveDialog1->setFileName(QStringLiteral("ORBELAIN.RTF"));
    SaveDialog1->setHelpContext(saveDialogHelpContext);
    SaveDialog1->setHelpKeysInstaller(
        [](QWidget *dialog) { installHelpKeys(dialog, HELP_CONTEXT); });

    // The window's context menu serves the view too, instead of the view's own; and the
    // menu commands, not the view, decide what Ctrl+C, Ctrl+A and Ctrl+Del do, so that a
    // disabled command's shortcut runs nothing.
    RichEdit1->setContextMenuPolicy(Qt::NoContextMenu);
    RichEdit1->installEventFilter(this);

    connectHandlers();
    installHelpKeys(this, HELP_CONTEXT);

    // Laid out as 463 x 229 pixels outside, where the window manager tells its frame.
    centreByFrame(this, false, size());

    FormCreate();
}

TForm1::~TForm1()
{
    Application()->setOnIdle({});
    Application()->setOnHint({});
}

void TForm1::connectHandlers()
{
    connectHandler(FileMenuSaveAs, &QAction::triggered, this, &TForm1::FileMenuSaveAsClick);
    connectHandler(FileMenuExit, &QAction::triggered, this, &TForm1::FileMenuExitClick);
    connectHandler(EditMenuCopy, &QAction::triggered, this, &TForm1::EditMenuCopyClick);
    connectHandler(EditMenuDelete, &QAction::triggered, this, &TForm1::EditMenuDeleteClick);
    connectHandler(EditMenuSelectAll, &QAction::triggered, this, &TForm1::EditMenuSelectAllClick);
    connectHandler(RunMenuRun, &QAction::triggered, this, &TForm1::RunMenuRunClick);
    connectHandler(OptionMenuEnv, &QAction::triggered, this, &TForm1::OptionMenuEnvClick);
    connectHandler(OptionMenuMessage, &QAction::triggered, this, &TForm1::OptionMenuMessageClick);
    connectHandler(HelpMenuAbout, &QAction::triggered, this, &TForm1::HelpMenuAboutClick);
    connectHandler(HelpMenuContents, &QAction::triggered, this, &TForm1::HelpMenuContentsClick);
    connectHandler(HelpMenuTopic, &QAction::triggered, this, &TForm1::HelpMenuTopicClick);
    connectHandler(PopupMenuCopy, &QAction::triggered, this, &TForm1::EditMenuCopyClick);
    connectHandler(PopUpMenuRun, &QAction::triggered, this, &TForm1::RunMenuRunClick);
    connectHandler(PopUpMenuEnv, &QAction::triggered, this, &TForm1::OptionMenuEnvClick);
    connectHandler(PopUpMenuMessage, &QAction::triggered, this, &TForm1::OptionMenuMessageClick);
}

QString TForm1::hint() const
{
    return property(PropertyName::hint).toString();
}

void TForm1::setHint(const QString &text)
{
    setProperty(PropertyName::hint, text);
}

void TForm1::FormCreate()
{
    Application()->setOnIdle([this](bool &done) { ApplicationIdle(done); });
    Application()->setOnHint([this] { ApplicationHint(); });
    Application()->setHelpFile(helpFilePath());
    const QString title = QStringLiteral("Orbelain") + formatYY(now());
    Application()->setTitle(title);
    setWindowTitle(title);
    RichEdit1->clearAll();
    showNoBook();
}

void TForm1::showNoBook()
{
    setHint(noBookHint);
    StatusBar1->setPanelText(TStatusBar::Panel::Count, QString());
    StatusBar1->setPanelText(TStatusBar::Panel::Hint, hint());
}

void TForm1::showBookWriting(int familyCount)
{
    setHint(stoppedHint);
    StatusBar1->setPanelText(TStatusBar::Panel::Count,
                             QStringLiteral("対象書体数：%1").arg(familyCount));
    StatusBar1->setPanelText(TStatusBar::Panel::Hint, QString());
}

void TForm1::showBookStopped()
{
    StatusBar1->setPanelText(TStatusBar::Panel::Hint, hint());
}

void TForm1::showBookFinished()
{
    setHint(QString());
}

void TForm1::FileMenuSaveAsClick()
{
    if (!SaveDialog1->execute(this))
        return;
    // The RTF entry writes RTF whatever the name's extension; the PDF entry, a PDF.
    if (SaveDialog1->filterIndex() == pdfFilterIndex)
        saveAsPdf(this, RichEdit1, SaveDialog1->fileName());
    else
        RichEdit1->saveToFile(SaveDialog1->fileName());
}

void TForm1::FileMenuExitClick()
{
    close();
}

void TForm1::EditMenuCopyClick()
{
    RichEdit1->copyToClipboard();
}

void TForm1::EditMenuDeleteClick()
{
    const int answer = Application()->messageBox(
        QStringLiteral("作成した見本帳の内容を破棄します．\r\nよろしいですか"),
        QStringLiteral("見本帳の削除確認"), MB_OKCANCEL | MB_ICONEXCLAMATION);
    if (answer != IDOK)
        return;
    ListBox1->clear();
    RichEdit1->clearAll();
    showNoBook();
}

void TForm1::EditMenuSelectAllClick()
{
    RichEdit1->selectAllText();
}

void TForm1::RunMenuRunClick()
{
    runBookCommand(readRunSettings());
}

void TForm1::OptionMenuEnvClick()
{
    Form2->exec();
}

void TForm1::OptionMenuMessageClick()
{
    Form3->exec();
}

void TForm1::HelpMenuAboutClick()
{
    Form4->exec();
}

void TForm1::HelpMenuContentsClick()
{
    WinHelpA(this, Application()->helpFile(), HELP_CONTENTS, 0);
}

void TForm1::HelpMenuTopicClick()
{
    WinHelpA(this, Application()->helpFile(), HELP_FINDER, 0);
}

void TForm1::ApplicationIdle(bool &done)
{
    const bool hasLines = RichEdit1->lineCount() > 0;
    setEnabledIfChanged(FileMenuSaveAs, hasLines);
    setEnabledIfChanged(EditMenuSelectAll, hasLines);
    setEnabledIfChanged(EditMenuDelete, hasLines);
    const bool hasSelection = RichEdit1->selLength() > 0;
    setEnabledIfChanged(EditMenuCopy, hasSelection);
    setEnabledIfChanged(PopupMenuCopy, EditMenuCopy->isEnabled());
    done = true;
}

void TForm1::ApplicationHint()
{
    StatusBar1->setPanelText(TStatusBar::Panel::Hint, Application()->hint());
}

void TForm1::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // The program ends with its main window, whatever other window (help) is still open.
    QCoreApplication::quit();
}

void TForm1::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == RichEdit1) {
        if (event->type() == QEvent::ShortcutOverride &&
            isViewCommandKey(static_cast<QKeyEvent *>(event))) {
            event->ignore(); // leave the key to the menu command's shortcut
            return true;
        }
        if (event->type() == QEvent::KeyPress && isViewCommandKey(static_cast<QKeyEvent *>(event)))
            return true; // the command was disabled: the key does nothing
    }
    return QMainWindow::eventFilter(watched, event);
}
