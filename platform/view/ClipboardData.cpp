#include "platform/view/ClipboardData.h"

#include "platform/view/BookText.h"
#include "platform/view/RtfWriter.h"

namespace {

enum { Plain, Html, RtfFormat };

const QString &mimePlain()
{
    static const QString s = QStringLiteral("text/plain");
    return s;
}
const QString &mimeHtml()
{
    static const QString s = QStringLiteral("text/html");
    return s;
}
const QString &mimeRtf()
{
    static const QString s = QStringLiteral("text/rtf");
    return s;
}

} // namespace

ClipboardData::ClipboardData(const QTextDocument *document, int from, int to)
    : m_document(document), m_from(from), m_to(to)
{}

QStringList ClipboardData::formats() const
{
    return {mimePlain(), mimeHtml(), mimeRtf()};
}

bool ClipboardData::hasFormat(const QString &mimeType) const
{
    return mimeType == mimePlain() || mimeType == mimeHtml() || mimeType == mimeRtf();
}

void ClipboardData::make(int which) const
{
    if (m_has[which] || !m_document)
        return;
    switch (which) {
    case Plain:
        m_plain = BookText::plainText(*m_document, m_from, m_to);
        break;
    case Html:
        m_html = BookText::html(*m_document, m_from, m_to);
        break;
    default:
        m_rtf = Rtf::write(*m_document, m_from, m_to);
    }
    m_has[which] = true;
    ++m_made;
}

void ClipboardData::detach()
{
    make(Plain);
    make(Html);
    make(RtfFormat);
    m_document = nullptr;
    // A copied book can be tens of megabytes that outlive the book on the clipboard; its
    // lines repeat, so it packs small until a reader asks for it.
    m_packed[Plain] = qCompress(m_plain.toUtf8(), 1);
    m_packed[Html] = qCompress(m_html.toUtf8(), 1);
    m_packed[RtfFormat] = qCompress(m_rtf, 1);
    m_plain.clear();
    m_plain.squeeze();
    m_html.clear();
    m_html.squeeze();
    m_rtf.clear();
    m_rtf.squeeze();
    m_isPacked = true;
}

void ClipboardData::unpack() const
{
    if (!m_isPacked)
        return;
    m_plain = QString::fromUtf8(qUncompress(m_packed[Plain]));
    m_html = QString::fromUtf8(qUncompress(m_packed[Html]));
    m_rtf = qUncompress(m_packed[RtfFormat]);
    for (QByteArray &packed : m_packed)
        packed = QByteArray();
    m_isPacked = false;
}

QVariant ClipboardData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (hasFormat(mimeType))
        unpack();
    if (mimeType == mimePlain()) {
        make(Plain);
        return type.id() == QMetaType::QByteArray ? QVariant(m_plain.toUtf8()) : QVariant(m_plain);
    }
    if (mimeType == mimeHtml()) {
        make(Html);
        return type.id() == QMetaType::QString ? QVariant(m_html) : QVariant(m_html.toUtf8());
    }
    if (mimeType == mimeRtf()) {
        make(RtfFormat);
        return QVariant(m_rtf);
    }
    return QVariant();
}
