// The Run command of the main window: a fresh family list, then the progress dialog,
// whose showing writes the sample book.
#include "samplebook/RunCommand.h"

#include "catalogue/FontCatalogue.h"
#include "platform/view/RichEdit.h"
#include "samplebook/ScreenDc.h"
#include "samplebook/Unit5.h"
#include "shell/Unit1.h"

namespace {

// Drawing and layout of the view stay suspended while the book is written, and resume
// however the dialog ends.
class ViewUpdateScope
{
public:
    explicit ViewUpdateScope(TRichEdit *view) : m_view(view) { m_view->beginUpdate(); }
    ~ViewUpdateScope() { m_view->endUpdate(); }
    ViewUpdateScope(const ViewUpdateScope &) = delete;
    ViewUpdateScope &operator=(const ViewUpdateScope &) = delete;

private:
    TRichEdit *m_view;
};

// A fresh family list from one enumeration pass, and an empty view.
void listFamilies(TForm1 *form)
{
    form->ListBox1->clear();
    form->RichEdit1->clearAll();
    form->RichEdit1->setParaFirstIndent(0);
    form->RichEdit1->setParaLeftIndent(0);
    ScreenDc dc;
    EnumFontFamiliesA(dc.get(), nullptr, FontListProc, 0);
}

} // namespace

void TForm1::RunMenuRunClick()
{
    listFamilies(this);
    {
        ViewUpdateScope update(RichEdit1);
        Form5->exec();
        RichEdit1->setSelStart(0);
    }
    RichEdit1->setFocus();
}

void listFamiliesWithoutDialog(const std::function<bool(const QString &family)> &keep)
{
    listFamilies(Form1);
    TListBox *list = Form1->ListBox1;
    if (!keep)
        return;
    for (int row = list->count() - 1; row >= 0; --row) {
        if (!keep(list->itemText(row)))
            delete list->takeItem(row);
    }
}

void runWithoutDialog()
{
    Form1->RichEdit1->beginUpdate();
    Form5->runWithoutShowing();
    Form1->RichEdit1->setSelStart(0);
}
