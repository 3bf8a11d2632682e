#include "styles/WindowPlacement.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The frame an X window manager put around the window, in device pixels, as it tells it
// (_NET_FRAME_EXTENTS); null where it tells none, or off X.
QMargins frameExtents(const QWindow *window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return QMargins();
    static constexpr char name[] = "_NET_FRAME_EXTENTS";
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return QMargins();
    const Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, xcb_window_t(window->winId()),
                                                atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr));
    if (!property || property->type != XCB_ATOM_CARDINAL || property->format != 32 ||
        xcb_get_property_value_length(property.get()) != 4 * 4)
        return QMargins();
    // Left, right, top, bottom.
    const auto *extents = static_cast<const quint32 *>(xcb_get_property_value(property.get()));
    for (int i = 0; i < 4; ++i) {
        if (extents[i] > 0xffff) // no frame is that wide: a damaged property
            return QMargins();
    }
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

// Whether an X window manager that follows the desktop conventions runs (it names its
// check window on the root window); false off X, where no window manager frames windows.
bool windowManagerRuns()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    static constexpr char name[] = "_NET_SUPPORTING_WM_CHECK";
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return property && property->type == XCB_ATOM_WINDOW && property->format == 32 &&
           xcb_get_property_value_length(property.get()) == 4;
}

// The frame in device pixels: as the window manager tells it where it does, since Qt
// rounds a frame's margins to whole logical pixels (at scale 2 openbox's 1 px border
// counts as 2); else Qt's margins, scaled.
QMargins deviceFrame(const QWindow *window, const QMargins &frame)
{
    const QMargins told = frameExtents(window);
    return told.isNull() ? frame * window->devicePixelRatio() : told;
}

// The client area that makes the window outerSize logical pixels outside in a frame of
// device pixels; the client area being a whole number of logical pixels, as near as that
// allows.
QSize clientSizeFor(const QWindow *window, QSize outerSize, const QMargins &device)
{
    const qreal ratio = window->devicePixelRatio();
    const QSizeF client = QSizeF(outerSize) * ratio -
                          QSizeF(device.left() + device.right(), device.top() + device.bottom());
    return (client / ratio).toSize();
}

// The frame the window manager gave the last window of the program it told us about.
QMargins lastKnownFrame;

// A window that has just been shown is looked at this often for its frame.
constexpr int watchInterval = 20;
// How long it waits for a frame: on a loaded machine the window manager may take seconds
// to frame a window. Measured on the clock, since a busy event loop delays the ticks.
constexpr qint64 frameWaitMs = 30000;
// How long the frame is watched once known.
constexpr qint64 framedWatchMs = 5000;
// Ticks the frame must stand where it belongs before the watch ends.
constexpr int steadyTicks = 10;
// A window manager may still move a window a second after it framed it.
constexpr qint64 settleMs = 1500;

class FramePlacer : public QObject
{
public:
    FramePlacer(QWidget *window, bool everyShowing, QSize outerSize)
        : QObject(window), m_window(window), m_everyShowing(everyShowing), m_outerSize(outerSize)
    {
        m_watch.setInterval(watchInterval);
        connect(&m_watch, &QTimer::timeout, this, &FramePlacer::watch);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && !event->spontaneous() &&
            (m_everyShowing || !m_placed)) {
            m_placed = true;
            place(ownFrame().isNull() ? lastKnownFrame : ownFrame());
            m_shown.start();
            m_framed.invalidate();
            m_steady = 0;
            // Where no window manager runs, no frame comes: the client area is the window,
            // and nothing is left to watch for.
            if (windowManagerRuns()) {
                m_watch.start();
            } else {
                m_watch.stop();
                m_sizeFinal = true;
            }
        } else if (watched == m_window && event->type() == QEvent::Hide) {
            m_watch.stop();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMargins ownFrame() const
    {
        const QWindow *handle = m_window->windowHandle();
        if (!handle)
            return QMargins();
        // While the window manager reparents the window, its frame may still be the
        // 1 x 1 placeholder, and the margins derived from it negative: no frame yet.
        const QMargins frame = handle->frameMargins();
        if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
            return QMargins();
        return frame;
    }

    void place(const QMargins &frame)
    {
        m_used = frame;
        // Sized by the frame the window manager settles on (it may tell a first one and
        // then another), but only while the first showing is being watched: later sizes
        // are the user's.
        const QWindow *handle = m_window->windowHandle();
        if (m_outerSize.isValid() && !frame.isNull() && !m_sizeFinal && handle) {
            const QMargins device = deviceFrame(handle, frame);
            if (device != m_sizedFor) {
                m_sizedFor = device;
                m_window->resize(clientSizeFor(handle, m_outerSize, device));
            }
        }
        const QScreen *screen = m_window->screen();
        if (!screen)
            return;
        const QSize outer = m_window->size().grownBy(frame);
        QRect area(QPoint(0, 0), outer);
        area.moveCenter(screen->availableGeometry().center());
        // A window's position is that of its frame.
        m_target = area.topLeft();
        m_window->move(m_target);
    }

    void watch()
    {
        const QMargins frame = ownFrame();
        if (frame.isNull()) {
            // No window manager, or one that draws no frame (or not yet): the client area
            // is the window.
            if (m_shown.hasExpired(frameWaitMs))
                m_watch.stop();
            return;
        }
        if (!m_framed.isValid())
            m_framed.start();
        lastKnownFrame = frame;
        // A window manager places a window it has not framed yet by its client area, and
        // may answer a move before its own first placement: place again until the frame
        // has stood where it belongs for a while.
        const QWindow *handle = m_window->windowHandle();
        if (frame != m_used || handle->frameGeometry().topLeft() != m_target) {
            place(frame);
            m_steady = 0;
        } else if ((++m_steady >= steadyTicks && m_framed.hasExpired(settleMs)) ||
                   m_framed.hasExpired(framedWatchMs)) {
            m_watch.stop();
            m_sizeFinal = true;
        }
    }

    QWidget *m_window;
    const bool m_everyShowing;
    const QSize m_outerSize;
    QTimer m_watch;
    QMargins m_used;
    QPoint m_target;
    QElapsedTimer m_shown;
    QElapsedTimer m_framed; // since the frame was first known, invalid until then
    int m_steady = 0;
    bool m_placed = false;
    QMargins m_sizedFor; // in device pixels
    bool m_sizeFinal = false;
};

} // namespace

void centreByFrame(QWidget *window, bool everyShowing, QSize outerSize)
{
    new FramePlacer(window, everyShowing, outerSize);
}
