#include "PdfTools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace PdfTools {

QString run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return out.isNull() ? QStringLiteral("") : out;
}

QString text(const QString &pdf)
{
    // In the order of the page's content: turned runs otherwise go to a block of their own.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                             QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

QList<Font> fonts(const QString &pdf)
{
    QList<Font> result;
    const QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n');
    // name type encoding emb sub uni object ID; the type may be two words.
    static const QRegularExpression row(QStringLiteral(
        "^(\\S+)\\s+(.+?)\\s+(\\S+)\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = row.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        Font font;
        font.name = m.captured(1);
        static const QRegularExpression tag(QStringLiteral("^[A-Z]{6}\\+"));
        font.name.remove(tag);
        font.type = m.captured(2);
        font.embedded = m.captured(4) == QStringLiteral("yes");
        font.subset = m.captured(5) == QStringLiteral("yes");
        font.unicode = m.captured(6) == QStringLiteral("yes");
        result.append(font);
    }
    return result;
}

QString soundness(const QString &pdf)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    if (!process.waitForFinished(120000))
        return QStringLiteral("qpdf did not finish");
    const QString out = QString::fromUtf8(process.readAll());
    // Exit 0: sound; 3: warnings, which a sound file has none of.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return out.isEmpty() ? QStringLiteral("qpdf failed") : out;
    return QString();
}

QByteArray expanded(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("qpdf"),
                  {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf,
                   QStringLiteral("-")});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

QImage page(const QString &pdf, int number, qreal dpi)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    const QString n = QString::number(number);
    if (run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-r"),
             QString::number(dpi), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
             QStringLiteral("-singlefile"), pdf, base})
            .isNull())
        return QImage();
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

} // namespace PdfTools
