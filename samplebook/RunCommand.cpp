// The Run command of the main window: a fresh family list, then the progress dialog,
// whose showing writes the sample book.
#include "shell/Unit1.h"

#include "catalogue/FontCatalogue.h"
#include "platform/view/RichEdit.h"
#include "samplebook/ScreenDc.h"
#include "samplebook/Unit5.h"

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

} // namespace

void TForm1::RunMenuRunClick()
{
    ListBox1->clear();
    RichEdit1->clearAll();
    RichEdit1->setParaFirstIndent(0);
    RichEdit1->setParaLeftIndent(0);
    {
        ScreenDc dc;
        EnumFontFamiliesA(dc.get(), nullptr, FontListProc, 0);
    }
    {
        ViewUpdateScope update(RichEdit1);
        Form5->exec();
        RichEdit1->setSelStart(0);
    }
    RichEdit1->setFocus();
}
