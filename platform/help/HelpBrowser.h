#pragma once

#include <QTextBrowser>

class QHelpEngineCore;

// A text browser that reads its pages (qthelp: addresses) from the help file.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    HelpBrowser(QHelpEngineCore &engine, QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;

private:
    QHelpEngineCore &m_engine;
};
