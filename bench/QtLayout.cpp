#include "QtLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <fontconfig/fontconfig.h>

#include <stdexcept>

#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontIndex.h"
#include "platform/fonts/FontconfigLoad.h"
#include "platform/fonts/FontSubstitutes.h"

namespace {

QString fcString(FcPattern *pattern, const char *object)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

} // namespace

namespace QtLayout {

void letQtListTheBook()
{
    const FontHandles::Config book = bookFontconfig();
    if (!book || !FcConfigSetCurrent(book.get()))
        throw std::runtime_error("the book's fontconfig configuration cannot be made current");
    // Qt reads fontconfig's list again once its database is invalidated, which adding or
    // removing an application font does; one of the interface's files, added and removed.
    const std::vector<QByteArray> files = interfaceFontFiles();
    if (files.empty() || QFontDatabase::addApplicationFont(QFile::decodeName(files.front())) < 0 ||
        !QFontDatabase::removeAllApplicationFonts())
        throw std::runtime_error("Qt's font database could not be read again");
}

QFont fontFor(const QString &faceName, qreal points)
{
    QFont font;
    const FaceInfo info = FontIndex::instance().faceInfo(faceName);
    int count = 0;
    const FontHandles::Pattern pattern(
        info.file.isEmpty()
            ? nullptr
            : FcFreeTypeQuery(reinterpret_cast<const FcChar8 *>(info.file.constData()),
                              info.faceIndex, nullptr, &count));
    const QString family = pattern ? fcString(pattern.get(), FC_FAMILY) : QString();
    if (!family.isEmpty()) {
        // Qt keeps one entry per foundry where a family comes in several formats.
        const QString foundry = fcString(pattern.get(), FC_FOUNDRY);
        const bool withFoundry = !foundry.isEmpty() && !family.contains(QLatin1Char('[')) &&
                                 !foundry.contains(QLatin1Char(']'));
        font.setFamilies(
            {withFoundry ? family + QLatin1String(" [") + foundry + QLatin1Char(']') : family});
        if (const QString style = fcString(pattern.get(), FC_STYLE); !style.isEmpty())
            font.setStyleName(style);
    } else if (const QStringList standIns = QFont::substitutes(faceName); !standIns.isEmpty()) {
        font.setFamilies({standIns.first()});
    }
    font.setPointSizeF(points);
    return font;
}

qint64 measure(const std::vector<Family> &families, const QFont &headingFont)
{
    QElapsedTimer timer;
    timer.start();
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat heading;
    heading.setFont(headingFont);
    bool first = true;
    for (const Family &f : families) {
        if (!first)
            cursor.insertBlock();
        first = false;
        cursor.insertText(f.name, heading);
        for (const QFont &font : f.sampleFonts) {
            QTextCharFormat sample;
            sample.setFont(font);
            cursor.insertBlock();
            cursor.insertText(f.sampleText, sample);
        }
    }
    // Asking for the size lays the whole document out.
    const QSizeF size = document.documentLayout()->documentSize();
    const qint64 elapsed = timer.nsecsElapsed();
    if (size.height() <= 0)
        qFatal("the bare document laid out nothing");
    return elapsed;
}

} // namespace QtLayout
