#pragma once

#include <QString>

class BookWindow;
class TRichEdit;

// The lines of one family, written while it lives, reach the window's view as one change
// of its document when it ends.
class FamilyLines
{
public:
    explicit FamilyLines(BookWindow *form);
    ~FamilyLines();
    FamilyLines(const FamilyLines &) = delete;
    FamilyLines &operator=(const FamilyLines &) = delete;

private:
    TRichEdit *m_view;
};

// Appends the heading line of a family to the main window's view: text set in faceName
// at size points, both indents 0. Afterwards nothing is selected and the caret stands at
// the start of the new line.
void AddHeadingLine(BookWindow *form, const QString &text, const QString &faceName, int size);

// Appends one sample line: text set in the family at row index of the family list, at
// size points, both indents 20 pt.
void AddSampleLine(BookWindow *form, int index, const QString &text, int size);
