// libFuzzer target for the font index: fontconfig lists a font, then the file is
// replaced by the fuzzer's bytes (a truncated or corrupted font: broken OS/2, name or
// cmap tables, wrong table offsets) before the index reads it. The index must not
// crash, must deliver only well-formed entries, and must still deliver the other font.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/core/NameOrder.h"
#include "platform/core/Cp932.h"
#include "platform/fonts/FontIndex.h"

namespace {

const std::set<int> charsets = {0,   1,   2,   77,  128, 129, 130, 134, 136, 161,
                                162, 163, 177, 178, 186, 204, 222, 238, 255};

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

// Whether FreeType can open the bytes as a font at all.
bool freeTypeOpens(const std::uint8_t *data, std::size_t size)
{
    FT_Library library = nullptr;
    check(FT_Init_FreeType(&library) == 0, "FreeType starts");
    FT_Face face = nullptr;
    const bool opens = FT_New_Memory_Face(library, data, FT_Long(size), 0, &face) == 0;
    if (opens)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return opens;
}

// A field's bytes are whole CP932 characters: decoding and encoding again gives them back.
bool wholeCharacters(const char *field)
{
    const QByteArray bytes(field);
    return Cp932::fromUnicode(Cp932::toUnicode(bytes)) == bytes;
}

// Frees fontconfig's configuration when the process ends.
struct FontconfigSession
{
    ~FontconfigSession() { FcFini(); }
};

// The fuzzed file's path; fontconfig is set up once per process.
const QByteArray &listedPath()
{
    static QTemporaryDir dir; // removed when the process ends
    static FontconfigSession session;
    static const QByteArray path = [] {
        check(dir.isValid(), "a temporary folder");
        const QByteArray listed = QFile::encodeName(dir.filePath("listed.ttf"));
        QFile::copy(QStringLiteral(ORBELAIN_FUZZ_FONTS "/listed.ttf"), QFile::decodeName(listed));
        FcConfig *config = FcConfigCreate();
        const auto add = [config](const QByteArray &file) {
            check(
                FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(file.constData())),
                "fontconfig reads the fixed fonts");
        };
        add(QByteArrayLiteral(ORBELAIN_FUZZ_FONTS "/control.ttf"));
        add(listed);
        check(FcConfigSetCurrent(config), "fontconfig takes the configuration");
        FcConfigDestroy(config); // the current configuration holds its own reference
        return listed;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray &path = listedPath();
    {
        QFile file(QFile::decodeName(path));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file can be written");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    FontIndex index;
    const std::vector<EnumEntry> all = index.families();
    int control = 0;
    for (const EnumEntry &e : all) {
        const LOGFONT &lf = e.elf.elfLogFont;
        check(std::memchr(lf.lfFaceName, 0, LF_FACESIZE), "face name terminated");
        check(std::memchr(e.elf.elfFullName, 0, LF_FULLFACESIZE), "full name terminated");
        check(lf.lfFaceName[0] != 0, "face name not empty");
        check(wholeCharacters(lf.lfFaceName), "face name of whole characters");
        check(wholeCharacters(e.elf.elfFullName), "full name of whole characters");
        check(charsets.count(lf.lfCharSet) == 1, "a known charset");
        const int pitch = lf.lfPitchAndFamily & 3;
        check(pitch == FIXED_PITCH || pitch == VARIABLE_PITCH, "a pitch");
        check(e.fontType == 0 || e.fontType == RASTER_FONTTYPE || e.fontType == TRUETYPE_FONTTYPE,
              "a font type");
        const QString name = Cp932::toUnicode(lf.lfFaceName);
        control += name == QLatin1String("Orbelain Fuzz Control") ? 1 : 0;

        const std::vector<EnumEntry> named = index.family(QByteArray(lf.lfFaceName));
        check(!named.empty(), "a delivered name enumerates");
        check(named.front().elf.elfLogFont.lfCharSet == lf.lfCharSet, "primary first");
        for (const EnumEntry &n : named)
            check(std::strcmp(n.elf.elfLogFont.lfFaceName, lf.lfFaceName) == 0, "same name");
        const FaceInfo info = index.faceInfo(name);
        check(info.installed && info.charSet == lf.lfCharSet, "face info");
        check(info.metrics.unitsPerEm >= 0 && info.metrics.lineGap >= 0, "metrics");
    }
    check(control == 1, "the other font is delivered once");
    if (!freeTypeOpens(data, size))
        check(all.size() == 1, "a font FreeType cannot open is skipped");

    const QStringList names = index.screenFontNames();
    check(names.size() == int(all.size()), "one screen name per face");
    for (int i = 1; i < names.size(); ++i)
        check(lessName(names[i - 1], names[i]), "screen names sorted, unique");
    return 0;
}
