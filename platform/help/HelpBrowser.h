#pragma once

#include <QTextBrowser>

class HelpFile;

// A text browser that reads its pages (qthelp: addresses) from the help file.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(const HelpFile &file, QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;

private:
    const HelpFile &m_file;
};
