#include "platform/core/SysUtils.h"

#include <QCoreApplication>

#include <limits>

Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

bool tryStrToInt(const QString &text, int &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return false;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (!negative && magnitude > std::numeric_limits<int>::max())
        return false;
    value = int(negative ? -magnitude : magnitude);
    return true;
}

int strToInt(const QString &text)
{
    int value = 0;
    if (!tryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' は整数ではありません").arg(text));
    return value;
}

QString formatYY(const QDateTime &when)
{
    return QStringLiteral("%1").arg(when.date().year() % 100, 2, 10, QLatin1Char('0'));
}

namespace {
// Lives in the application object's property so the platform keeps no global of its own.
const char *const clockProperty = "orbelainClock";
} // namespace

Q_DECLARE_METATYPE(ClockFunction)

void setClock(const ClockFunction &clock)
{
    if (auto *app = QCoreApplication::instance())
        app->setProperty(clockProperty, clock ? QVariant::fromValue(clock) : QVariant());
}

QDateTime now()
{
    if (auto *app = QCoreApplication::instance()) {
        const QVariant v = app->property(clockProperty);
        if (v.isValid())
            return v.value<ClockFunction>()();
    }
    return QDateTime::currentDateTime();
}
