#include "samplebook/SampleBookWriter.h"

#include "platform/core/Cp932.h"
#include "platform/view/RichEdit.h"
#include "shell/Unit1.h"

namespace {

// The platform's face-name field holds 31 bytes and its NUL.
constexpr int maxFaceNameBytes = 31;
constexpr int headingIndent = 0;
constexpr int sampleIndent = 20;

template <typename FaceName>
void addLine(TForm1 *form, const QString &text, FaceName faceName, int size, int indent)
{
    TRichEdit *view = form->RichEdit1;
    const int start = view->textLength();
    view->setSelStart(start);
    view->appendLine(text);
    // Measured in the view, not in the string: the view keeps a CR LF as one paragraph
    // break. The final line break stays outside the selection.
    const int length = view->textLength() - start - 1;
    view->setSelStart(start);
    view->setSelLength(length);
    view->setSelSize(size);
    // A Unicode view cannot hold half a character, so the cut keeps whole characters.
    view->setSelFaceName(Cp932::leftBytes(faceName(), maxFaceNameBytes));
    view->setParaFirstIndent(indent);
    view->setParaLeftIndent(indent);
    view->setSelLength(0);
}

} // namespace

void AddHeadingLine(TForm1 *form, const QString &text, const QString &faceName, int size)
{
    addLine(
        form, text, [&] { return faceName; }, size, headingIndent);
}

void AddSampleLine(TForm1 *form, int index, const QString &text, int size)
{
    // The family's name is read from the list when the face is set.
    addLine(
        form, text, [&] { return form->ListBox1->itemText(index); }, size, sampleIndent);
}
