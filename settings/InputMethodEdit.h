#pragma once

#include <QLineEdit>
#include <QVariant>

// A line edit that can refuse the input method. Qt's input contexts (ibus, fcitx) ask
// the focus object whether it takes one through Qt::ImEnabled, and a plain line edit
// answers "enabled and writable" whatever its Qt::WA_InputMethodEnabled says; so the
// answer itself has to say no, on every path it is asked by.
class InputMethodEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    void setInputMethodAllowed(bool allowed);
    bool inputMethodAllowed() const { return m_allowed; }

    // Asked through QInputMethodQueryEvent.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Asked by name, as QInputMethod::queryFocusObject does.
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

private:
    bool m_allowed = true;
};
