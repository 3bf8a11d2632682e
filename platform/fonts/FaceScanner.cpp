#include "platform/fonts/FaceScanner.h"

#include <QtEndian>

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cmath>

#include "platform/core/Cp932.h"
#include "platform/fonts/Charsets.h"

namespace {

constexpr FT_UShort langJapanese = 0x0411;
constexpr FT_UShort langEnglish = 0x0409;

QString fcString(const FcPattern *pattern, const char *object)
{
    FcChar8 *value = nullptr;
    if (pattern && FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value)
        return QString::fromUtf8(reinterpret_cast<const char *>(value));
    return QString();
}

int fcInteger(const FcPattern *pattern, const char *object, int fallback)
{
    int value = 0;
    if (pattern && FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch)
        return value;
    return fallback;
}

double fcDouble(const FcPattern *pattern, const char *object, double fallback)
{
    double value = 0;
    if (pattern && FcPatternGetDouble(pattern, object, 0, &value) == FcResultMatch)
        return value;
    int integer = 0;
    if (pattern && FcPatternGetInteger(pattern, object, 0, &integer) == FcResultMatch)
        return integer;
    return fallback;
}

// A Windows-platform name record as text, or a null string for an encoding we do not read.
QString windowsNameText(const FT_SfntName &name)
{
    if (!name.string || name.string_len == 0)
        return QString();
    const auto *bytes = name.string;
    const int len = int(name.string_len);
    switch (name.encoding_id) {
    case TT_MS_ID_SYMBOL_CS:
    case TT_MS_ID_UNICODE_CS:
    case TT_MS_ID_UCS_4: {
        QString text;
        text.reserve(len / 2);
        for (int i = 0; i + 1 < len; i += 2)
            text.append(QChar(char16_t((bytes[i] << 8) | bytes[i + 1])));
        return text;
    }
    case TT_MS_ID_SJIS: {
        // Double-byte units, the high byte zero for a single-byte character.
        QByteArray sjis;
        for (int i = 0; i + 1 < len; i += 2) {
            if (bytes[i])
                sjis.append(char(bytes[i]));
            sjis.append(char(bytes[i + 1]));
        }
        return Cp932::toUnicode(sjis);
    }
    default:
        return QString();
    }
}

struct LocalizedNames
{
    QString familyJa, familyEn, fullJa, fullEn;
};

LocalizedNames readNames(FT_Face face)
{
    LocalizedNames names;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0)
            continue;
        if (name.platform_id != TT_PLATFORM_MICROSOFT)
            continue;
        if (name.name_id != TT_NAME_ID_FONT_FAMILY && name.name_id != TT_NAME_ID_FULL_NAME)
            continue;
        if (name.language_id != langJapanese && name.language_id != langEnglish)
            continue;
        const bool family = name.name_id == TT_NAME_ID_FONT_FAMILY;
        const bool ja = name.language_id == langJapanese;
        QString &slot =
            family ? (ja ? names.familyJa : names.familyEn) : (ja ? names.fullJa : names.fullEn);
        if (!slot.isEmpty())
            continue; // the first record of a kind wins
        slot = windowsNameText(name);
        // A NUL ends the name, as it ends the record's field.
        const qsizetype nul = slot.indexOf(QChar(0));
        if (nul >= 0)
            slot.truncate(nul);
    }
    return names;
}

// Control characters (C0, DEL, C1) in a name would break a heading into lines, or hide
// in it: each is shown as a "?", as a character CP932 lacks is written.
QString visibleName(QString name)
{
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            c = QLatin1Char('?');
    }
    return name;
}

bool encodable(const QString &text)
{
    for (char32_t cp : text.toUcs4()) {
        if (Cp932::encodedLength(cp) == 0)
            return false;
    }
    return true;
}

bool hasTable(FT_Face face, FT_ULong tag)
{
    FT_ULong length = 0;
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

bool hasSymbolCmap(FT_Face face)
{
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map->platform_id == TT_PLATFORM_MICROSOFT && map->encoding_id == TT_MS_ID_SYMBOL_CS)
            return true;
    }
    return false;
}

void readMetrics(FT_Face face, ScannedFace &out)
{
    out.metrics = FaceMetrics::ofScalable(face);
    if (out.metrics.unitsPerEm > 0)
        return;
    // A bitmap font: its first strike, in pixels of that strike.
    if (face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0 && face->size) {
        const FT_Size_Metrics &m = face->size->metrics;
        out.metrics.ascender = int(m.ascender >> 6);
        out.metrics.descender = int(-m.descender >> 6);
        out.metrics.lineGap =
            std::max(0, int(m.height >> 6) - out.metrics.ascender - out.metrics.descender);
        out.metrics.unitsPerEm = int(m.y_ppem);
    }
}

void readStyle(const FcPattern *pattern, ScannedFace &out)
{
    out.weight = FcWeightToOpenTypeDouble(fcDouble(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR));
    out.upright = fcInteger(pattern, FC_SLANT, FC_SLANT_ROMAN) == FC_SLANT_ROMAN;
}

// Formats whose files are never sfnt, as fontconfig names them (FT_Get_Font_Format).
bool withoutSfntTables(const QString &format)
{
    static constexpr const char *formats[] = {"Type 1", "CID Type 1",  "PCF",
                                              "BDF",    "Windows FNT", "PFR"};
    for (const char *f : formats) {
        if (format == QLatin1String(f))
            return true;
    }
    return false;
}

} // namespace

std::optional<ScannedFace> describeUnopened(const FcPattern *pattern)
{
    FcChar8 *file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
        return std::nullopt;
    if (!withoutSfntTables(fcString(pattern, FC_FONTFORMAT)))
        return std::nullopt;
    ScannedFace out;
    const QString fcFamily = fcString(pattern, FC_FAMILY);
    if (fcFamily.isEmpty())
        return std::nullopt;
    out.file = QByteArray(reinterpret_cast<const char *>(file));
    out.index = fcInteger(pattern, FC_INDEX, 0) & 0xFFFF;
    out.faceName = visibleName(fcFamily); // no name table: fontconfig's family is the name
    readStyle(pattern, out);
    return out;
}

std::optional<ScannedFace> scanOpenFace(FT_Face face, const FcPattern *pattern)
{
    if (!face)
        return std::nullopt;
    ScannedFace out;
    const QString fcFamily = fcString(pattern, FC_FAMILY);
    const QString fcStyle = fcString(pattern, FC_STYLE);
    out.opened = true;
    out.sfnt = FT_IS_SFNT(face);
    out.scalable = FT_IS_SCALABLE(face);

    const TT_OS2 *os2 = nullptr;
    const TT_Postscript *post = nullptr;
    LocalizedNames names;
    if (out.sfnt) {
        out.outlines =
            hasTable(face, TTAG_glyf) || hasTable(face, TTAG_CFF) || hasTable(face, TTAG_CFF2);
        os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version == 0xFFFF)
            os2 = nullptr; // FreeType's mark for a missing table
        post = static_cast<const TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
        names = readNames(face);
    }

    // The face name: Japanese, else English, else fontconfig's; one CP932 cannot encode
    // gives way to the next.
    const QString fallbackFamily =
        fcFamily.isEmpty() ? QString::fromUtf8(face->family_name) : fcFamily;
    QString fallbackFull = fcString(pattern, FC_FULLNAME);
    if (fallbackFull.isEmpty()) {
        fallbackFull = fallbackFamily;
        const QString style = fcStyle.isEmpty() ? QString::fromUtf8(face->style_name) : fcStyle;
        if (!style.isEmpty() && style.compare(QLatin1String("Regular"), Qt::CaseInsensitive))
            fallbackFull += QLatin1Char(' ') + style;
    }
    const struct
    {
        const QString &family;
        const QString &full;
    } candidates[] = {
        {names.familyJa, names.fullJa.isEmpty() ? names.fullEn : names.fullJa},
        {names.familyEn, names.fullEn},
        {fallbackFamily, fallbackFull},
    };
    bool chosen = false;
    for (const auto &c : candidates) {
        if (!c.family.isEmpty() && encodable(c.family)) {
            out.faceName = c.family;
            out.fullName = c.full;
            chosen = true;
            break;
        }
    }
    if (!chosen) {
        // None can be written whole: the English name, with a "?" for each character
        // CP932 lacks, as the rule of falling back to English has it; then the others.
        for (const int k : {1, 0, 2}) {
            if (!candidates[k].family.isEmpty()) {
                out.faceName = candidates[k].family;
                out.fullName = candidates[k].full;
                break;
            }
        }
    }
    if (out.faceName.isEmpty())
        return std::nullopt; // nothing to call it by
    if (out.fullName.isEmpty())
        out.fullName = fallbackFull.isEmpty() ? out.faceName : fallbackFull;
    out.faceName = visibleName(out.faceName);
    out.fullName = visibleName(out.fullName);
    if (out.fullName == out.faceName)
        out.fullName = out.faceName; // one string for the two

    // Charsets.
    if (out.sfnt && hasSymbolCmap(face))
        out.charsets = {SYMBOL_CHARSET};
    else if (os2)
        out.charsets = Charsets::fromCodePageRange(std::uint32_t(os2->ulCodePageRange1));
    if (out.charsets.empty())
        out.charsets = {ANSI_CHARSET};

    // Pitch.
    const bool postFixed = post && post->isFixedPitch != 0;
    const bool panoseMono = os2 && os2->panose[0] == 2 && os2->panose[3] == 9;
    const bool fcFixed = fcInteger(pattern, FC_SPACING, FC_PROPORTIONAL) >= FC_DUAL;
    out.pitch = (postFixed || panoseMono || fcFixed) ? FIXED_PITCH : VARIABLE_PITCH;

    // Weight and slant, for choosing the face that stands for its family.
    if (pattern) {
        readStyle(pattern, out);
    } else {
        out.weight =
            os2 ? os2->usWeightClass : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
        out.upright = !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    }
    if (out.weight < 0)
        out.weight = 400;

    readMetrics(face, out);
    return out;
}

std::optional<ScannedFace> scanFace(FT_Library library, const FcPattern *pattern)
{
    FcChar8 *file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
        return std::nullopt;
    const int index = fcInteger(pattern, FC_INDEX, 0) & 0xFFFF;
    const QByteArray path(reinterpret_cast<const char *>(file));
    // The scan reads tables, never a glyph.
    const FaceFile face(library, path, index, FaceFile::Reads::Tables);
    if (!face)
        return std::nullopt;
    std::optional<ScannedFace> out = scanOpenFace(face.face(), pattern);
    if (out) {
        out->file = path;
        out->index = index;
        out->stamp = face.stamp();
    }
    return out;
}
