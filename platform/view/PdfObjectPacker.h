#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

// Repacks a PDF as cairo writes it, while it comes, into PDF 1.5's compact form: every
// object that is no stream (the page, font and outline dictionaries, the streams' lengths)
// goes compressed into an object stream, and the cross-reference table becomes a
// compressed cross-reference stream. Those dictionaries are most of a book's bytes beside
// its fonts, and cairo 1.16 writes them uncompressed. Streams (contents, fonts, images)
// pass through as they come; the object streams follow at the end, once cairo's table
// has given the objects' count, and are kept compressed until then.
class PdfObjectPacker
{
public:
    using Sink = std::function<bool(const char *data, size_t size)>;

    explicit PdfObjectPacker(Sink sink) : m_sink(std::move(sink)) {}

    // Takes the next bytes of the PDF. False once the sink has failed or the input is not
    // laid out as cairo lays out a PDF; everything after that is dropped.
    bool write(const char *data, size_t size);
    // True when the whole document, to its end-of-file mark, came in and went out.
    bool finished() const { return m_state == State::Done; }
    bool failed() const { return m_state == State::Failed; }

    // At most this many objects go into one object stream.
    static constexpr int objectsPerStream = 200;

private:
    enum class State {
        Header,
        Between,
        Object,
        StreamCounted,
        StreamScanned,
        StreamEnd,
        Table,
        Done,
        Failed
    };
    struct Entry
    {
        enum Kind : std::uint8_t { Free, Direct, Packed } kind = Free;
        std::uint16_t generation = 0;
        std::uint32_t index = 0; // Packed: its place in its object stream
        std::uint64_t where = 0; // Direct: output offset; Packed: which object stream
        std::int64_t input = -1; // where its "obj" line stood in the input
    };
    struct ObjectStream
    {
        QByteArray data; // compressed
        int count = 0;
        int first = 0;
    };

    void process();
    bool line(QByteArray &out);
    bool put(const char *data, size_t size);
    bool put(const QByteArray &data) { return put(data.constData(), size_t(data.size())); }
    void fail() { m_state = State::Failed; }
    bool startObject(const QByteArray &text);
    void endObject();
    bool startStream();
    void addToBatch();
    bool sealBatch();
    bool finish();
    Entry &entry(std::uint32_t number);

    Sink m_sink;
    State m_state = State::Header;
    QByteArray m_in; // input not yet dealt with, from m_pos
    qsizetype m_pos = 0;
    std::int64_t m_inOffset = 0; // input offset of m_in's first byte
    std::uint64_t m_outOffset = 0;
    std::vector<Entry> m_entries;
    std::uint32_t m_number = 0; // the object being read
    std::uint16_t m_generation = 0;
    QByteArray m_body;
    std::int64_t m_streamLeft = 0;
    QByteArray m_batchHeader;
    QByteArray m_batchBody;
    std::vector<std::uint32_t> m_batchNumbers;
    std::vector<ObjectStream> m_packed;
    QByteArray m_table; // cairo's cross-reference table and trailer
};
