#include "platform/core/ModalWindow.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class MinimizeRefuser : public QObject
{
public:
    explicit MinimizeRefuser(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowStateChange &&
            m_window->isModal() && (m_window->windowState() & Qt::WindowMinimized)) {
            // After the state change has been handled: restoring inside it is undone
            // by what follows it.
            QPointer<QWidget> window = m_window;
            QTimer::singleShot(0, this, [window] {
                if (!window || !window->isVisible() ||
                    !(window->windowState() & Qt::WindowMinimized))
                    return;
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                window->raise();
                window->activateWindow();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

void refuseMinimizing(QWidget *window)
{
    new MinimizeRefuser(window);
}
