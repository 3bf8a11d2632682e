#pragma once

class TListBox;
class TRichEdit;

// The window a sample book is written into, as the writer and the run see it: the main
// window, whose view holds the book, whose family list the book is written from and
// whose status line tells the state of the book. The main window implements it, so the
// run needs nothing else of it.
class BookWindow
{
public:
    virtual TRichEdit *bookView() const = 0;
    virtual TListBox *familyList() const = 0;

    // The window's hint and the status line in each state of the book.
    virtual void showBookWriting(int familyCount) = 0;
    // Stopped by the user or by an error; what was written stays.
    virtual void showBookStopped() = 0;
    virtual void showBookFinished() = 0;

protected:
    BookWindow() = default;
    ~BookWindow() = default;
    BookWindow(const BookWindow &) = delete;
    BookWindow &operator=(const BookWindow &) = delete;
};
