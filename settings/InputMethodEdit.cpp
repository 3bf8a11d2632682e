#include "settings/InputMethodEdit.h"

#include <QGuiApplication>
#include <QInputMethod>

void InputMethodEdit::setInputMethodAllowed(bool allowed)
{
    m_allowed = allowed;
    setInputMethodHints(allowed ? Qt::ImhNone : Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    // Commits a composition in progress and tells the input context when the edit has
    // the focus.
    setAttribute(Qt::WA_InputMethodEnabled, allowed);
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

QVariant InputMethodEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return inputMethodQuery(query, QVariant());
}

QVariant InputMethodEdit::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const
{
    if (query == Qt::ImEnabled && !m_allowed)
        return false;
    return QLineEdit::inputMethodQuery(query, std::move(argument));
}
