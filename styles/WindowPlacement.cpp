#include "styles/WindowPlacement.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstddef>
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

// An atom's number on the X server, asked for once per name.
xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name, std::size_t length)
{
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(length), name), nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether a mouse button is held: a window that moves meanwhile is being dragged.
bool buttonHeld(xcb_connection_t *connection)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    const Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr));
    return pointer && (pointer->mask & (XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 |
                                        XCB_KEY_BUT_MASK_BUTTON_3)) != 0;
}

// The frame the window manager gave the last window of the program it told us about.
QMargins lastKnownFrame;

// While the frame or the window's place is still changing, the window is looked at this
// often.
constexpr int watchInterval = 20;
// The frame has settled once it has stood where it belongs this long, by the clock.
constexpr qint64 stillMs = 200;
// How long it waits for a frame: on a loaded machine the window manager may take seconds
// to frame a window. Measured on the clock, since a busy event loop delays the ticks.
constexpr qint64 frameWaitMs = 30000;
// A window manager may still move or re-frame a window a second after it framed it, when
// the frame has already stood still: until then any change to the window is answered.
constexpr qint64 settleMs = 1500;
// A window manager that keeps moving the window elsewhere is given in to after this long.
constexpr qint64 framedWatchMs = 5000;

// Places a window at its showing and judges the first placement until the window manager
// has framed it and the frame has settled where it belongs. The judging is driven by what
// the window system reports (the window's moves and resizes, and on X its configure,
// reparent and map notices and its frame extents): the window is looked at every few
// milliseconds only while something still changes, and not at all once the frame has
// settled.
class FramePlacer : public QObject, public QAbstractNativeEventFilter
{
public:
    FramePlacer(QWidget *window, bool everyShowing, QSize outerSize)
        : QObject(window), m_window(window), m_everyShowing(everyShowing), m_outerSize(outerSize)
    {
        // Named, so that a test can tell whether it still runs.
        m_watch->setObjectName(QStringLiteral("placementWatch"));
        m_watch->setInterval(watchInterval);
        connect(m_watch, &QTimer::timeout, this, &FramePlacer::watch);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::Show:
            if (!event->spontaneous() && (m_everyShowing || !m_placed))
                startJudging();
            break;
        case QEvent::Hide: // hidden or minimised: what follows is no first placement
            endJudging();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            changed();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (!m_judging || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        xcb_window_t window = XCB_WINDOW_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY:
            window = reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            window = reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window;
            break;
        case XCB_MAP_NOTIFY:
            window = reinterpret_cast<const xcb_map_notify_event_t *>(event)->window;
            break;
        case XCB_PROPERTY_NOTIFY: {
            // The frame's margins change with no move of the window.
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (property->atom == m_extentsAtom)
                window = property->window;
            break;
        }
        default:
            break;
        }
        if (window != XCB_WINDOW_NONE && window == m_windowId)
            changed();
        else if (judgedEnough())
            endJudging(); // no timer is left to end it
        return false;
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

    void startJudging()
    {
        m_placed = true;
        place(ownFrame().isNull() ? lastKnownFrame : ownFrame());
        // Where no window manager runs, no frame comes: the client area is the window,
        // and nothing is left to watch for.
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection || !windowManagerRuns()) {
            endJudging();
            return;
        }
        if (m_extentsAtom == XCB_ATOM_NONE) {
            static constexpr char name[] = "_NET_FRAME_EXTENTS";
            m_extentsAtom = atomNamed(connection, name, sizeof name - 1);
        }
        m_windowId = xcb_window_t(m_window->winId());
        m_shown.start();
        m_framed.invalidate();
        m_still.start();
        if (!m_judging)
            qGuiApp->installNativeEventFilter(this);
        m_judging = true;
        m_watch->start();
    }

    void endJudging()
    {
        m_watch->stop();
        if (m_judging)
            qGuiApp->removeNativeEventFilter(this);
        m_judging = false;
        m_sizeFinal = true;
    }

    // Whether the first placement has been judged long enough: the frame known for a
    // while and standing still where it belongs, or the window manager given in to.
    bool judgedEnough() const
    {
        return m_framed.isValid() && (m_framed.hasExpired(framedWatchMs) ||
                                      (m_framed.hasExpired(settleMs) && !m_watch->isActive()));
    }

    // Something about the window changed: look at it again until it stands still. Once the
    // first placement has been judged, a move is the user's (or the window manager's on
    // the user's behalf), and never fought.
    void changed()
    {
        if (!m_judging)
            return;
        if (judgedEnough()) {
            endJudging();
            return;
        }
        m_still.start();
        if (!m_watch->isActive()) {
            const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            if (x11 && buttonHeld(x11->connection())) {
                endJudging(); // dragged at once: the user has placed it
                return;
            }
            m_watch->start();
        }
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
        // A window's position is that of its frame. It is placed by its client area:
        // QWidget::move() takes off the frame the widget last heard of with a move, which
        // lags behind when the window manager re-frames the window without moving it.
        m_target = area.topLeft();
        m_window->setGeometry(
            QRect(m_target + QPoint(frame.left(), frame.top()), m_window->size()));
    }

    void watch()
    {
        const QMargins frame = ownFrame();
        if (frame.isNull()) {
            // No frame yet (or a window manager that draws none): the client area is the
            // window.
            if (m_shown.hasExpired(frameWaitMs))
                endJudging();
            return;
        }
        if (!m_framed.isValid())
            m_framed.start();
        lastKnownFrame = frame;
        // A window manager places a window it has not framed yet by its client area, and
        // may answer a move before its own first placement: place again until the frame
        // stands still where it belongs.
        const QWindow *handle = m_window->windowHandle();
        if (frame != m_used || handle->frameGeometry().topLeft() != m_target) {
            if (m_framed.hasExpired(framedWatchMs)) {
                endJudging();
                return;
            }
            place(frame);
            m_still.start();
        } else if (m_still.hasExpired(stillMs)) {
            // Settled: nothing to look at until the window system reports a change.
            m_watch->stop();
            if (m_framed.hasExpired(settleMs))
                endJudging();
        }
    }

    QWidget *m_window;
    const bool m_everyShowing;
    const QSize m_outerSize;
    QTimer *const m_watch = new QTimer(this);
    QMargins m_used;
    QPoint m_target;
    QElapsedTimer m_shown;
    QElapsedTimer m_framed; // since the frame was first known, invalid until then
    QElapsedTimer m_still;  // since the window last changed
    bool m_judging = false;
    bool m_placed = false;
    xcb_window_t m_windowId = XCB_WINDOW_NONE;
    xcb_atom_t m_extentsAtom = XCB_ATOM_NONE;
    QMargins m_sizedFor; // in device pixels
    bool m_sizeFinal = false;
};

} // namespace

void centreByFrame(QWidget *window, bool everyShowing, QSize outerSize)
{
    new FramePlacer(window, everyShowing, outerSize);
}
