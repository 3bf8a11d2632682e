// The Run command of the main window: a fresh family list, then the progress dialog,
// whose showing writes the sample book.
#include "samplebook/RunCommand.h"

#include "catalogue/FontCatalogue.h"
#include "platform/core/ListBox.h"
#include "platform/view/RichEdit.h"
#include "samplebook/BookWindow.h"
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

// The family list takes the names of one enumeration pass as one sorted batch, however
// the pass ends.
class ListUpdateScope
{
public:
    explicit ListUpdateScope(TListBox *list) : m_list(list) { m_list->beginUpdate(); }
    ~ListUpdateScope() { m_list->endUpdate(); }
    ListUpdateScope(const ListUpdateScope &) = delete;
    ListUpdateScope &operator=(const ListUpdateScope &) = delete;

private:
    TListBox *m_list;
};

// A fresh family list from one enumeration pass, and an empty view.
void listFamilies(BookWindow &window, const Admission &admission)
{
    TRichEdit *view = window.bookView();
    window.familyList()->clear();
    view->clearAll();
    view->setParaFirstIndent(0);
    view->setParaLeftIndent(0);
    FamilyListing listing{admission, window.familyList()};
    ScreenDc dc;
    const ListUpdateScope batch(window.familyList());
    EnumFontFamiliesA(dc.get(), nullptr, FontListProc, reinterpret_cast<std::intptr_t>(&listing));
}

} // namespace

void runBookCommand(const RunSettings &settings)
{
    TRichEdit *view = Form5->bookWindow().bookView();
    listFamilies(Form5->bookWindow(), settings.admission);
    {
        ViewUpdateScope update(view);
        Form5->runBook(settings);
        view->setSelStart(0);
    }
    view->setFocus();
}

void listFamiliesWithoutDialog(const RunSettings &settings,
                               const std::function<bool(const QString &family)> &keep)
{
    listFamilies(Form5->bookWindow(), settings.admission);
    TListBox *list = Form5->bookWindow().familyList();
    if (!keep)
        return;
    for (int row = list->count() - 1; row >= 0; --row) {
        if (!keep(list->itemText(row)))
            delete list->takeItem(row);
    }
}

void runWithoutDialog(const RunSettings &settings)
{
    TRichEdit *view = Form5->bookWindow().bookView();
    view->beginUpdate();
    Form5->runWithoutShowing(settings);
    view->setSelStart(0);
}
