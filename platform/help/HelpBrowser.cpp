#include "platform/help/HelpBrowser.h"

#include <QEvent>
#include <QTextDocument>
#include <QtMath>

#include "platform/help/HelpFile.h"

namespace {

// What reading text needs (the contrast that guidelines ask of body text), with a
// margin for the rounding of colours to whole steps.
constexpr qreal linkContrast = 4.6;

qreal luminance(const QColor &c)
{
    auto channel = [](qreal v) {
        return v <= 0.04045 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

HelpBrowser::HelpBrowser(const HelpFile &file, QWidget *parent) : QTextBrowser(parent), m_file(file)
{
    setOpenExternalLinks(false);
    keepLinksReadable();
}

qreal HelpBrowser::contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor HelpBrowser::readableOn(const QColor &link, const QColor &background, qreal minContrast)
{
    if (contrast(link, background) >= minContrast)
        return link;
    // Towards white on a dark background, towards black on a light one, in small steps,
    // so that the colour keeps as much of its hue as the contrast allows.
    const QColor target = contrast(Qt::white, background) >= contrast(Qt::black, background)
                              ? QColor(Qt::white)
                              : QColor(Qt::black);
    constexpr int steps = 40;
    for (int step = 1; step <= steps; ++step) {
        const qreal t = qreal(step) / steps;
        const QColor mixed = QColor::fromRgbF(link.redF() + (target.redF() - link.redF()) * t,
                                              link.greenF() + (target.greenF() - link.greenF()) * t,
                                              link.blueF() + (target.blueF() - link.blueF()) * t);
        if (contrast(mixed, background) >= minContrast)
            return mixed;
    }
    return target;
}

void HelpBrowser::keepLinksReadable()
{
    // A page takes its link colour when it is read, from the application's palette, not
    // from the browser's: the colour is given to every page as its default style instead.
    const QColor link =
        readableOn(palette().color(QPalette::Link), palette().color(QPalette::Base), linkContrast);
    const QString style = QStringLiteral("a { color: %1; }").arg(link.name());
    if (document()->defaultStyleSheet() == style)
        return;
    document()->setDefaultStyleSheet(style);
    if (source().isValid())
        reload();
}

void HelpBrowser::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    // A new palette (a theme switched to) brings its own colours.
    if (event->type() == QEvent::PaletteChange)
        keepLinksReadable();
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    if (name.scheme() != QLatin1String("qthelp"))
        return QTextBrowser::loadResource(type, name);
    const QByteArray data = m_file.page(name);
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(data);
    return data;
}
