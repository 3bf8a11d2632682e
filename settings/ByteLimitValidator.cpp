#include "settings/ByteLimitValidator.h"

#include <algorithm>

#include "platform/core/Cp932.h"

ByteLimitValidator::ByteLimitValidator(int maxBytes, QObject *parent)
    : QValidator(parent), m_maxBytes(maxBytes)
{}

QValidator::State ByteLimitValidator::validate(QString &input, int &pos) const
{
    if (Cp932::byteLength(input) <= m_maxBytes)
        return Acceptable;
    // The edit puts the cursor right after what was inserted, and the text before the
    // insertion fitted: keep the text after the cursor and as much before it as fits.
    const QString tail = input.mid(pos);
    const int room = std::max(0, m_maxBytes - Cp932::byteLength(tail));
    const QString head = Cp932::leftBytes(input.left(pos), room);
    input = head + tail;
    pos = int(head.size());
    return Acceptable;
}
