#include "samplebook/SampleBookWriter.h"

#include "platform/core/Cp932.h"
#include "platform/core/ListBox.h"
#include "platform/view/RichEdit.h"
#include "samplebook/BookWindow.h"

namespace {

// The platform's face-name field holds 31 bytes and its NUL.
constexpr int maxFaceNameBytes = 31;
constexpr int headingIndent = 0;
constexpr int sampleIndent = 20;

template <typename FaceName>
void addLine(BookWindow *form, const QString &text, FaceName faceName, int size, int indent)
{
    // The line, its size, its face and its paragraphs' indents in one edit of the view;
    // the caret ends at the start of the line, nothing selected. A Unicode view cannot
    // hold half a character, so the cut of the face name keeps whole characters.
    form->bookView()->appendFormattedLine(
        text, size, Cp932::leftBytes(faceName(), maxFaceNameBytes), indent, indent);
}

} // namespace

FamilyLines::FamilyLines(BookWindow *form) : m_view(form->bookView())
{
    m_view->beginAppendBlock();
}

FamilyLines::~FamilyLines()
{
    m_view->endAppendBlock();
}

void AddHeadingLine(BookWindow *form, const QString &text, const QString &faceName, int size)
{
    addLine(
        form, text, [&] { return faceName; }, size, headingIndent);
}

void AddSampleLine(BookWindow *form, int index, const QString &text, int size)
{
    // The family's name is read from the list when the face is set.
    addLine(
        form, text, [&] { return form->familyList()->itemText(index); }, size, sampleIndent);
}
