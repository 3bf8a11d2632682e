#include "platform/view/BookText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>

#include "platform/view/BookFormat.h"

namespace {

int rangeEnd(const QTextDocument &document, int to)
{
    const int end = document.characterCount() - 1;
    return to < 0 || to > end ? end : to;
}

void appendEscaped(QString &out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case 0x2028:
            out += QLatin1String("<br>");
            break;
        default:
            out += c;
        }
    }
}

// A CSS string in single quotes, inside a double-quoted attribute.
QString cssString(const QString &text)
{
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == u'\'' || c == u'\\')
            out += u'\\';
        if (c == u'"')
            out += QLatin1String("&quot;");
        else if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c.unicode() < 0x20)
            out += u' ';
        else
            out += c;
    }
    out += u'\'';
    return out;
}

QString points(qreal value)
{
    return QString::number(value, 'g', 6) + QLatin1String("pt");
}

} // namespace

namespace BookText {

QString plainText(const QTextDocument &document, int from, int to)
{
    to = rangeEnd(document, to);
    from = std::clamp(from, 0, to);
    QString out;
    out.reserve(to - from);
    walkRange(
        document, from, to, [](const QTextBlock &) {},
        [&](const QTextFragment &fragment, int a, int b) {
            out += QStringView(fragment.text()).mid(a - fragment.position(), b - a);
        },
        [&](bool breakInRange) {
            if (breakInRange)
                out += u'\n';
        });
    out.replace(QChar(0x2028), u'\n');
    return out;
}

QString html(const QTextDocument &document, int from, int to)
{
    to = rangeEnd(document, to);
    from = std::clamp(from, 0, to);
    const QFont font = document.defaultFont();
    QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head>"
                                 "<body>\n");
    bool empty = true;
    walkRange(
        document, from, to,
        [&](const QTextBlock &block) {
            const QTextBlockFormat paragraph = block.blockFormat();
            const qreal first = paragraph.doubleProperty(BookFormat::FirstIndent);
            const qreal left = paragraph.doubleProperty(BookFormat::LeftIndent);
            out += QLatin1String("<p style=\"margin:0;white-space:pre");
            if (first != 0 || left != 0) {
                out += QLatin1String(";margin-left:") + points(first + left) +
                       QLatin1String(";text-indent:") + points(-left);
            }
            out += QLatin1String("\">");
            empty = true;
        },
        [&](const QTextFragment &fragment, int a, int b) {
            const QTextCharFormat format = fragment.charFormat();
            const QString face = format.hasProperty(BookFormat::FaceName)
                                     ? format.stringProperty(BookFormat::FaceName)
                                     : BookFormat::defaultFaceName();
            const qreal size = format.hasProperty(QTextFormat::FontPointSize)
                                   ? format.fontPointSize()
                                   : font.pointSizeF();
            out += QLatin1String("<span style=\"font-family:") + cssString(face);
            if (size > 0)
                out += QLatin1String(";font-size:") + points(size);
            out += QLatin1String("\">");
            appendEscaped(out, QStringView(fragment.text()).mid(a - fragment.position(), b - a));
            out += QLatin1String("</span>");
            empty = false;
        },
        [&](bool) {
            if (empty)
                out += QLatin1String("<br>");
            out += QLatin1String("</p>\n");
        });
    out += QLatin1String("</body></html>\n");
    return out;
}

} // namespace BookText
