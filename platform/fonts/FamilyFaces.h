#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

#include <fontconfig/fontconfig.h>

// A configuration's faces by family name, from one pass over its fonts. Fontconfig's
// listing of one family passes over every installed font, tens of milliseconds with tens
// of thousands of them; the questions of start-up ask for a dozen families. The faces are
// the configuration's own patterns: valid while the configuration is held.
class FamilyFaces
{
public:
    explicit FamilyFaces(FcConfig *config);

    // The faces whose family names include one equal to family without case or blanks
    // (every face fontconfig's listing of the family would give, and those a comparison
    // with Unicode's case folding adds), in the configuration's order. Callers compare the
    // names as they need.
    const std::vector<FcPattern *> &faces(const QString &family) const;

private:
    QHash<QByteArray, std::vector<FcPattern *>> m_faces;
};
