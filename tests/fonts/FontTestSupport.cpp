#include "FontTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QtEndian>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/core/Cp932.h"
#include "platform/fonts/FontEnum.h"
#include "platform/view/RichEdit.h"

namespace {

int collect(const ENUMLOGFONT *elf, const NEWTEXTMETRIC *, int fontType, std::intptr_t user)
{
    auto *out = reinterpret_cast<std::vector<Delivered> *>(user);
    Delivered d;
    const LOGFONT &lf = elf->elfLogFont;
    d.fieldsTerminated = std::memchr(lf.lfFaceName, 0, LF_FACESIZE) &&
                         std::memchr(elf->elfFullName, 0, LF_FULLFACESIZE);
    if (d.fieldsTerminated) {
        d.faceBytes = QByteArray(lf.lfFaceName);
        d.faceName = Cp932::toUnicode(lf.lfFaceName);
        d.fullName = Cp932::toUnicode(elf->elfFullName);
    }
    d.charSet = lf.lfCharSet;
    d.pitch = lf.lfPitchAndFamily & 3;
    d.fontType = fontType;
    out->push_back(d);
    return 1;
}

} // namespace

namespace FontTest {

std::vector<Delivered> enumerate(const QByteArray *familyName)
{
    std::vector<Delivered> out;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesA(dc, familyName ? familyName->constData() : nullptr, &collect,
                      reinterpret_cast<std::intptr_t>(&out));
    ReleaseDC(nullptr, dc);
    return out;
}

std::vector<Delivered> enumerateFamily(const QString &faceName)
{
    const QByteArray bytes = Cp932::fromUnicode(faceName);
    return enumerate(&bytes);
}

QStringList faceNames(const std::vector<Delivered> &entries)
{
    QStringList names;
    for (const Delivered &d : entries)
        names.append(d.faceName);
    return names;
}

const Delivered *find(const std::vector<Delivered> &entries, const QString &faceName)
{
    for (const Delivered &d : entries) {
        if (d.faceName == faceName)
            return &d;
    }
    return nullptr;
}

QByteArray sfntTable(const QString &file, int faceIndex, const char *tag)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return QByteArray();
    std::unique_ptr<std::remove_pointer_t<FT_Library>, decltype(&FT_Done_FreeType)> lib(
        library, &FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(library, QFile::encodeName(file).constData(), faceIndex, &face) != 0)
        return QByteArray();
    std::unique_ptr<std::remove_pointer_t<FT_Face>, decltype(&FT_Done_Face)> f(face, &FT_Done_Face);
    const FT_ULong t = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, t, 0, nullptr, &length) != 0 || length == 0)
        return QByteArray();
    QByteArray bytes(qsizetype(length), '\0');
    if (FT_Load_Sfnt_Table(face, t, 0, reinterpret_cast<FT_Byte *>(bytes.data()), &length) != 0)
        return QByteArray();
    return bytes;
}

QTextCharFormat viewFormatOf(const QString &faceName)
{
    TRichEdit view;
    view.appendLine(QStringLiteral("Ab"));
    view.setSelStart(0);
    view.setSelLength(2);
    view.setSelFaceName(faceName);
    return view.document()->firstBlock().begin().fragment().charFormat();
}

QString isFile(const QByteArray &path, const QString &file)
{
    const QString given = QFile::decodeName(path);
    const QString expected = QFileInfo(file).canonicalFilePath();
    if (expected.isEmpty())
        return file + QStringLiteral(" does not exist");
    if (given.isEmpty())
        return QStringLiteral("no file, not %1").arg(file);
    if (QFileInfo(given).canonicalFilePath() != expected)
        return QStringLiteral("%1, not %2").arg(given, file);
    return QString();
}

std::vector<TableRecord> tableDirectory(const QByteArray &font)
{
    std::vector<TableRecord> tables;
    if (font.size() < 12)
        return tables;
    const auto *p = reinterpret_cast<const uchar *>(font.constData());
    const int count = qFromBigEndian<quint16>(p + 4);
    for (int i = 0; i < count; ++i) {
        const int at = 12 + 16 * i;
        if (at + 16 > font.size())
            break;
        TableRecord r;
        r.tag = font.mid(at, 4);
        r.offset = qFromBigEndian<quint32>(p + at + 8);
        r.length = qFromBigEndian<quint32>(p + at + 12);
        r.recordOffset = at;
        tables.push_back(r);
    }
    return tables;
}

bool numberNames(QByteArray &font, int number)
{
    const QByteArray digits = QByteArray::number(number).rightJustified(5, '0');
    QByteArray wideMark, wideDigits;
    for (int i = 0; i < 5; ++i) {
        wideMark.append('\0').append('0');
        wideDigits.append('\0').append(digits[i]);
    }
    bool found = false;
    for (const TableRecord &t : tableDirectory(font)) {
        if (t.tag != "name" || qsizetype(t.offset) + t.length > font.size())
            continue;
        QByteArray table = font.mid(t.offset, t.length);
        found = table.contains(wideMark) || table.contains("00000");
        table.replace(wideMark, wideDigits);
        table.replace("00000", digits);
        font.replace(t.offset, t.length, table);
    }
    return found;
}

QString writtenName(const QString &name, int maxBytes)
{
    QString out;
    int bytes = 0;
    for (const char32_t cp : name.toUcs4()) {
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        const int n = control ? 0 : Cp932::encodedLength(cp);
        if (bytes + std::max(n, 1) > maxBytes)
            break;
        bytes += std::max(n, 1);
        out += n ? QString::fromUcs4(&cp, 1) : QStringLiteral("?");
    }
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size() && f.flush();
}

QByteArray fontsConf(const QStringList &dirs, const QString &cacheDir)
{
    QByteArray conf = readFile(QStringLiteral(ORBELAIN_FONTS_CONF_TEMPLATE));
    QByteArray dirLines;
    for (const QString &dir : dirs)
        dirLines += "  <dir>" + dir.toUtf8() + "</dir>\n";
    conf.replace("@FONT_DIRS@", dirLines);
    conf.replace("@CACHE_DIR@", cacheDir.toUtf8());
    return conf;
}

Watchdog::Watchdog(int seconds, const char *what)
    : m_thread([this, seconds, what] {
          std::unique_lock<std::mutex> lock(m_mutex);
          if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; }))
              qFatal("Still blocked after %d s: %s", seconds, what);
      })
{}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_one();
    m_thread.join();
}

} // namespace FontTest
