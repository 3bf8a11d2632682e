#pragma once

#include <QDialog>

#include "ui_Unit4.h"

// The About box: the program's icon, name and version, copyright and home page.
class TForm4 : public QDialog, public Ui::TForm4
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    void FormCreate();
    void Button1Click();
    void FormClose();

protected:
    // Every close (OK, Enter, Esc, the close box) passes here.
    void done(int result) override;
    void changeEvent(QEvent *event) override;

private:
    void paintMemoAsPanelText();
    void fitMemoLines();
    bool m_memoPainted = false;
    int m_memoDesignHeight = 0;
};

extern TForm4 *Form4;
