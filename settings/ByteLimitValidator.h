#pragma once

#include <QValidator>

// Keeps a line edit's text within a number of CP932 bytes (a character CP932 has not
// counts 2). What is typed or pasted past the limit is dropped, a whole character at a
// time, so a double-byte character is never cut in half.
class ByteLimitValidator : public QValidator
{
    Q_OBJECT
public:
    ByteLimitValidator(int maxBytes, QObject *parent);

    State validate(QString &input, int &pos) const override;
    int maxBytes() const { return m_maxBytes; }

private:
    int m_maxBytes;
};
