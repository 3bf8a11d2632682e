#include "platform/help/HelpViewer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHelpEngine>
#include <QHelpLink>
#include <QMessageBox>
#include <QWidget>

#include "platform/core/Application.h"
#include "platform/help/HelpFile.h"
#include "platform/help/HelpPopup.h"
#include "platform/help/HelpTopicsDialog.h"
#include "platform/help/HelpWindow.h"

namespace {

const char viewerName[] = "OrbelainHelpViewer";

} // namespace

HelpViewer::HelpViewer(QObject *parent) : QObject(parent)
{
    setObjectName(QLatin1String(viewerName));
    // Help closes with the program.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &HelpViewer::release);
}

HelpViewer::~HelpViewer()
{
    release();
}

HelpViewer *HelpViewer::instance()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto *viewer =
        app->findChild<HelpViewer *>(QLatin1String(viewerName), Qt::FindDirectChildrenOnly);
    return viewer ? viewer : new HelpViewer(app);
}

QString HelpViewer::contextIdentifier(quintptr context)
{
    return QStringLiteral("context-%1").arg(context);
}

QString HelpViewer::contentsIdentifier()
{
    return QStringLiteral("contents");
}

HelpWindow *HelpViewer::helpWindow() const
{
    return m_window;
}

HelpTopicsDialog *HelpViewer::topicsDialog() const
{
    return m_finder;
}

HelpPopup *HelpViewer::popup() const
{
    return m_popup;
}

void HelpViewer::release()
{
    delete m_popup;
    delete m_window;
    // The engine first: the topics dialog holds the engine's widgets, which the engine
    // uses while it lives.
    m_engine.reset();
    delete m_finder;
    m_file.reset();
    m_helpFile.clear();
    m_engineSpoilt = false;
}

bool HelpViewer::request(QWidget *window, const QString &helpFile, unsigned command, quintptr data)
{
    if (m_recorder) {
        m_recorder(window, helpFile, command, data);
        return true;
    }
    if (command != HELP_CONTEXT && command != HELP_CONTENTS && command != HELP_FINDER &&
        command != HELP_CONTEXTPOPUP)
        return false;
    if (!open(helpFile))
        return false;
    QWidget *owner = window ? window->window() : nullptr;
    switch (command) {
    case HELP_CONTENTS:
        return showTopic(owner, topic(contentsIdentifier()));
    case HELP_FINDER:
        showFinder(owner);
        return true;
    default:
        break;
    }
    const QUrl url = topic(contextIdentifier(data));
    if (!url.isValid()) {
        report(QStringLiteral("ヘルプ ファイル %1 にトピック %2 がありません。")
                   .arg(QDir::toNativeSeparators(m_helpFile))
                   .arg(data));
        return false;
    }
    return command == HELP_CONTEXT ? showTopic(owner, url) : showPopup(owner, url);
}

bool HelpViewer::open(const QString &helpFile)
{
    if (m_engine && !m_engineSpoilt && helpFile == m_helpFile)
        return true;
    release();
    const QFileInfo info(helpFile);
    // Looked at first, because the help engine would make a missing collection file.
    if (helpFile.isEmpty() || !info.isFile() || !info.isReadable()) {
        reportCannotOpen(helpFile);
        return false;
    }
    // One file holds the whole help: the help engine's contents and keywords, and our own
    // tables of the pages and their search index. It is read, never written: it may stand in
    // a folder the user cannot write.
    auto file = std::make_unique<HelpFile>();
    auto engine = std::make_unique<QHelpEngine>(info.absoluteFilePath());
    engine->setReadOnly(true);
    // A help file that opens but lacks what it refers to (its pages, its index, the contents
    // topic) is no more use than a missing one, and is reported the same way.
    if (!engine->setupData() || engine->registeredDocumentations().isEmpty() ||
        !file->open(info.absoluteFilePath())) {
        reportCannotOpen(helpFile);
        return false;
    }
    const QList<QHelpLink> contents = engine->documentsForIdentifier(contentsIdentifier());
    if (contents.isEmpty() || file->page(contents.first().url).isEmpty()) {
        reportCannotOpen(helpFile);
        return false;
    }
    m_engine = std::move(engine);
    m_file = std::move(file);
    m_helpFile = helpFile;
    return true;
}

bool HelpViewer::hasPage(const QUrl &url) const
{
    return url.isValid() && m_file && !m_file->page(url).isEmpty();
}

void HelpViewer::reportCannotOpen(const QString &helpFile) const
{
    report(QStringLiteral("ヘルプ ファイル %1 を開けません。")
               .arg(QDir::toNativeSeparators(helpFile)));
}

QUrl HelpViewer::topic(const QString &identifier) const
{
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(identifier);
    return links.isEmpty() ? QUrl() : links.first().url;
}

void HelpViewer::report(const QString &text) const
{
    const QString caption = QStringLiteral("ヘルプ");
    if (auto *app = qobject_cast<TApplication *>(QCoreApplication::instance()))
        app->messageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
    else
        QMessageBox::warning(nullptr, caption, text);
}

bool HelpViewer::showTopic(QWidget *owner, const QUrl &url)
{
    if (!url.isValid())
        return false;
    // A help file that names a topic but lacks its page is damaged: it says so rather than
    // show an empty window.
    if (!hasPage(url)) {
        reportCannotOpen(m_helpFile);
        return false;
    }
    if (!m_window) {
        m_window = new HelpWindow(*m_engine, *m_file);
        connect(m_window, &HelpWindow::contentsRequested, this,
                [this] { showTopic(m_window->parentWidget(), topic(contentsIdentifier())); });
        connect(m_window, &HelpWindow::finderRequested, this,
                [this] { showFinder(m_window->parentWidget()); });
    }
    adopt(m_window, owner);
    m_window->showTopic(url);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

void HelpViewer::showFinder(QWidget *owner)
{
    if (!m_finder) {
        m_finder = new HelpTopicsDialog(*m_engine, *m_file);
        connect(m_finder, &HelpTopicsDialog::topicChosen, this,
                [this](const QUrl &url) { showTopic(m_finder->parentWidget(), url); });
        connect(m_finder, &QObject::destroyed, this, [this] {
            if (m_engine)
                m_engineSpoilt = true;
        });
    }
    adopt(m_finder, owner);
    m_finder->show();
    m_finder->raise();
    m_finder->activateWindow();
}

bool HelpViewer::showPopup(QWidget *owner, const QUrl &url)
{
    if (!hasPage(url)) {
        reportCannotOpen(m_helpFile);
        return false;
    }
    if (!m_popup)
        m_popup = new HelpPopup(*m_file);
    adopt(m_popup, owner);
    m_popup->showTopic(url, QCursor::pos());
    return true;
}

// Makes a help window a window of the window that asked for it: a modal dialog does not
// block the help it asked for, and the help goes when its owner goes.
void HelpViewer::adopt(QWidget *widget, QWidget *owner)
{
    if (owner == widget || (owner && owner->window() == widget))
        owner = nullptr;
    if (widget->parentWidget() != owner) {
        const bool shown = widget->isVisible();
        const QRect geometry = widget->geometry();
        widget->setParent(owner, widget->windowFlags());
        if (shown)
            widget->setGeometry(geometry);
    }
    if (owner)
        owner->installEventFilter(this);
}

bool HelpViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType())
        ownerHidden(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

// The window that asked for help has closed. The pop-up closes with it; the help window
// and the topics dialog move to the window below it when that is still open (a dialog's
// main window), and otherwise close too.
void HelpViewer::ownerHidden(QWidget *owner)
{
    QWidget *next = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
    if (next && !next->isVisible())
        next = nullptr;
    if (m_popup && m_popup->parentWidget() == owner) {
        m_popup->hide();
        adopt(m_popup, nullptr);
    }
    for (QWidget *widget : {static_cast<QWidget *>(m_window), static_cast<QWidget *>(m_finder)}) {
        if (!widget || widget->parentWidget() != owner)
            continue;
        const bool shown = widget->isVisible();
        if (!next)
            widget->hide();
        adopt(widget, next);
        if (next && shown)
            widget->show();
    }
    owner->removeEventFilter(this);
}
