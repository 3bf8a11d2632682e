#include "platform/help/HelpBrowser.h"

#include <QEvent>
#include <QTextDocument>

#include "platform/core/Contrast.h"
#include "platform/help/HelpFile.h"

namespace {

// What reading text needs (the contrast that guidelines ask of body text), with a
// margin for the rounding of colours to whole steps.
constexpr qreal linkContrast = 4.6;

} // namespace

HelpBrowser::HelpBrowser(const HelpFile &file, QWidget *parent) : QTextBrowser(parent), m_file(file)
{
    setOpenExternalLinks(false);
    keepLinksReadable();
}

void HelpBrowser::keepLinksReadable()
{
    // A page takes its link colour when it is read, from the application's palette, not
    // from the browser's: the colour is given to every page as its default style instead.
    const QColor link = withContrast(palette().color(QPalette::Link),
                                     palette().color(QPalette::Base), linkContrast);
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
