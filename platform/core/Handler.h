#pragma once

#include <QAbstractButton>
#include <QObject>

#include <utility>

#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"

// The class library's rule for event handlers: what escapes one is shown by the
// exception display and the program goes on. Exceptions must not unwind through Qt's
// signal machinery, so every handler is connected through these.

template <typename F> void runGuarded(F &&f)
{
    try {
        std::forward<F>(f)();
    } catch (const Exception &e) {
        Application()->showException(e);
    } catch (const std::exception &e) {
        Application()->showException(e);
    }
}

// Connects a signal to a handler without arguments (the sender is not used).
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectHandler(Sender *sender, Signal signal, Receiver *receiver,
                                       void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver, [receiver, handler](auto &&...) {
        runGuarded([&] { (receiver->*handler)(); });
    });
}

// A radio button's click handler runs whenever the button becomes checked, by a click or
// by code, exactly as the class library's radio buttons do; setting the state it already
// has runs nothing.
template <typename Receiver>
QMetaObject::Connection connectRadioHandler(QAbstractButton *radio, Receiver *receiver,
                                            void (Receiver::*handler)())
{
    return QObject::connect(radio, &QAbstractButton::toggled, receiver,
                            [receiver, handler](bool checked) {
                                if (checked)
                                    runGuarded([&] { (receiver->*handler)(); });
                            });
}
