#include "platform/help/HelpWindow.h"

#include <QAction>
#include <QHelpEngineCore>
#include <QToolBar>

#include "platform/help/HelpBrowser.h"

namespace {

// Room for a page of the help text beside nothing else: the window opens at this size.
constexpr QSize initialSize(560, 480);

} // namespace

HelpWindow::HelpWindow(QHelpEngineCore &engine, const HelpFile &file, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_browser(new HelpBrowser(file, this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Help is no part of the program's lifetime: it never keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    const QString title = engine.customValue(QStringLiteral("WindowTitle")).toString();
    setWindowTitle(title.isEmpty() ? QStringLiteral("ヘルプ") : title);
    setCentralWidget(m_browser);
    resize(initialSize);

    QToolBar *bar = addToolBar(QStringLiteral("ヘルプ"));
    bar->setMovable(false);
    bar->addAction(QStringLiteral("目次(&C)"), this, &HelpWindow::contentsRequested);
    bar->addAction(QStringLiteral("検索(&S)"), this, &HelpWindow::finderRequested);
    QAction *back = bar->addAction(QStringLiteral("戻る(&B)"), m_browser, &QTextBrowser::backward);
    QAction *forward =
        bar->addAction(QStringLiteral("進む(&F)"), m_browser, &QTextBrowser::forward);
    // A tool button shows its action's text without the mnemonic, and takes no Alt key
    // for it, unless the text is given as the button's own.
    for (QAction *action : bar->actions())
        action->setIconText(action->text());
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
}

void HelpWindow::showTopic(const QUrl &url)
{
    if (m_browser->source() != url)
        m_browser->setSource(url);
}

QUrl HelpWindow::topic() const
{
    return m_browser->source();
}
