#include "platform/fonts/FontMatch.h"

#include "platform/fonts/FontconfigLoad.h"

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
    if (!FcConfigSubstitute(bookFontconfig().get(), pattern.get(), FcMatchPattern))
        return {};
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

namespace {

// Whether the face has the value the request asks for of each of objects, or lacks it;
// fontconfig then scores it best for those.
bool scoresBest(const FcPattern *face, const FcPattern *request,
                std::initializer_list<const char *> objects)
{
    for (const char *object : objects) {
        FcValue asked;
        FcValue has;
        if (FcPatternGet(request, object, 0, &asked) == FcResultMatch &&
            FcPatternGet(face, object, 0, &has) == FcResultMatch && !FcValueEqual(asked, has))
            return false;
    }
    return true;
}

// The installed faces that bear the request's first family, where they decide the match.
// Fontconfig ranks a face by its family right after its file, format, variability,
// scalability, colour, foundry and character set. Where the request asks for no file,
// format, foundry or character set, binds its first family strongly, and one face bearing
// that family has the variability, scalability and colour asked for, the best face of
// those bearing the family is the best of all. Fontconfig's match scores every installed
// face, tens of milliseconds with thousands of fonts; its listing of one family compares
// names only. Null where the match must look at every face.
FontHandles::FontSet facesDecidingMatch(FcConfig *book, const FcPattern *request)
{
    FcValue value;
    for (const char *object : {FC_FILE, FC_FONTFORMAT, FC_FOUNDRY, FC_CHARSET}) {
        if (FcPatternGet(request, object, 0, &value) == FcResultMatch)
            return {};
    }
    FcValueBinding binding = FcValueBindingWeak;
    if (FcPatternGetWithBinding(request, FC_FAMILY, 0, &value, &binding) != FcResultMatch ||
        value.type != FcTypeString || binding != FcValueBindingStrong)
        return {};
    const FontHandles::Pattern named(FcPatternCreate());
    if (!named || !FcPatternAddString(named.get(), FC_FAMILY, value.u.s))
        return {};
    // Every property of the faces listed, for the match to weigh.
    FontHandles::FontSet listed(FcFontList(book, named.get(), nullptr));
    if (!listed)
        return {};
    for (int i = 0; i < listed->nfont; ++i) {
        if (scoresBest(listed->fonts[i], request, {FC_VARIABLE, FC_SCALABLE, FC_COLOR}))
            return listed;
    }
    return {};
}

} // namespace

std::pair<QByteArray, int> fontconfigFile(const QString &family)
{
    const FontHandles::Pattern pattern = fontconfigRequest(family);
    if (!pattern)
        return {};
    FcResult result = FcResultNoMatch;
    FontHandles::Pattern match;
    const FontHandles::Config book = bookFontconfig();
    if (const FontHandles::FontSet named = facesDecidingMatch(book.get(), pattern.get())) {
        FcFontSet *sets[] = {named.get()};
        match.reset(FcFontSetMatch(book.get(), sets, 1, pattern.get(), &result));
    } else {
        match.reset(FcFontMatch(book.get(), pattern.get(), &result));
    }
    FcChar8 *file = nullptr;
    int index = 0;
    if (!match || result != FcResultMatch ||
        FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return {};
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    return {QByteArray(reinterpret_cast<const char *>(file)), index};
}
