#include "platform/view/RtfWriter.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/fonts/FontEnum.h"
#include "platform/fonts/FontIndex.h"
#include "platform/view/BookFormat.h"
#include "platform/view/BookText.h"

namespace {

struct FontTableEntry
{
    QString name;
    int charset = DEFAULT_CHARSET;
    int pitch = DEFAULT_PITCH;
};

struct RunFormat
{
    int font = -1; // -1: not yet looked at
    int halfPoints = 24;
};

void appendNumber(QByteArray &out, qint64 value)
{
    char buffer[24];
    int n = 0;
    const bool negative = value < 0;
    quint64 v = negative ? quint64(-value) : quint64(value);
    do {
        buffer[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        out.append('-');
    while (n > 0)
        out.append(buffer[--n]);
}

void appendHexByte(QByteArray &out, unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    out.append("\\'");
    out.append(digits[byte >> 4]);
    out.append(digits[byte & 15]);
}

// Writes text escaped for RTF. uc is the \uc in force in the enclosing group; it is
// changed (and written) when a character's fallback needs another byte count.
void appendText(QByteArray &out, QStringView text, int &uc, bool inFontTable)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case u'\\':
                out.append("\\\\");
                break;
            case u'{':
                out.append("\\{");
                break;
            case u'}':
                out.append("\\}");
                break;
            case u'\t':
                out.append("\\tab ");
                break;
            case u';':
                if (inFontTable)
                    appendHexByte(out, ';');
                else
                    out.append(';');
                break;
            default:
                if (c < 0x20)
                    appendHexByte(out, uchar(c));
                else
                    out.append(char(c));
            }
            continue;
        }
        if (c == 0x2028 && !inFontTable) {
            out.append("\\line ");
            continue;
        }
        // Characters beyond the BMP go out as their two surrogates, each with '?'; CP932
        // has none of them.
        char bytes[2];
        const int length = QChar::isSurrogate(c) ? 0 : Cp932::encode(c, bytes);
        const int wanted = length ? length : 1;
        if (wanted != uc) {
            out.append("\\uc");
            appendNumber(out, wanted);
            uc = wanted;
        }
        out.append("\\u");
        appendNumber(out, qint16(c));
        if (length == 0) {
            out.append('?');
        } else {
            for (int k = 0; k < length; ++k)
                appendHexByte(out, uchar(bytes[k]));
        }
    }
}

int twipsOfPoints(qreal points)
{
    return int(std::lround(points * 20));
}

class Writer
{
public:
    explicit Writer(const QTextDocument &document) : m_document(document)
    {
        const QFont font = document.defaultFont();
        m_defaultHalfPoints = font.pointSizeF() > 0 ? int(std::lround(font.pointSizeF() * 2)) : 24;
        // The view's default face, that of text written without a face of its own.
        const QString face = BookFormat::defaultFaceName();
        FaceInfo info;
        if (Application())
            info = FontIndex::instance().faceInfo(face);
        else {
            info.charSet = SHIFTJIS_CHARSET;
            info.pitch = VARIABLE_PITCH;
        }
        fontIndex(face, info.charSet, info.pitch);
    }

    QByteArray write(int from, int to);

private:
    int fontIndex(const QString &name, int charset, int pitch);
    const RunFormat &runFormat(const QTextFragment &fragment);
    void writeParagraph(const QTextBlock &block);

    const QTextDocument &m_document;
    int m_defaultHalfPoints = 24;
    std::vector<FontTableEntry> m_fonts;
    QHash<QString, int> m_fontByKey;
    std::vector<RunFormat> m_formats;
    QByteArray m_body;
};

int Writer::fontIndex(const QString &name, int charset, int pitch)
{
    QString key = name;
    key.append(QChar(0)).append(QChar(charset)).append(QChar(pitch));
    auto it = m_fontByKey.constFind(key);
    if (it != m_fontByKey.constEnd())
        return *it;
    const int index = int(m_fonts.size());
    m_fonts.push_back(FontTableEntry{name, charset, pitch});
    m_fontByKey.insert(key, index);
    return index;
}

const RunFormat &Writer::runFormat(const QTextFragment &fragment)
{
    const int index = std::max(0, fragment.charFormatIndex());
    if (size_t(index) >= m_formats.size())
        m_formats.resize(size_t(index) + 1);
    RunFormat &run = m_formats[size_t(index)];
    if (run.font >= 0)
        return run;
    const QTextCharFormat format = fragment.charFormat();
    if (format.hasProperty(BookFormat::FaceName)) {
        run.font = fontIndex(format.stringProperty(BookFormat::FaceName),
                             format.hasProperty(BookFormat::Charset)
                                 ? format.intProperty(BookFormat::Charset)
                                 : DEFAULT_CHARSET,
                             format.intProperty(BookFormat::Pitch));
    } else {
        run.font = 0;
    }
    run.halfPoints = format.hasProperty(QTextFormat::FontPointSize)
                         ? int(std::lround(format.fontPointSize() * 2))
                         : m_defaultHalfPoints;
    return run;
}

void Writer::writeParagraph(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    const qreal first = format.doubleProperty(BookFormat::FirstIndent);
    const qreal left = format.doubleProperty(BookFormat::LeftIndent);
    m_body.append("\\pard");
    if (first != 0 || left != 0) {
        m_body.append("\\li");
        appendNumber(m_body, twipsOfPoints(first + left));
        m_body.append("\\fi");
        appendNumber(m_body, -twipsOfPoints(left));
    }
}

QByteArray Writer::write(int from, int to)
{
    const int end = m_document.characterCount() - 1; // the last block has no break
    if (to < 0 || to > end)
        to = end;
    from = std::clamp(from, 0, to);
    m_body.reserve((to - from) * 3 + 64);
    m_body.append("\\uc1");
    int uc = 1;
    int runFont = -1;
    int runSize = -1;
    bool open = false;
    BookText::walkRange(
        m_document, from, to,
        [&](const QTextBlock &block) {
            writeParagraph(block);
            open = false;
        },
        [&](const QTextFragment &fragment, int start, int stop) {
            const RunFormat &run = runFormat(fragment);
            if (!open || run.font != runFont || run.halfPoints != runSize) {
                if (open)
                    m_body.append('}');
                // Every script class in the face: Latin, high ANSI and double-byte text.
                m_body.append("{\\fs");
                appendNumber(m_body, run.halfPoints);
                m_body.append("\\f");
                appendNumber(m_body, run.font);
                m_body.append("\\hich\\af");
                appendNumber(m_body, run.font);
                m_body.append("\\dbch\\af");
                appendNumber(m_body, run.font);
                m_body.append("\\loch\\f");
                appendNumber(m_body, run.font);
                m_body.append(' ');
                open = true;
                runFont = run.font;
                runSize = run.halfPoints;
                uc = 1;
            }
            const QString text = fragment.text();
            appendText(m_body, QStringView(text).mid(start - fragment.position(), stop - start), uc,
                       false);
        },
        [&](bool breakInRange) {
            if (open) {
                m_body.append('}');
                uc = 1;
            }
            if (breakInRange)
                m_body.append("\\par\r\n");
        });

    QByteArray out;
    out.reserve(m_body.size() + int(m_fonts.size()) * 48 + 64);
    out.append("{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl");
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const FontTableEntry &font = m_fonts[i];
        out.append("{\\f");
        appendNumber(out, qint64(i));
        out.append("\\fnil\\fcharset");
        appendNumber(out, font.charset);
        if (font.pitch == FIXED_PITCH || font.pitch == VARIABLE_PITCH) {
            out.append("\\fprq");
            appendNumber(out, font.pitch);
        }
        out.append(' ');
        int fontUc = 1;
        appendText(out, font.name, fontUc, true);
        out.append(";}");
    }
    out.append("}\r\n");
    out.append(m_body);
    out.append("}\r\n");
    return out;
}

} // namespace

namespace Rtf {

QByteArray write(const QTextDocument &document, int from, int to)
{
    return Writer(document).write(from, to);
}

} // namespace Rtf
