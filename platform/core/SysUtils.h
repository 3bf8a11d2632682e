#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>

// The class library's exceptions: every failure the program reports is one of these,
// and the exception display shows its message.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

class EFCreateError : public Exception
{
public:
    using Exception::Exception;
};

class EOutOfResources : public Exception
{
public:
    using Exception::Exception;
};

// Text-to-integer conversion: optional sign and decimal digits, nothing else (no blanks).
// Raises EConvertError "'%s' は整数ではありません" otherwise, also on 32-bit overflow.
int strToInt(const QString &text);
bool tryStrToInt(const QString &text, int &value);

// The date format "yy": the last two digits of the year, always two digits.
QString formatYY(const QDateTime &when);

// The clock behind now(); tests set it to start the program in a given year.
using ClockFunction = std::function<QDateTime()>;
void setClock(const ClockFunction &clock); // an empty function restores the system clock
QDateTime now();
