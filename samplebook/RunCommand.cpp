// The Run command of the main window: a fresh family list, then the progress dialog,
// whose showing writes the sample book.
#include "samplebook/RunCommand.h"

#include "catalogue/FontCatalogue.h"
#include "platform/core/ListBox.h"
#include "platform/fonts/FontconfigLoad.h"
#include "platform/view/RichEdit.h"
#include "samplebook/BookWindow.h"
#include "samplebook/ScreenDc.h"
#include "samplebook/Unit5.h"

namespace {

// Holds a control's updates (beginUpdate() .. endUpdate()) for a scope, however it ends:
// the view's drawing and layout while the book is written, the family list's sorting while
// one enumeration pass fills it.
template <typename Control> class UpdateScope
{
public:
    explicit UpdateScope(Control *control) : m_control(control) { m_control->beginUpdate(); }
    ~UpdateScope() { m_control->endUpdate(); }
    UpdateScope(const UpdateScope &) = delete;
    UpdateScope &operator=(const UpdateScope &) = delete;

private:
    Control *m_control;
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
    const UpdateScope<TListBox> batch(window.familyList());
    EnumFontFamiliesA(dc.get(), nullptr, FontListProc, reinterpret_cast<std::intptr_t>(&listing));
}

// Lets the book's fontconfig configuration go when the run ends, however it ends: the
// listing and the headings' faces had what they needed of it, and its caches (tens of
// megabytes with tens of thousands of fonts) would stay mapped until the next run.
class BookFontconfigRelease
{
public:
    BookFontconfigRelease() = default;
    ~BookFontconfigRelease() { releaseBookFontconfig(); }
    BookFontconfigRelease(const BookFontconfigRelease &) = delete;
    BookFontconfigRelease &operator=(const BookFontconfigRelease &) = delete;
};

} // namespace

void runBookCommand(const RunSettings &settings)
{
    const BookFontconfigRelease release;
    TRichEdit *view = Form5->bookWindow().bookView();
    listFamilies(Form5->bookWindow(), settings.admission);
    {
        UpdateScope<TRichEdit> update(view);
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
