#include "platform/help/HelpKeyFilter.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWhatsThis>

#include "platform/core/Application.h"
#include "platform/core/PropertyNames.h"
#include "platform/help/WinHelp.h"

namespace {

int contextOf(const QObject *object)
{
    return object ? object->property(PropertyName::helpContext).toInt() : 0;
}

HelpKeyFilter *helpKeysOf(const QWidget *widget)
{
    return HelpKeyFilter::of(widget);
}

// Pop-ups (menus, the lists of combo boxes) belong to the window of their parent; any
// other window stands on its own.
bool standsAlone(const QWidget *widget)
{
    return widget->isWindow() && widget->windowType() != Qt::Popup &&
           widget->windowType() != Qt::ToolTip;
}

// The window whose help keys serve a widget: the first window upwards that has them.
QWidget *servingWindow(QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (helpKeysOf(widget))
            return widget;
        if (standsAlone(widget))
            return nullptr;
    }
    return nullptr;
}

// The nearest context upwards from a control, up to its window.
int controlContext(QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (const int context = contextOf(widget))
            return context;
        if (helpKeysOf(widget) || standsAlone(widget))
            break;
    }
    return 0;
}

// A highlighted menu item's context, or its nearest enclosing menu's.
int menuItemContext(const QAction *item, QMenu *menu)
{
    if (const int context = contextOf(item))
        return context;
    for (; menu; menu = qobject_cast<QMenu *>(menu->parentWidget())) {
        if (const int context = contextOf(menu->menuAction()))
            return context;
    }
    return 0;
}

} // namespace

HelpKeyFilter::HelpKeyFilter(QWidget *window, unsigned command)
    : QObject(window), m_window(window), m_command(command)
{
    qApp->installEventFilter(this);
}

bool HelpKeyFilter::serves(QWidget *target) const
{
    return target && servingWindow(target) == m_window;
}

int HelpKeyFilter::contextFor(QWidget *target) const
{
    if (auto *menu = qobject_cast<QMenu *>(target)) {
        if (const QAction *item = menu->activeAction())
            return menuItemContext(item, menu);
        // An open menu with nothing highlighted: the control that has the focus.
        QWidget *focus = m_window->focusWidget();
        return controlContext(focus ? focus : m_window);
    }
    if (auto *bar = qobject_cast<QMenuBar *>(target)) {
        if (const QAction *item = bar->activeAction())
            return contextOf(item);
    }
    return controlContext(target);
}

void HelpKeyFilter::send(int context) const
{
    if (context == 0)
        return;
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    WinHelpA(m_window, app ? app->helpFile() : QString(), m_command, quintptr(context));
}

// Help asked from a menu closes the menu, so that the help can be read.
void HelpKeyFilter::closeMenus() const
{
    for (int i = 0; i < 8; ++i) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !serves(menu))
            return;
        menu->close();
        if (QApplication::activePopupWidget() == menu)
            return;
    }
}

bool HelpKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || !watched->isWidgetType())
            return false;
        auto *target = static_cast<QWidget *>(watched);
        if (!serves(target))
            return false;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier) {
            const bool fromMenu = qobject_cast<QMenu *>(target) != nullptr;
            send(contextFor(target));
            if (fromMenu)
                closeMenus();
            return true;
        }
        if (modifiers == Qt::ShiftModifier && m_command == HELP_CONTEXTPOPUP) {
            QWhatsThis::enterWhatsThisMode();
            return true;
        }
        return false;
    }
    case QEvent::QueryWhatsThis:
        // Every control of a window with pop-up help has something to say.
        if (m_command == HELP_CONTEXTPOPUP && watched->isWidgetType() &&
            serves(static_cast<QWidget *>(watched))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::WhatsThis: {
        if (m_command != HELP_CONTEXTPOPUP || !watched->isWidgetType() ||
            !serves(static_cast<QWidget *>(watched)))
            return false;
        const int context = contextFor(static_cast<QWidget *>(watched));
        event->accept();
        // The "what's this" mode is inside its own event handling here: leave it, and ask
        // for the pop-up, once that has returned.
        QTimer::singleShot(0, this, [this, context] {
            QWhatsThis::leaveWhatsThisMode();
            send(context);
        });
        return true;
    }
    default:
        return false;
    }
}

HelpKeyFilter *HelpKeyFilter::of(const QWidget *window)
{
    return window->findChild<HelpKeyFilter *>(QString(), Qt::FindDirectChildrenOnly);
}
