#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QSet>
#include <QWidget>

#include <functional>

// Event hooks the walks and the start-up cases time the program with.
namespace EventHooks {

// Nanoseconds of CPU the whole process has used.
qint64 cpuNanoseconds();

// Wraps the handling of chosen event types of one object: before() may drop the event
// (return false), after() runs once the object has handled it. The handler itself runs
// inside the hook, so after() sees its whole cost and its result.
class Around : public QObject
{
public:
    using Before = std::function<bool(QEvent *event)>;
    using After = std::function<void(QEvent *event)>;
    Around(QObject *watched, QSet<QEvent::Type> types, Before before, After after);
    ~Around() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *m_watched;
    QSet<QEvent::Type> m_types;
    Before m_before;
    After m_after;
    bool m_inside = false;
};

// Times the opening of a window: from start() to the first moment the event loop is
// idle once a widget of a window that matches has painted. Then runs then(window) once.
class OpenClock : public QObject
{
public:
    using Match = std::function<bool(QWidget *window)>;
    using Then = std::function<void(QWidget *window)>;
    OpenClock(const QElapsedTimer &clock, Match match, Then then);
    ~OpenClock() override;
    void start();
    bool opened() const { return m_openedAt >= 0; }
    // Nanoseconds from start() to the window shown and idle; -1 before.
    qint64 elapsed() const { return m_openedAt < 0 ? -1 : m_openedAt - m_startedAt; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void idle();

    const QElapsedTimer &m_clock;
    Match m_match;
    Then m_then;
    QWidget *m_painted = nullptr;
    qint64 m_startedAt = -1;
    qint64 m_openedAt = -1;
    QMetaObject::Connection m_idle;
};

} // namespace EventHooks
