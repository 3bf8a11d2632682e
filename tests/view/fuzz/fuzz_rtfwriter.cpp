// Fuzzes the RTF writer through the view: arbitrary texts, face names, sizes and indents,
// set on lines and on arbitrary ranges. The whole book and any part of it must be
// well-formed RTF of the writer's own control words that reads back to exactly the
// view's text, faces, sizes and indents, with the right CP932 fallback bytes.
#include <QByteArray>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "RtfReader.h"
#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/fonts/FontIndex.h"
#include "platform/seams/Seams.h"
#include "platform/view/BookFormat.h"
#include "platform/view/BookText.h"
#include "platform/view/RtfWriter.h"

namespace {

[[noreturn]] void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "fuzz_rtfwriter: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

void check(bool condition, const char *what, const QString &detail = QString())
{
    if (!condition)
        fail(what, detail);
}

class Input
{
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos >= m_size; }
    unsigned byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    unsigned word() { return byte() | byte() << 8; }
    // A length byte, then that many UTF-16 units (little-endian), at most 48.
    QString text()
    {
        const unsigned length = byte() % 49;
        QString s;
        for (unsigned i = 0; i < length && !atEnd(); ++i)
            s += QChar(char16_t(word()));
        return s;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The bytes a reader without \u support should see for a run's text.
QByteArray expectedAnsi(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        if (c.unicode() == 0x2028) // \line: a break, no byte
            continue;
        if (c.unicode() < 0x80)
            out += char(c.unicode());
        else if (c.isSurrogate())
            out += '?';
        else
            out += Cp932::fromUnicode(QString(c));
    }
    return out;
}

// What the RTF should name for one character: the face the view reports, or, for text
// without a face of its own, the book's default face, the Japanese interface face (not
// the family that draws the view's font here).
struct CharFormat
{
    QString face;
    int size = 0;
    int charset = 0;
};

CharFormat formatAt(TRichEdit &view, int position)
{
    view.setSelStart(position);
    view.setSelLength(1);
    QTextCursor cursor(view.document());
    cursor.setPosition(position + 1); // the format of the character before the cursor
    if (!cursor.charFormat().hasProperty(BookFormat::FaceName))
        return {FontIndex::proportionalInterfaceFace(), view.selSize(), 128}; // SHIFTJIS_CHARSET
    return {view.selFaceName(), view.selSize(), view.selCharset()};
}

// The RTF of [from, to) reads back to the view's text and formats there.
void verify(TRichEdit &view, const QByteArray &rtf, int from, int to)
{
    RtfBook book;
    const QString error = readRtf(rtf, book);
    check(error.isEmpty(), "not the writer's RTF:", error);

    // Groups never nest deeper than document, font table and font entry.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
        } else if (rtf[i] == '{') {
            check(++depth <= 3, "groups nested too deep");
        } else if (rtf[i] == '}') {
            --depth;
        }
    }
    check(depth == 0, "unbalanced groups");

    const QString text = viewText(view).mid(from, to - from);
    check(book.text() == text, "text differs:", book.text() + u'|' + text);
    QString plain = text;
    plain.replace(QChar(0x2028), u'\n');
    check(BookText::plainText(*view.document(), from, to) == plain, "plain text differs");

    const QTextDocument *document = view.document();
    const int firstBlock = document->findBlock(from).blockNumber();
    int position = from;
    for (int p = 0; p < book.paragraphs.size(); ++p) {
        const RtfBook::Paragraph &paragraph = book.paragraphs[p];
        const QTextBlock block = document->findBlockByNumber(firstBlock + p);
        check(block.isValid(), "more paragraphs than blocks");
        view.setSelStart(block.position());
        const int first = view.paraFirstIndent();
        const int left = view.paraLeftIndent();
        check(paragraph.li == 20 * (first + left) && paragraph.fi == -20 * left, "indents");
        for (const RtfBook::Run &run : paragraph.runs) {
            check(book.fonts.contains(run.font), "run in a font not in the table");
            check(run.hichFont == run.font && run.dbchFont == run.font,
                  "a script class in another face");
            const RtfBook::Font &font = book.fonts[run.font];
            check(run.ansi == expectedAnsi(run.text), "CP932 fallback bytes:", run.text);
            for (qsizetype i = 0; i < run.text.size(); ++i) {
                const CharFormat expected = formatAt(view, position + int(i));
                check(font.name == expected.face, "face:", font.name + u'|' + expected.face);
                check(run.halfPoints == 2 * expected.size, "size");
                check(font.charset == expected.charset, "charset");
                if (run.font > 0) {
                    const int pitch = testFace(font.name).pitch;
                    check(font.pitch == (pitch == 1 || pitch == 2 ? pitch : -1), "pitch");
                }
            }
            position += int(run.text.size());
        }
        ++position; // the break that ends the paragraph
    }
}

TRichEdit &view()
{
    static TRichEdit *view = [] {
        auto *v = new TRichEdit;
        Seams::setFaceResolverHook(*v, testFace);
        v->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        // Nothing is laid out or drawn: the checks move the selection a lot.
        v->beginUpdate();
        return v;
    }();
    return *view;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static TApplication app(*argc, *argv);
    view();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TRichEdit &v = view();
    v.clearAll();
    Input in(data, size);
    for (int op = 0; op < 64 && !in.atEnd(); ++op) {
        const unsigned kind = in.byte() % 5;
        if (kind == 0) {
            const QString text = in.text();
            v.setSelStart(v.textLength());
            v.appendLine(text);
            continue;
        }
        if (kind == 4) {
            const QString text = in.text();
            const QString face = in.text();
            const int points = 1 + int(in.word() % 1638);
            writeLine(v, text, face, points, int(in.byte() % 2) * 20);
            continue;
        }
        // A format on an arbitrary range, as a selection may cross lines.
        const int length = v.textLength();
        const int start = int(in.word() % unsigned(length + 1));
        v.setSelStart(start);
        v.setSelLength(int(in.word() % unsigned(length - start + 1)));
        if (kind == 1) {
            v.setSelFaceName(in.text());
        } else if (kind == 2) {
            v.setSelSize(1 + int(in.word() % 1638));
        } else {
            v.setParaFirstIndent(int(in.word() % 1601));
            v.setParaLeftIndent(int(in.word() % 1601));
        }
    }

    const int length = v.textLength();
    verify(v, v.rtf(), 0, length);
    // A part of it, as Copy writes it.
    const int from = int(in.word() % unsigned(length + 1));
    const int to = from + int(in.word() % unsigned(length - from + 1));
    verify(v, Rtf::write(*v.document(), from, to), from, to);
    return 0;
}
