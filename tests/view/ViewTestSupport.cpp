#include "ViewTestSupport.h"

#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include "platform/fonts/FaceFile.h"
#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontconfigLoad.h"
#include "platform/seams/Seams.h"

namespace {

// The file fontconfig has for family: what the font index would record for it.
std::pair<QByteArray, int> fileOf(const QString &family)
{
    const FontHandles::Config book = bookFontconfig();
    FontHandles::Pattern pattern(FcPatternCreate());
    const QByteArray name = family.toUtf8();
    if (!pattern ||
        !FcPatternAddString(pattern.get(), FC_FAMILY,
                            reinterpret_cast<const FcChar8 *>(name.constData())) ||
        !FcConfigSubstitute(book.get(), pattern.get(), FcMatchPattern))
        return {};
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FontHandles::Pattern match(FcFontMatch(book.get(), pattern.get(), &result));
    FcChar8 *file = nullptr;
    int index = 0;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return {};
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return {QByteArray(reinterpret_cast<const char *>(file)), index};
}

} // namespace

TRichEdit::FaceData testFace(const QString &faceName)
{
    TRichEdit::FaceData face;
    QString family = QStringLiteral("DejaVu Sans");
    if (faceName.startsWith(QStringLiteral("IPA")) || faceName.contains(u'ゴ')) {
        face.charSet = 128; // SHIFTJIS_CHARSET
        face.pitch = 2;
        family = QStringLiteral("IPAPGothic");
        face.metrics.ascender = 880;
        face.metrics.descender = 120;
        face.metrics.unitsPerEm = 1000;
    } else if (faceName == QStringLiteral("Symbol")) {
        face.charSet = 2;
        face.pitch = 2;
    } else if (faceName.startsWith(QStringLiteral("Mono"))) {
        face.charSet = 0;
        face.pitch = 1;
        family = QStringLiteral("DejaVu Sans Mono");
        face.metrics.ascender = 1901;
        face.metrics.descender = 483;
        face.metrics.unitsPerEm = 2048;
    } else if (faceName.startsWith(QStringLiteral("DejaVu"))) {
        face.charSet = 0;
        face.pitch = 2;
        face.metrics.ascender = 1901;
        face.metrics.descender = 483;
        face.metrics.unitsPerEm = 2048;
    }
    // Drawn from the file of its family, as the index gives a face's file.
    static QHash<QString, std::pair<QByteArray, int>> files;
    auto it = files.constFind(family);
    if (it == files.constEnd())
        it = files.insert(family, fileOf(family));
    face.file = it->first;
    face.faceIndex = it->second;
    return face;
}

QHash<QString, QByteArray> &faceFiles()
{
    static QHash<QString, QByteArray> files;
    return files;
}

TRichEdit::FaceData resolveFaceFile(const QString &faceName)
{
    return fileFace(faceName, faceFiles().value(faceName));
}

std::unique_ptr<TRichEdit> fileFaceView()
{
    auto view = std::make_unique<TRichEdit>();
    Seams::setFaceResolverHook(*view, resolveFaceFile);
    view->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    view->resize(900, 500);
    view->show();
    return view;
}

QRect ink(const QImage &image, int top, int bottom, QRgb background)
{
    QRect r;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) != (background & 0xFFFFFF))
                r |= QRect(x, y, 1, 1);
        }
    }
    return r;
}

QImage grab(TRichEdit &view)
{
    // Glyphs come from the renderer's thread: paint until every glyph in sight is in.
    view.viewport()->repaint();
    for (int round = 0; round < 8 && view.bookLayout()->settle(); ++round)
        view.viewport()->repaint();
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage trimmedInk(const QImage &coverage)
{
    QRect ink;
    for (int y = 0; y < coverage.height(); ++y)
        for (int x = 0; x < coverage.width(); ++x)
            if (coverage.constScanLine(y)[x] != 0)
                ink |= QRect(x, y, 1, 1);
    return ink.isNull() ? QImage() : coverage.copy(ink);
}

QImage freeTypeInk(const QByteArray &file, int index, char32_t c, int points, qreal dpi)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return QImage();
    const FontHandles::Library libraryOwner(library);
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.constData(), index, &face) != 0)
        return QImage();
    const FontHandles::Face faceOwner(face);
    if (FT_Set_Char_Size(face, 0, points * 64, FT_UInt(dpi), FT_UInt(dpi)) != 0 ||
        FT_Load_Char(face, c, FT_LOAD_TARGET_LIGHT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0)
        return QImage();
    const FT_Bitmap &bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
        return QImage();
    const int width = int(bitmap.width), height = int(bitmap.rows);
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bitmap.buffer + qsizetype(y) * bitmap.pitch, size_t(width));
    return trimmedInk(image);
}

QImage viewInk(const TRichEdit &view, const QImage &shot, int top, int bottom)
{
    const int base = qGray(view.palette().color(QPalette::Base).rgb());
    const int text = qGray(view.palette().color(QPalette::Text).rgb());
    top = std::max(0, top);
    bottom = std::min(bottom, shot.height());
    QImage image(shot.width(), std::max(0, bottom - top), QImage::Format_Grayscale8);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < shot.width(); ++x)
            image.scanLine(y - top)[x] = uchar(std::clamp(
                (base - qGray(shot.pixel(x, y))) * 255 / std::max(1, base - text), 0, 255));
    return trimmedInk(image);
}

QString sameInk(const QImage &drawn, const QImage &expected)
{
    if (drawn.isNull() || expected.isNull())
        return QStringLiteral("no ink (drawn %1, expected %2)")
            .arg(drawn.isNull() ? "none" : "some", expected.isNull() ? "none" : "some");
    if (std::abs(drawn.width() - expected.width()) > 1 ||
        std::abs(drawn.height() - expected.height()) > 1)
        return QStringLiteral("ink of %1 x %2, FreeType's %3 x %4")
            .arg(drawn.width())
            .arg(drawn.height())
            .arg(expected.width())
            .arg(expected.height());
    double best = 255;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            qint64 sum = 0, count = 0;
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x) {
                    const int dxy = x + dx, yy = y + dy;
                    const int d = dxy >= 0 && dxy < drawn.width() && yy >= 0 && yy < drawn.height()
                                      ? drawn.constScanLine(yy)[dxy]
                                      : 0;
                    sum += std::abs(d - expected.constScanLine(y)[x]);
                    ++count;
                }
            }
            best = std::min(best, double(sum) / double(std::max<qint64>(1, count)));
        }
    }
    if (best > 8)
        return QStringLiteral("ink differs from FreeType's by %1 levels on average").arg(best);
    return QString();
}

void writeLine(TRichEdit &view, const QString &text, const QString &face, int size, int indent)
{
    const int n = view.textLength();
    view.setSelStart(n);
    view.appendLine(text);
    view.setSelStart(n);
    QString units = text;
    units.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    view.setSelLength(int(units.size()));
    view.setSelSize(size);
    view.setSelFaceName(face);
    view.setParaFirstIndent(indent);
    view.setParaLeftIndent(indent);
    view.setSelLength(0);
}

QString viewText(const TRichEdit &view)
{
    QString text = view.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

AsUser::AsUser()
{
    if (geteuid() != 0)
        m_ok = true;
    else
        m_ok = setegid(65534) == 0 && seteuid(65534) == 0 && (m_dropped = true);
}

AsUser::~AsUser()
{
    if (m_dropped && (seteuid(0) != 0 || setegid(0) != 0))
        qFatal("cannot return to root");
}

bool giveToUser(const QString &path)
{
    return geteuid() != 0 || chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

TRichEdit::FaceData fileFace(const QString &faceName, const QByteArray &file, int index)
{
    TRichEdit::FaceData data = testFace(faceName);
    data.file = file;
    data.faceIndex = index;
    data.charSet = 0;
    data.metrics.unitsPerEm = 0; // heights from the file itself
    if (file.isEmpty())
        return data;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return data;
    FontHandles::Library owner(library);
    const FaceFile face(library, file, index);
    if (face) {
        data.metrics.ascender = face.face()->ascender;
        data.metrics.descender = -face.face()->descender;
        data.metrics.lineGap =
            std::max(0, face.face()->height - data.metrics.ascender - data.metrics.descender);
        data.metrics.unitsPerEm = face.face()->units_per_EM;
    }
    return data;
}
