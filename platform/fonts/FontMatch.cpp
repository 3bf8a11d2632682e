#include "platform/fonts/FontMatch.h"

FontHandles::Pattern fontconfigRequest(const QString &family, const char *lang, int spacing)
{
    FontHandles::Pattern pattern(FcPatternCreate());
    if (!pattern)
        return {};
    const QByteArray name = family.toUtf8();
    if (!FcPatternAddString(pattern.get(), FC_FAMILY,
                            reinterpret_cast<const FcChar8 *>(name.constData())))
        return {};
    if (lang &&
        !FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8 *>(lang)))
        return {};
    if (spacing >= 0 && !FcPatternAddInteger(pattern.get(), FC_SPACING, spacing))
        return {};
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern))
        return {};
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

std::pair<QByteArray, int> fontconfigFile(const QString &family)
{
    const FontHandles::Pattern pattern = fontconfigRequest(family);
    if (!pattern)
        return {};
    FcResult result = FcResultNoMatch;
    FontHandles::Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8 *file = nullptr;
    int index = 0;
    if (!match || result != FcResultMatch ||
        FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return {};
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    return {QByteArray(reinterpret_cast<const char *>(file)), index};
}
