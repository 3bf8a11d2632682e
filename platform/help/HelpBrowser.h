#pragma once

#include <QTextBrowser>

class HelpFile;

// A text browser that reads its pages (qthelp: addresses) from the help file. Its links
// keep a contrast of at least 4.5:1 against its background whatever the palette: the
// palette's link colour where it has that, else that colour lightened or darkened.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(const HelpFile &file, QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void keepLinksReadable();

    const HelpFile &m_file;
};
