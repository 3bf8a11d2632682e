#include "EventHooks.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <utility>

#include <time.h>

namespace EventHooks {

qint64 cpuNanoseconds()
{
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        qFatal("no process CPU clock");
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Around::Around(QObject *watched, QSet<QEvent::Type> types, Before before, After after)
    : m_watched(watched), m_types(std::move(types)), m_before(std::move(before)),
      m_after(std::move(after))
{
    watched->installEventFilter(this);
}

Around::~Around()
{
    m_watched->removeEventFilter(this);
}

bool Around::eventFilter(QObject *watched, QEvent *event)
{
    if (m_inside || watched != m_watched || !m_types.contains(event->type()))
        return false;
    if (m_before && !m_before(event))
        return true;
    // Handled here, by the object's other filters and itself, so the hook can see
    // when it is done.
    m_inside = true;
    QCoreApplication::sendEvent(watched, event);
    m_inside = false;
    if (m_after)
        m_after(event);
    return true;
}

OpenClock::OpenClock(const QElapsedTimer &clock, Match match, Then then)
    : m_clock(clock), m_match(std::move(match)), m_then(std::move(then))
{
    QCoreApplication::instance()->installEventFilter(this);
    m_idle = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     this, &OpenClock::idle);
}

OpenClock::~OpenClock()
{
    QCoreApplication::instance()->removeEventFilter(this);
    disconnect(m_idle);
}

void OpenClock::start()
{
    m_painted = nullptr;
    m_openedAt = -1;
    m_startedAt = m_clock.nsecsElapsed();
}

bool OpenClock::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_startedAt >= 0 && !m_painted &&
        watched->isWidgetType()) {
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (m_match(window))
            m_painted = window;
    }
    return false;
}

void OpenClock::idle()
{
    if (!m_painted || m_openedAt >= 0)
        return;
    m_openedAt = m_clock.nsecsElapsed();
    if (m_then) {
        // Not from inside the dispatcher's notification.
        QWidget *window = m_painted;
        QMetaObject::invokeMethod(
            this, [this, window] { m_then(window); }, Qt::QueuedConnection);
    }
}

} // namespace EventHooks
