#pragma once

#include <QMainWindow>

#include "platform/core/SaveDialog.h"
#include "ui_Unit1.h"

class QMenu;

// The main window: the class and size check boxes, the sample book view, the hidden
// family list, the status line and the menus.
class TForm1 : public QMainWindow, public Ui::TForm1
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    QMenu *PopupMenu1;
    QAction *N1;
    QAction *N2;
    QAction *N3;
    QAction *N4;
    QAction *N5;
    TSaveDialog *SaveDialog1;

    // The window's hint: what the status line shows over parts without a hint of their own.
    QString hint() const;
    void setHint(const QString &text);

    // The window's hint and the status line in each state of the book.
    void showNoBook();
    void showBookWriting(int familyCount);
    // Stopped by the user or by an error; what was written stays.
    void showBookStopped();
    void showBookFinished();

    void FormCreate();
    void FileMenuSaveAsClick();
    void FileMenuExitClick();
    void EditMenuCopyClick();
    void EditMenuDeleteClick();
    void EditMenuSelectAllClick();
    // The Run command builds the sample book; it lives with the run, in
    // samplebook/RunCommand.cpp.
    void RunMenuRunClick();
    void OptionMenuEnvClick();
    void OptionMenuMessageClick();
    void HelpMenuAboutClick();
    void HelpMenuContentsClick();
    void HelpMenuTopicClick();
    void ApplicationIdle(bool &done);
    void ApplicationHint();

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectHandlers();
};

extern TForm1 *Form1;
