#include "platform/help/HelpBrowser.h"

#include <QTextDocument>

#include "platform/help/HelpFile.h"

HelpBrowser::HelpBrowser(const HelpFile &file, QWidget *parent) : QTextBrowser(parent), m_file(file)
{
    setOpenExternalLinks(false);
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
