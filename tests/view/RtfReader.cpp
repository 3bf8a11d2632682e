#include "RtfReader.h"

#include <QSet>
#include <QStringList>

#include <cctype>

namespace {

struct State
{
    enum Destination { Body, FontTable, FontEntry } destination = Body;
    int uc = 1;
    int font = 0;
    int halfPoints = 24;
    int hichFont = -1;
    int dbchFont = -1;
    enum Class { Loch, Hich, Dbch } charClass = Loch;
};

class Reader
{
public:
    Reader(const QByteArray &rtf, RtfBook &book) : m_in(rtf), m_book(book) {}
    QString read();

private:
    QString controlWord(State &state);
    // A character of the text; byte is what a reader without \u support sees (-1: none).
    void text(State &state, QChar c, int byte);
    void fallbackByte(State &state, char byte);

    const QByteArray &m_in;
    RtfBook &m_book;
    qsizetype m_pos = 0;
    int m_skip = 0;
    int m_fontNumber = -1;
    QString m_fontName;
    RtfBook::Paragraph m_paragraph;
    bool m_inParagraph = false;
};

void Reader::fallbackByte(State &state, char byte)
{
    --m_skip;
    if (state.destination == State::Body && !m_paragraph.runs.isEmpty())
        m_paragraph.runs.last().ansi += byte;
}

void Reader::text(State &state, QChar c, int byte)
{
    if (m_skip > 0) {
        fallbackByte(state, char(c.unicode()));
        return;
    }
    if (state.destination == State::FontEntry) {
        m_fontName += c;
        return;
    }
    if (state.destination != State::Body)
        return;
    QList<RtfBook::Run> &runs = m_paragraph.runs;
    if (runs.isEmpty() || runs.last().font != state.font ||
        runs.last().halfPoints != state.halfPoints || runs.last().hichFont != state.hichFont ||
        runs.last().dbchFont != state.dbchFont) {
        RtfBook::Run run;
        run.font = state.font;
        run.halfPoints = state.halfPoints;
        run.hichFont = state.hichFont;
        run.dbchFont = state.dbchFont;
        runs.append(run);
    }
    runs.last().text += c;
    if (byte >= 0)
        runs.last().ansi += char(byte);
    m_inParagraph = true;
}

QString Reader::controlWord(State &state)
{
    const char c = m_in[m_pos];
    if (c == '\\' || c == '{' || c == '}') {
        ++m_pos;
        text(state, QChar(c), c);
        return QString();
    }
    if (c == '\'') {
        if (m_pos + 2 >= m_in.size())
            return QStringLiteral("truncated \\'");
        bool ok = false;
        const int byte = m_in.mid(m_pos + 1, 2).toInt(&ok, 16);
        if (!ok)
            return QStringLiteral("bad \\'hh");
        m_pos += 3;
        if (m_skip > 0) {
            fallbackByte(state, char(byte));
            return QString();
        }
        if (byte >= 0x80)
            return QStringLiteral("a raw byte >= 0x80 outside a \\u fallback");
        text(state, QChar(byte), byte);
        return QString();
    }
    QByteArray word;
    while (m_pos < m_in.size() && std::isalpha(uchar(m_in[m_pos])))
        word += m_in[m_pos++];
    if (word.isEmpty())
        return QStringLiteral("unknown control symbol \\") + QChar(c);
    QByteArray digits;
    if (m_pos < m_in.size() && (m_in[m_pos] == '-' || std::isdigit(uchar(m_in[m_pos]))))
        digits += m_in[m_pos++];
    while (m_pos < m_in.size() && std::isdigit(uchar(m_in[m_pos])))
        digits += m_in[m_pos++];
    if (m_pos < m_in.size() && m_in[m_pos] == ' ')
        ++m_pos;
    const bool hasValue = !digits.isEmpty() && digits != "-";
    const int value = digits.toInt();
    static const QSet<QByteArray> known = {"rtf",  "ansi",     "ansicpg", "deff", "fonttbl", "f",
                                           "fnil", "fcharset", "fprq",    "uc",   "u",       "pard",
                                           "li",   "fi",       "fs",      "hich", "af",      "dbch",
                                           "loch", "par",      "tab",     "line"};
    if (!known.contains(word))
        return QStringLiteral("unexpected control word \\") + QString::fromLatin1(word);
    if (word == "u") {
        if (!hasValue)
            return QStringLiteral("\\u without a value");
        if (m_skip > 0)
            return QStringLiteral("\\u inside a fallback");
        text(state, QChar(char16_t(value)), -1);
        m_skip = state.uc;
        return QString();
    }
    if (m_skip > 0)
        return QStringLiteral("control word inside a fallback");
    if (word == "fonttbl") {
        state.destination = State::FontTable;
    } else if (word == "uc") {
        state.uc = value;
    } else if (word == "f") {
        if (state.destination == State::FontTable || state.destination == State::FontEntry) {
            state.destination = State::FontEntry;
            m_fontNumber = value;
            m_fontName.clear();
            m_book.fonts[value] = RtfBook::Font();
        } else {
            state.font = value;
        }
    } else if (word == "fcharset") {
        m_book.fonts[m_fontNumber].charset = value;
    } else if (word == "fprq") {
        m_book.fonts[m_fontNumber].pitch = value;
    } else if (word == "fs") {
        state.halfPoints = value;
    } else if (word == "hich") {
        state.charClass = State::Hich;
    } else if (word == "dbch") {
        state.charClass = State::Dbch;
    } else if (word == "loch") {
        state.charClass = State::Loch;
    } else if (word == "af") {
        if (state.charClass == State::Hich)
            state.hichFont = value;
        else if (state.charClass == State::Dbch)
            state.dbchFont = value;
    } else if (word == "pard") {
        m_paragraph.li = 0;
        m_paragraph.fi = 0;
    } else if (word == "li") {
        m_paragraph.li = value;
    } else if (word == "fi") {
        m_paragraph.fi = value;
    } else if (word == "par") {
        m_book.paragraphs.append(m_paragraph);
        m_paragraph.runs.clear();
        ++m_book.parCount;
        m_inParagraph = false;
    } else if (word == "tab") {
        text(state, QChar(u'\t'), '\t');
    } else if (word == "line") {
        text(state, QChar(0x2028), -1);
    }
    return QString();
}

QString Reader::read()
{
    QList<State> stack;
    bool started = false;
    while (m_pos < m_in.size()) {
        const char c = m_in[m_pos];
        if (c == '{') {
            if (m_skip > 0)
                return QStringLiteral("group inside a fallback");
            stack.append(stack.isEmpty() ? State() : stack.last());
            ++m_pos;
            if (!started) {
                started = true;
                if (!m_in.mid(m_pos).startsWith("\\rtf1"))
                    return QStringLiteral("no \\rtf1");
            }
            continue;
        }
        if (c == '}') {
            if (stack.isEmpty())
                return QStringLiteral("unbalanced }");
            if (m_skip > 0)
                return QStringLiteral("group end inside a fallback");
            if (stack.last().destination == State::FontEntry) {
                if (!m_fontName.endsWith(u';'))
                    return QStringLiteral("font name without ;");
                m_fontName.chop(1);
                m_book.fonts[m_fontNumber].name = m_fontName;
            }
            stack.removeLast();
            ++m_pos;
            if (stack.isEmpty()) {
                while (m_pos < m_in.size() && (m_in[m_pos] == '\r' || m_in[m_pos] == '\n'))
                    ++m_pos;
                if (m_pos != m_in.size())
                    return QStringLiteral("text after the document");
                if (m_inParagraph)
                    m_book.paragraphs.append(m_paragraph);
                return QString();
            }
            continue;
        }
        if (stack.isEmpty())
            return QStringLiteral("text outside the document");
        if (c == '\r' || c == '\n') {
            ++m_pos;
            continue;
        }
        if (c == '\\') {
            ++m_pos;
            if (m_pos >= m_in.size())
                return QStringLiteral("truncated control word");
            QString error = controlWord(stack.last());
            if (!error.isEmpty())
                return error;
            continue;
        }
        if (uchar(c) >= 0x80 || uchar(c) < 0x20)
            return QStringLiteral("raw byte outside printable ASCII");
        ++m_pos;
        text(stack.last(), QChar(c), c);
    }
    return QStringLiteral("unterminated document");
}

} // namespace

QString RtfBook::Paragraph::text() const
{
    QString s;
    for (const Run &run : runs)
        s += run.text;
    return s;
}

QString RtfBook::text() const
{
    QStringList parts;
    for (const Paragraph &p : paragraphs)
        parts << p.text();
    QString s = parts.join(u'\n');
    if (parCount == paragraphs.size() && parCount > 0)
        s += u'\n';
    return s;
}

QString readRtf(const QByteArray &rtf, RtfBook &book)
{
    return Reader(rtf, book).read();
}
