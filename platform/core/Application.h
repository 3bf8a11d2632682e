#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Exception;
class QAction;
class QWidget;

// Flags and results of the message boxes the program shows.
enum : unsigned {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_ICONSTOP = 16,
    MB_ICONEXCLAMATION = 48,
};
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
};

enum TCursor { crDefault, crHourGlass };

// The application object: title, help file, idle and hint handlers, message boxes, the
// exception display and the screen cursor. One per program; the program's code reaches it
// through Application().
class TApplication : public QApplication
{
    Q_OBJECT
public:
    using IdleHandler = std::function<void(bool &done)>;
    using HintHandler = std::function<void()>;
    // Answers message boxes in tests instead of showing them.
    using MessageBoxHandler =
        std::function<int(const QString &text, const QString &caption, unsigned flags)>;

    TApplication(int &argc, char **argv);
    ~TApplication() override;

    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    const QString &helpFile() const { return m_helpFile; }
    void setHelpFile(const QString &path) { m_helpFile = path; }

    // Runs whenever the event queue has become empty, in every event loop. The handler
    // is given done = true; it sets it false to be run again before the loop waits.
    void setOnIdle(IdleHandler handler) { m_onIdle = std::move(handler); }
    // Runs whenever the current hint text changes.
    void setOnHint(HintHandler handler) { m_onHint = std::move(handler); }
    const QString &hint() const { return m_hint; }
    // Recomputes the current hint from the pointer and the highlighted menu item, and
    // calls the hint handler when it changed. Runs at every idle pass.
    void updateHint();
    // Runs the idle pass now (what the event loop does when its queue becomes empty).
    void idle();

    int messageBox(const QString &text, const QString &caption, unsigned flags);
    void setMessageBoxHandler(MessageBoxHandler handler) { m_messageBox = std::move(handler); }

    // The exception display: the message followed by ".", the title as caption, stop icon.
    void showException(const Exception &e);
    void showException(const std::exception &e);

    // Handles all pending events once.
    void processMessages();

    // The screen cursor, as an assignment: never leaves an override cursor pushed twice.
    void setScreenCursor(TCursor cursor);
    TCursor screenCursor() const { return m_cursor; }

    // Keeps an object of a higher layer (the font index) for as long as this application
    // object lives: they end, the last kept first, before Qt's application object does.
    void keep(std::shared_ptr<void> object) { m_kept.push_back(std::move(object)); }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QString m_title;
    QString m_helpFile;
    QString m_hint;
    IdleHandler m_onIdle;
    HintHandler m_onHint;
    MessageBoxHandler m_messageBox;
    TCursor m_cursor = crDefault;
    bool m_inIdle = false;
    std::vector<std::shared_ptr<void>> m_kept;
};

// The application object of this program.
TApplication *Application();
