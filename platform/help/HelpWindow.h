#pragma once

#include <QMainWindow>
#include <QUrl>

class HelpBrowser;
class HelpFile;
class QHelpEngineCore;

// The help window: one topic at a time, with the way back to the contents and to the topics
// dialog. One window, reused by every request.
class HelpWindow : public QMainWindow
{
    Q_OBJECT
public:
    HelpWindow(QHelpEngineCore &engine, const HelpFile &file, QWidget *parent = nullptr);

    void showTopic(const QUrl &url);
    QUrl topic() const;
    HelpBrowser *browser() const { return m_browser; }

signals:
    void contentsRequested();
    void finderRequested();

private:
    HelpBrowser *m_browser;
};
