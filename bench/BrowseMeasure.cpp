#include "BrowseMeasure.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "EventHooks.h"
#include "platform/core/Application.h"
#include "platform/view/RichEdit.h"
#include "shell/Unit1.h"

namespace BrowseMeasure {

namespace {

using EventHooks::cpuNanoseconds;

// The process's read calls (read, pread and their kin, every thread's) and the bytes they
// brought, as the kernel counts them; {-1, -1} where it keeps no count.
struct ReadCount
{
    qint64 calls = -1;
    qint64 bytes = -1;
};

ReadCount readsSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    ReadCount count;
    if (!io.open(QIODevice::ReadOnly))
        return count;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("syscr:"))
            count.calls = line.mid(6).trimmed().toLongLong();
        else if (line.startsWith("rchar:"))
            count.bytes = line.mid(6).trimmed().toLongLong();
    }
    return count;
}

// Input events of a walk carry their number in their timestamp, above any that QTest
// or the window system gives.
constexpr quint64 tagBase = quint64(1) << 40;

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

struct ViewState
{
    int scroll = 0;
    int caret = 0;
    bool operator==(const ViewState &o) const { return scroll == o.scroll && caret == o.caret; }
    bool operator!=(const ViewState &o) const { return !(*this == o); }
};

ViewState stateOf(TRichEdit *view)
{
    return {view->verticalScrollBar()->value(), view->selStart()};
}

// Lets the view lay out and paint whatever is pending.
void settle(TRichEdit *view)
{
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    QCoreApplication::processEvents();
}

void toTop(TRichEdit *view)
{
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    settle(view);
}

// Posts input events from a thread of its own at a steady rate, as the window system
// delivers a held key or a moving mouse whether or not the program keeps up.
class Pacer
{
public:
    using Make = std::function<QEvent *(int i)>;
    Pacer(QObject *receiver, int count, qint64 intervalNs, const QElapsedTimer &clock)
        : m_receiver(receiver), m_count(count), m_interval(intervalNs), m_clock(clock),
          m_postedAt(size_t(count), -1)
    {}
    ~Pacer()
    {
        stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    // make(i) builds event i; last, when given, is posted once the events have stopped.
    void start(Make make, Make last)
    {
        m_thread = std::thread([this, make = std::move(make), last = std::move(last)] {
            const auto begin = std::chrono::steady_clock::now();
            for (int i = 0; i < m_count && !m_stop.load(); ++i) {
                std::this_thread::sleep_until(begin + std::chrono::nanoseconds(m_interval * i));
                if (m_stop.load())
                    break;
                m_postedAt[size_t(i)] = m_clock.nsecsElapsed();
                QCoreApplication::postEvent(m_receiver, make(i));
                m_posted.store(i + 1);
            }
            if (last)
                QCoreApplication::postEvent(m_receiver, last(m_posted.load()));
            m_finished.store(true);
            QAbstractEventDispatcher *dispatcher =
                QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
            if (dispatcher)
                dispatcher->wakeUp();
        });
    }
    void stop() { m_stop.store(true); }
    bool finished() const { return m_finished.load(); }
    int posted() const { return m_posted.load(); }
    int count() const { return m_count; }
    // Read only for an event already received: its posting happened before.
    qint64 postedAt(int i) const { return m_postedAt[size_t(i)]; }

private:
    QObject *m_receiver;
    int m_count;
    qint64 m_interval;
    const QElapsedTimer &m_clock;
    std::vector<qint64> m_postedAt;
    std::atomic<int> m_posted{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

// How far the view is behind its input: each input whose result is seen waits for the
// end of the next paint of the view.
struct Behind
{
    const Pacer &pacer;
    const QElapsedTimer &clock;
    std::vector<int> waiting; // inputs handled, their result not painted yet
    std::vector<qint64> lags;
    int paints = 0;
    qint64 lastPaint = -1;
    qint64 longestBetweenPaints = 0;

    void painted()
    {
        const qint64 now = clock.nsecsElapsed();
        for (int i : waiting)
            lags.push_back(now - pacer.postedAt(i));
        waiting.clear();
        if (lastPaint >= 0)
            longestBetweenPaints = std::max(longestBetweenPaints, now - lastPaint);
        lastPaint = now;
        ++paints;
    }
    // Waits for the pacer and the events it posted; inputs never painted count until now.
    void drain(const std::function<bool()> &allHandled)
    {
        QTimer tick; // wakes the wait below now and then
        tick.start(50);
        qint64 quietSince = -1;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (!pacer.finished() || !allHandled())
                continue;
            if (waiting.empty())
                break;
            const qint64 now = clock.nsecsElapsed();
            if (quietSince < 0)
                quietSince = now;
            if (now - quietSince > 2'000'000'000)
                break;
        }
        const qint64 now = clock.nsecsElapsed();
        unshown = int(waiting.size());
        for (int i : waiting)
            lags.push_back(now - pacer.postedAt(i));
        waiting.clear();
    }
    int unshown = 0;

    void record(const QString &prefix, QJsonObject &out) const
    {
        std::vector<qint64> sorted = lags;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) {
            return sorted.empty() ? -1.0 : ms(sorted[size_t(q * double(sorted.size() - 1))]);
        };
        out[prefix + QStringLiteral("BehindMaxMs")] = at(1.0);
        out[prefix + QStringLiteral("BehindMedianMs")] = at(0.5);
        out[prefix + QStringLiteral("Shown")] = qint64(lags.size()) - unshown;
        out[prefix + QStringLiteral("Unshown")] = unshown;
        out[prefix + QStringLiteral("Paints")] = paints;
        out[prefix + QStringLiteral("LongestBetweenPaintsMs")] = ms(longestBetweenPaints);
    }
};

// PageDown after PageDown, each with its paint, as fast as the program goes.
bool pageWalk(TRichEdit *view, const Budget &budget, QJsonObject &out)
{
    QScrollBar *bar = view->verticalScrollBar();
    int paints = 0;
    const EventHooks::Around paintHook(view->viewport(), {QEvent::Paint}, {},
                                       [&](QEvent *) { ++paints; });
    toTop(view);
    std::vector<qint64> pageCpu;
    int unchanged = 0;
    bool overBudget = false;
    QElapsedTimer wall;
    wall.start();
    const ReadCount readsBefore = readsSoFar();
    const qint64 start = cpuNanoseconds();
    while (bar->value() < bar->maximum()) {
        const ViewState before = stateOf(view);
        const int paintsBefore = paints;
        const qint64 c = cpuNanoseconds();
        QTest::keyClick(view, Qt::Key_PageDown);
        QCoreApplication::processEvents();
        if (paints == paintsBefore)
            view->viewport()->repaint();
        const qint64 now = cpuNanoseconds();
        pageCpu.push_back(now - c);
        if (stateOf(view) == before) {
            if (++unchanged == 3)
                break;
        } else {
            unchanged = 0;
        }
        if (double(now - start) / 1e9 > budget.walkCpuSeconds) {
            overBudget = true;
            break;
        }
    }
    const qint64 cpu = cpuNanoseconds() - start;
    const ReadCount readsAfter = readsSoFar();
    const bool atEnd = bar->value() == bar->maximum();
    const qint64 pages = qint64(pageCpu.size());
    if (pages > 0 && readsBefore.calls >= 0 && readsAfter.calls >= 0) {
        out[QStringLiteral("pageWalkReadCallsPerPage")] =
            double(readsAfter.calls - readsBefore.calls) / double(pages);
        out[QStringLiteral("pageWalkReadKiBPerPage")] =
            double(readsAfter.bytes - readsBefore.bytes) / 1024.0 / double(pages);
    }
    std::vector<qint64> sorted = pageCpu;
    std::sort(sorted.begin(), sorted.end());
    out[QStringLiteral("pageWalkPages")] = pages;
    out[QStringLiteral("pageWalkCpuMs")] = ms(cpu);
    out[QStringLiteral("pageWalkWallMs")] = ms(wall.nsecsElapsed());
    out[QStringLiteral("pageWalkCpuPerPageMs")] = pages ? ms(cpu) / double(pages) : -1.0;
    out[QStringLiteral("pageWalkCostliestPageMs")] = sorted.empty() ? -1.0 : ms(sorted.back());
    out[QStringLiteral("pageWalkMedianPageMs")] =
        sorted.empty() ? -1.0 : ms(sorted[sorted.size() / 2]);
    out[QStringLiteral("pageWalkAtEnd")] = atEnd;
    out[QStringLiteral("pageWalkOverBudget")] = overBudget;
    // How far down the book the walk got, for a walk stopped over budget.
    out[QStringLiteral("pageWalkReachedFraction")] =
        bar->maximum() > 0 ? double(bar->value()) / double(bar->maximum()) : 1.0;
    return atEnd && !overBudget;
}

// PageDown held from the top of the book to its end: autorepeat at 30 a second.
bool heldWalk(TRichEdit *view, const Budget &budget, QJsonObject &out)
{
    QScrollBar *bar = view->verticalScrollBar();
    toTop(view);
    QElapsedTimer clock;
    clock.start();
    // Enough presses for the book at one page each, with room to spare.
    const int pagesEstimate = bar->maximum() / std::max(1, bar->pageStep()) + 2;
    Pacer pacer(view, pagesEstimate * 2 + 30, 1'000'000'000 / 30, clock);
    Behind behind{pacer, clock, {}, {}};
    int handled = 0;
    bool stopped = false;
    bool atEnd = false;
    ViewState before;
    const EventHooks::Around keyHook(
        view, {QEvent::KeyPress},
        [&](QEvent *event) {
            const quint64 tag = static_cast<QKeyEvent *>(event)->timestamp();
            if (tag < tagBase)
                return true;
            ++handled;
            const int i = int(tag - tagBase);
            if (stopped || atEnd)
                return false;
            if (double(clock.nsecsElapsed() - pacer.postedAt(i)) / 1e9 > budget.behindSeconds) {
                stopped = true;
                pacer.stop();
                return false;
            }
            before = stateOf(view);
            return true;
        },
        [&](QEvent *event) {
            const quint64 tag = static_cast<QKeyEvent *>(event)->timestamp();
            if (tag >= tagBase && stateOf(view) != before)
                behind.waiting.push_back(int(tag - tagBase));
        });
    const EventHooks::Around paintHook(view->viewport(), {QEvent::Paint}, {}, [&](QEvent *) {
        behind.painted();
        if (bar->value() == bar->maximum() && !atEnd) {
            atEnd = true;
            pacer.stop();
        }
    });
    const qint64 cpuStart = cpuNanoseconds();
    pacer.start(
        [](int i) {
            auto *press =
                new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), i > 0);
            press->setTimestamp(tagBase + quint64(i));
            return press;
        },
        [](int) { return new QKeyEvent(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier); });
    behind.drain([&] { return handled >= pacer.posted(); });
    out[QStringLiteral("heldCpuMs")] = ms(cpuNanoseconds() - cpuStart);
    out[QStringLiteral("heldWallMs")] = ms(clock.nsecsElapsed());
    out[QStringLiteral("heldPresses")] = pacer.posted();
    out[QStringLiteral("heldAtEnd")] = bar->value() == bar->maximum();
    out[QStringLiteral("heldStopped")] = stopped;
    behind.record(QStringLiteral("held"), out);
    return bar->value() == bar->maximum() && !stopped && behind.unshown == 0;
}

QStyleOptionSlider sliderOption(const QScrollBar *bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return option;
}

// The scroll bar's slider dragged from the top to the bottom in 200 steps over 20 s.
bool drag(TRichEdit *view, const Budget &budget, QJsonObject &out)
{
    constexpr int steps = 200;
    constexpr qint64 stepNs = 100'000'000;
    QScrollBar *bar = view->verticalScrollBar();
    toTop(view);
    const QStyleOptionSlider option = sliderOption(bar);
    const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarGroove, bar);
    const QPoint grip = slider.center();
    // The slider's top travels from the groove's top to its bottom less the slider.
    const int travel = groove.height() - slider.height() + 2;
    std::vector<QPoint> points;
    for (int k = 1; k <= steps; ++k)
        points.push_back(grip + QPoint(0, travel * k / steps));
    const QPointingDevice *mouse = QPointingDevice::primaryPointingDevice();
    const QPoint toGlobal = bar->mapToGlobal(QPoint(0, 0));

    QElapsedTimer clock;
    clock.start();
    Pacer pacer(bar, steps, stepNs, clock);
    Behind behind{pacer, clock, {}, {}};
    int handled = 0;
    bool stopped = false;
    int before = 0;
    std::vector<int> superseded;
    int merged = 0;
    bool reachedBottom = false;
    bool released = false;
    const EventHooks::Around moveHook(
        bar, {QEvent::MouseMove, QEvent::MouseButtonRelease},
        [&](QEvent *event) {
            const quint64 tag = static_cast<QMouseEvent *>(event)->timestamp();
            if (event->type() == QEvent::MouseButtonRelease) {
                released = tag >= tagBase;
                return true;
            }
            if (tag < tagBase)
                return true;
            ++handled;
            const int i = int(tag - tagBase);
            if (stopped)
                return false;
            if (double(clock.nsecsElapsed() - pacer.postedAt(i)) / 1e9 > budget.behindSeconds) {
                stopped = true;
                pacer.stop();
                return false;
            }
            // The window system merges a move with the next one already queued.
            if (i + 1 < pacer.posted()) {
                superseded.push_back(i);
                ++merged;
                return false;
            }
            before = bar->value();
            return true;
        },
        [&](QEvent *event) {
            const quint64 tag = static_cast<QMouseEvent *>(event)->timestamp();
            if (event->type() != QEvent::MouseMove || tag < tagBase)
                return;
            reachedBottom = reachedBottom || bar->value() == bar->maximum();
            if (bar->value() != before) {
                behind.waiting.insert(behind.waiting.end(), superseded.begin(), superseded.end());
                behind.waiting.push_back(int(tag - tagBase));
            }
            superseded.clear();
        });
    const EventHooks::Around paintHook(view->viewport(), {QEvent::Paint}, {},
                                       [&](QEvent *) { behind.painted(); });

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    const bool grabbed = bar->isSliderDown();
    const qint64 cpuStart = cpuNanoseconds();
    pacer.start(
        [&points, mouse, toGlobal](int i) {
            const QPointF at = points[size_t(i)];
            auto *move = new QMouseEvent(QEvent::MouseMove, at, at, at + toGlobal, Qt::NoButton,
                                         Qt::LeftButton, Qt::NoModifier, mouse);
            move->setTimestamp(tagBase + quint64(i));
            return move;
        },
        [&points, mouse, toGlobal](int) {
            const QPointF at = points.back();
            auto *release = new QMouseEvent(QEvent::MouseButtonRelease, at, at, at + toGlobal,
                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier, mouse);
            release->setTimestamp(tagBase + steps);
            return release;
        });
    behind.drain([&] { return handled >= pacer.posted() && released; });
    // The slider reached the bottom; laying out the last screen may then lengthen the
    // book a little.
    const bool atEnd = reachedBottom;
    out[QStringLiteral("dragEndShortPx")] = bar->maximum() - bar->value();
    out[QStringLiteral("dragCpuMs")] = ms(cpuNanoseconds() - cpuStart);
    out[QStringLiteral("dragWallMs")] = ms(clock.nsecsElapsed());
    out[QStringLiteral("dragMoves")] = pacer.posted();
    out[QStringLiteral("dragMerged")] = merged;
    out[QStringLiteral("dragGrabbed")] = grabbed;
    out[QStringLiteral("dragAtEnd")] = atEnd;
    out[QStringLiteral("dragStopped")] = stopped;
    behind.record(QStringLiteral("drag"), out);
    return grabbed && atEnd && !stopped && behind.unshown == 0;
}

} // namespace

bool measureWalk(Walk walk, const Budget &budget, QJsonObject &out)
{
    TRichEdit *view = Form1->RichEdit1;
    Form1->resize(1200, 1000);
    settle(view);
    if (Form1->size() != QSize(1200, 1000)) {
        qWarning("the main window did not take the walk's size");
        return false;
    }
    out[QStringLiteral("viewport")] =
        QJsonArray{view->viewport()->width(), view->viewport()->height()};
    switch (walk) {
    case Walk::Pages:
        return pageWalk(view, budget, out);
    case Walk::Held:
        return heldWalk(view, budget, out);
    case Walk::Drag:
        return drag(view, budget, out);
    }
    return false;
}

bool deleteAll(QJsonObject &out)
{
    QElapsedTimer clock;
    clock.start();
    EventHooks::OpenClock box(
        clock, [](QWidget *window) { return qobject_cast<QMessageBox *>(window) != nullptr; },
        [](QWidget *window) {
            QAbstractButton *ok = static_cast<QMessageBox *>(window)->button(QMessageBox::Ok);
            if (ok)
                ok->click();
        });
    Application()->idle();
    if (!Form1->EditMenuDelete->isEnabled()) {
        qWarning("Delete all is disabled");
        return false;
    }
    box.start();
    Form1->EditMenuDelete->trigger();
    out[QStringLiteral("deleteBoxMs")] = ms(box.elapsed());
    QCoreApplication::processEvents();
    return box.opened() && Form1->RichEdit1->lineCount() == 0;
}

} // namespace BrowseMeasure
