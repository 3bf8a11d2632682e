#include "platform/fonts/FamilyFaces.h"

namespace {

// A family name without case or blanks, into key (whose storage is reused: this runs for
// every installed face). ASCII names, nearly all of them, are folded byte by byte.
void foldName(const char *utf8, QByteArray &key)
{
    key.resize(0);
    for (const char *c = utf8; *c; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80) {
            QString folded = QString::fromUtf8(utf8).toCaseFolded();
            folded.remove(QLatin1Char(' '));
            key = folded.toUtf8();
            return;
        }
        if (*c != ' ')
            key += (*c >= 'A' && *c <= 'Z') ? char(*c - 'A' + 'a') : *c;
    }
}

} // namespace

FamilyFaces::FamilyFaces(FcConfig *config)
{
    QByteArray key;
    for (const FcSetName which : {FcSetSystem, FcSetApplication}) {
        const FcFontSet *installed = FcConfigGetFonts(config, which);
        for (int i = 0; installed && i < installed->nfont; ++i) {
            FcPattern *font = installed->fonts[i];
            FcChar8 *family = nullptr;
            for (int f = 0; FcPatternGetString(font, FC_FAMILY, f, &family) == FcResultMatch; ++f) {
                if (!family)
                    continue;
                foldName(reinterpret_cast<const char *>(family), key);
                std::vector<FcPattern *> &faces = m_faces[key];
                // Two names of one face may fold alike.
                if (faces.empty() || faces.back() != font)
                    faces.push_back(font);
            }
        }
    }
}

const std::vector<FcPattern *> &FamilyFaces::faces(const QString &family) const
{
    static const std::vector<FcPattern *> none;
    QByteArray key;
    const QByteArray utf8 = family.toUtf8();
    foldName(utf8.constData(), key);
    const auto found = m_faces.constFind(key);
    return found == m_faces.cend() ? none : *found;
}
