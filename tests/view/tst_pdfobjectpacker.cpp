// The repacking of cairo's PDF into object streams: whatever pieces the bytes come in, the
// result is one sound PDF that reads as the original; input it cannot vouch for fails.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cairo-pdf.h>
#include <cairo.h>

#include "PdfTools.h"
#include "platform/view/PdfObjectPacker.h"

namespace {

cairo_status_t collect(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data),
                                               qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// A PDF as cairo writes it: pages of text, an outline entry a page, metadata.
QByteArray cairoPdf(int pages)
{
    QByteArray out;
    cairo_surface_t *surface = cairo_pdf_surface_create_for_stream(collect, &out, 300, 200);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Packed");
    cairo_t *cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 14);
    for (int page = 1; page <= pages; ++page) {
        const QByteArray text = "Page " + QByteArray::number(page) + " of the packed book";
        cairo_move_to(cr, 20, 50);
        cairo_show_text(cr, text.constData());
        cairo_rectangle(cr, 20, 80, 100, 40);
        cairo_fill(cr);
        const QByteArray link = "page=" + QByteArray::number(page) + " pos=[20 50]";
        cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, text.constData(),
                                      link.constData(), cairo_pdf_outline_flags_t(0));
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return out;
}

// A PDF laid out as cairo lays one out, by hand: a stream whose length stands in its
// dictionary and whose data holds what ends a stream of unknown length.
QByteArray handMadePdf(const QByteArray &metadata)
{
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> >>",
        "<< /Type /Metadata /Subtype /XML /Length " + QByteArray::number(metadata.size()) +
            " >>\nstream\n" + metadata + "\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n%\xb5\xed\xae\xfb\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           "\n   /Root 1 0 R\n>>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

struct Packed
{
    QByteArray bytes;
    bool accepted = true; // every write returned true
    bool finished = false;
    bool failed = false;
};

// The input fed to a packer in pieces of chunk bytes (0: all at once).
Packed pack(const QByteArray &input, qsizetype chunk, qsizetype sinkLimit = -1)
{
    Packed result;
    PdfObjectPacker packer([&](const char *data, size_t size) {
        if (sinkLimit >= 0 && result.bytes.size() + qsizetype(size) > sinkLimit)
            return false;
        result.bytes.append(data, qsizetype(size));
        return true;
    });
    const qsizetype step = chunk > 0 ? chunk : std::max<qsizetype>(1, input.size());
    for (qsizetype at = 0; at < input.size(); at += step) {
        const qsizetype n = std::min(step, input.size() - at);
        result.accepted = packer.write(input.constData() + at, size_t(n)) && result.accepted;
    }
    result.finished = packer.finished();
    result.failed = packer.failed();
    return result;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TestPdfObjectPacker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString saved(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        return writeFile(path, data) ? path : QString();
    }

private slots:
    // Any split of cairo's bytes packs to the same sound file, which reads as cairo's own:
    // the same pages, text and outline, in fewer bytes, its dictionaries in object streams.
    void cairoOutputInAnyPieces_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("chunk");
        for (int pages : {1, 250}) {
            for (int chunk : {0, 1, 7, 4096}) {
                QTest::addRow("%d pages, pieces of %d", pages, chunk) << pages << chunk;
            }
        }
    }
    void cairoOutputInAnyPieces()
    {
        QFETCH(int, pages);
        QFETCH(int, chunk);
        const QByteArray original = cairoPdf(pages);
        const Packed whole = pack(original, 0);
        QVERIFY(whole.accepted && whole.finished && !whole.failed);
        const Packed pieces = pack(original, chunk);
        QVERIFY(pieces.accepted && pieces.finished && !pieces.failed);
        QCOMPARE(pieces.bytes, whole.bytes);

        const QString in = saved("original.pdf", original);
        const QString out = saved("packed.pdf", pieces.bytes);
        QVERIFY(!in.isEmpty() && !out.isEmpty());
        const QString unsound = PdfTools::soundness(out);
        QVERIFY2(unsound.isEmpty(), qPrintable(unsound));
        QVERIFY(pieces.bytes.contains("/Type /ObjStm"));
        QVERIFY(pieces.bytes.contains("/Type /XRef"));
        QVERIFY(!pieces.bytes.contains("/Type /Page")); // no dictionary left in the clear
        QVERIFY2(
            pieces.bytes.size() < original.size(),
            qPrintable(QStringLiteral("%1 >= %2").arg(pieces.bytes.size()).arg(original.size())));
        const QString text = PdfTools::text(out);
        QVERIFY(text.contains(QStringLiteral("Page %1 of the packed book").arg(pages)));
        QCOMPARE(text, PdfTools::text(in));
        const QByteArray expanded = PdfTools::expanded(out);
        QCOMPARE(expanded.count("/Dest ["), pages);
        QVERIFY(expanded.contains("/Title (Page 1 of the packed book)"));
        QVERIFY(PdfTools::run("pdfinfo", {out})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    }

    // A stream whose length its dictionary gives is counted off, even when its data holds
    // the bytes that end the other streams; an older version line is raised to 1.5.
    void countedStream()
    {
        const QByteArray metadata = "<x>\nendstream\nendobj\n5 0 obj\n</x>";
        const Packed packed = pack(handMadePdf(metadata), 3);
        QVERIFY(packed.finished && !packed.failed);
        QVERIFY(packed.bytes.startsWith("%PDF-1.5\n"));
        const QString out = saved("counted.pdf", packed.bytes);
        const QString unsound = PdfTools::soundness(out);
        QVERIFY2(unsound.isEmpty(), qPrintable(unsound));
        QVERIFY(PdfTools::expanded(out).contains("stream\n" + metadata));
    }

    // Input the packer cannot vouch for: it fails, or does not finish, and never reports a
    // whole document.
    void refusedInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fails");
        const QByteArray pdf = cairoPdf(3);
        QTest::newRow("not a PDF") << QByteArray("hello\nworld\n") << true;
        QTest::newRow("cut short") << pdf.left(pdf.size() - 40) << false;
        QTest::newRow("cut inside a stream") << pdf.left(pdf.indexOf("stream\n") + 20) << false;
        // One byte more inside the first stream: cairo's table no longer matches.
        QByteArray longer = pdf;
        longer.insert(longer.indexOf("stream\n") + 10, 'x');
        QTest::newRow("a stream longer than its table says") << longer << true;
        // The object after the first stream (its length), written a second time.
        const qsizetype at = pdf.indexOf("endstream\nendobj\n") + 17;
        const qsizetype end = pdf.indexOf("endobj\n", at) + 7;
        QByteArray twice = pdf;
        twice.insert(end, pdf.mid(at, end - at));
        QTest::newRow("an object twice") << twice << true;
        QByteArray stray = pdf;
        stray.insert(at, "garbage\n");
        QTest::newRow("a stray line between objects") << stray << true;
    }
    void refusedInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        const Packed packed = pack(input, 5);
        QVERIFY(!packed.finished);
        QCOMPARE(packed.failed, fails);
        QCOMPARE(packed.accepted, !fails);
    }

    // A sink that stops taking bytes fails the packer, which takes no more.
    void failingSink()
    {
        const QByteArray pdf = cairoPdf(3);
        const Packed packed = pack(pdf, 100, 500);
        QVERIFY(packed.failed && !packed.finished && !packed.accepted);
        QVERIFY(packed.bytes.size() <= 500);
    }
};

QTEST_GUILESS_MAIN(TestPdfObjectPacker)
#include "tst_pdfobjectpacker.moc"
