#include "platform/core/Application.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>

#include "platform/core/PropertyNames.h"
#include "platform/core/SysUtils.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // aboutToBlock marks the moment the queue has become empty, in the main loop and in
    // every nested one (modal dialogs, message boxes); that is the idle pass.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TApplication::idle);
}

TApplication::~TApplication()
{
    while (!m_kept.empty())
        m_kept.pop_back();
}

TApplication *Application()
{
    return static_cast<TApplication *>(QCoreApplication::instance());
}

void TApplication::idle()
{
    if (m_inIdle)
        return;
    m_inIdle = true;
    // An exception here does not pass through notify(), so show it here.
    try {
        updateHint();
        bool done = true;
        if (m_onIdle)
            m_onIdle(done);
        // A handler that is not done asks for another idle pass: the loop goes round
        // again instead of waiting for the next event.
        if (!done)
            QAbstractEventDispatcher::instance()->wakeUp();
    } catch (const Exception &e) {
        showException(e);
    } catch (const std::exception &e) {
        showException(e);
    }
    m_inIdle = false;
}

namespace {

QString hintOf(const QObject *object)
{
    return object->property(PropertyName::hint).toString();
}

QString computeHint()
{
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        if (QAction *action = menu->activeAction())
            return hintOf(action);
        return QString();
    }
    QWidget *w = QApplication::widgetAt(QCursor::pos());
    for (; w; w = w->parentWidget()) {
        QString h = hintOf(w);
        if (!h.isEmpty() || w->isWindow())
            return h;
    }
    return QString();
}

} // namespace

void TApplication::updateHint()
{
    const QString hint = computeHint();
    if (hint == m_hint)
        return;
    m_hint = hint;
    if (m_onHint)
        m_onHint();
}

int TApplication::messageBox(const QString &text, const QString &caption, unsigned flags)
{
    if (m_messageBox)
        return m_messageBox(text, caption, flags);
    QMessageBox box;
    box.setWindowTitle(caption);
    // The program joins lines with CR LF; a label wants a plain line feed.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setWindowModality(Qt::ApplicationModal);
    if ((flags & 0xF0) == MB_ICONEXCLAMATION)
        box.setIcon(QMessageBox::Warning);
    else if ((flags & 0xF0) == MB_ICONSTOP)
        box.setIcon(QMessageBox::Critical);
    if ((flags & 0x0F) == MB_OKCANCEL) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
}

void TApplication::showException(const Exception &e)
{
    messageBox(e.message() + QLatin1Char('.'), m_title, MB_OK | MB_ICONSTOP);
}

void TApplication::showException(const std::exception &e)
{
    messageBox(QString::fromLocal8Bit(e.what()) + QLatin1Char('.'), m_title, MB_OK | MB_ICONSTOP);
}

void TApplication::processMessages()
{
    processEvents();
}

void TApplication::setScreenCursor(TCursor cursor)
{
    if (cursor == m_cursor)
        return;
    if (cursor == crHourGlass)
        setOverrideCursor(Qt::WaitCursor);
    else
        restoreOverrideCursor();
    m_cursor = cursor;
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // The class library catches what escapes an event handler, shows it and goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception &e) {
        showException(e);
    } catch (const std::exception &e) {
        showException(e);
    }
    return true;
}
