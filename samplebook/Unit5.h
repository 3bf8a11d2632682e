#pragma once

#include <QDialog>

#include <functional>

#include "settings/RunSettings.h"
#include "ui_Unit5.h"

class BookWindow;
class QCloseEvent;
class QShowEvent;

// The progress dialog of the Run command. Its activation is the generation run: it
// writes the sample book family by family into the window it was made for, with the
// settings the Run command handed it, and lets Button1 stop it between two families.
class TForm5 : public QDialog, public Ui::TForm5
{
    Q_OBJECT
public:
    explicit TForm5(BookWindow &book, QWidget *parent = nullptr);

    // CharsetCategory of the family being written; FontCategoryProc stores it.
    int FontCategory = 0;
    // Set by every press of Button1, tested by the run after each family.
    bool CancelRequested = false;

    void FormCreate();
    void FormActivate();
    void Button1Click();
    void FormClose();

    // Shows the dialog modally; its showing runs with these settings.
    void runBook(const RunSettings &settings);
    // The generation run on the hidden dialog (the command line's book).
    void runWithoutShowing(const RunSettings &settings);

    BookWindow &bookWindow() const { return m_book; }

    // True from the showing until the generation run has returned.
    bool runInProgress() const { return m_runPending || m_running; }

    // Test and measurement hook: runs right before each of the run's message pumps,
    // with the number of families written so far (0 for the pump before the loop).
    void setBeforeMessagePump(std::function<void(int written)> hook)
    {
        m_beforeMessagePump = std::move(hook);
    }

protected:
    void showEvent(QShowEvent *event) override;
    // Every close passes here.
    void done(int result) override;
    // Esc and the window's close do nothing: only Button1 closes the dialog.
    void reject() override {}

private:
    void startRun();
    void closeDialog();
    void runFamilies(int count);
    void pumpMessages(int written);
    // The state line, kept whole in whatever face draws it.
    void setStateText(const QString &text);

    BookWindow &m_book;
    // The settings of the run, as the Run command last handed them.
    RunSettings m_settings;
    bool m_runPending = false;
    bool m_running = false;
    bool m_closeRequested = false;
    std::function<void(int)> m_beforeMessagePump;
};

extern TForm5 *Form5;
