#pragma once

#include <QMainWindow>

#include "platform/core/SaveDialog.h"
#include "samplebook/BookWindow.h"
#include "ui_Unit1.h"

class QMenu;

// The main window: the class and size check boxes, the sample book view, the hidden
// family list, the status line and the menus. The run writes the book into it.
class TForm1 : public QMainWindow, public Ui::TForm1, public BookWindow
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

    TRichEdit *bookView() const override { return RichEdit1; }
    TListBox *familyList() const override { return ListBox1; }

    // The window's hint and the status line in each state of the book.
    void showNoBook();
    void showBookWriting(int familyCount) override;
    void showBookStopped() override;
    void showBookFinished() override;

    void FormCreate();
    void FileMenuSaveAsClick();
    void FileMenuExitClick();
    void EditMenuCopyClick();
    void EditMenuDeleteClick();
    void EditMenuSelectAllClick();
    // The Run command builds the sample book with the settings as they stand; the
    // command's work lives with the run (samplebook/RunCommand.cpp).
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
