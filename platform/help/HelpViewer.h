#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

#include "platform/help/WinHelp.h"

class HelpFile;
class HelpPopup;
class HelpTopicsDialog;
class HelpWindow;
class QHelpEngine;

// The help viewer behind WinHelpA: opens the help file, shows its topics in the help window,
// the topics dialog or a pop-up, and reports a help file it cannot read. One per
// application object, as its child.
class HelpViewer : public QObject
{
    Q_OBJECT
public:
    // The application object's viewer, made on first use; null without an application.
    static HelpViewer *instance();
    ~HelpViewer() override;

    bool request(QWidget *window, const QString &helpFile, unsigned command, quintptr data);
    void setRecorder(HelpRecorder recorder) { m_recorder = std::move(recorder); }

    // The identifier under which the help file lists the topic of a help context number.
    static QString contextIdentifier(quintptr context);
    static QString contentsIdentifier();

    HelpWindow *helpWindow() const;
    HelpTopicsDialog *topicsDialog() const;
    HelpPopup *popup() const;

    // Closes every help window and lets go of the help file.
    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HelpViewer(QObject *parent);

    bool open(const QString &helpFile);
    QUrl topic(const QString &identifier) const;
    void report(const QString &text) const;
    void reportCannotOpen(const QString &helpFile) const;
    bool hasPage(const QUrl &url) const;
    bool showTopic(QWidget *owner, const QUrl &url);
    void showFinder(QWidget *owner);
    bool showPopup(QWidget *owner, const QUrl &url);
    void adopt(QWidget *widget, QWidget *owner);
    void ownerHidden(QWidget *owner);

    HelpRecorder m_recorder;
    std::unique_ptr<QHelpEngine> m_engine;
    std::unique_ptr<HelpFile> m_file;
    QString m_helpFile;
    // The topics dialog holds the engine's own content and index widgets: when something
    // else destroys it, the engine must go too.
    bool m_engineSpoilt = false;
    QPointer<HelpWindow> m_window;
    QPointer<HelpTopicsDialog> m_finder;
    QPointer<HelpPopup> m_popup;
};
