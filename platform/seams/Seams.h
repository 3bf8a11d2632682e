#pragma once

#include "platform/core/Application.h"
#include "platform/core/SaveDialog.h"
#include "platform/core/SysUtils.h"
#include "platform/fonts/FontIndex.h"
#include "platform/help/WinHelp.h"
#include "platform/view/BookLayout.h"
#include "platform/view/RichEdit.h"

#include <memory>
#include <utility>

// Where tests and the benchmark stand in for what the program would otherwise ask of the
// user, the system or the disk: the whole list. Each seam has one shape: the callback's
// type (the type the object itself declares) and a setter that takes the object the seam
// belongs to (none for a process-wide one); an empty callback puts the program's own
// behaviour back. The hooks stay where they act; these setters only forward to them, so
// that the lower libraries need not know this header. The test doubles themselves (the
// fabricated font list, for one) live with the tests.
namespace Seams {

// Answers message boxes instead of showing them: returns the button pressed.
using MessageBoxHook = TApplication::MessageBoxHandler;
inline void setMessageBoxHook(TApplication &app, MessageBoxHook hook)
{
    app.setMessageBoxHandler(std::move(hook));
}

// Receives every help request instead of the help viewer.
using HelpHook = HelpRecorder;
inline void setHelpHook(HelpHook hook)
{
    setHelpRecorder(std::move(hook));
}

// The time now() answers.
using ClockHook = ClockFunction;
inline void setClockHook(const ClockHook &hook)
{
    setClock(hook);
}

// Called with the real save dialog once it is showing, to drive it.
using SaveDialogHook = TSaveDialog::DialogHook;
inline void setSaveDialogHook(TSaveDialog &dialog, SaveDialogHook hook)
{
    dialog.setDialogHook(std::move(hook));
}

// Writes data to the opened file and tells whether all of it was written.
using SaveWriterHook = TRichEdit::SaveWriter;
inline void setSaveWriterHook(TRichEdit &view, SaveWriterHook hook)
{
    view.setSaveWriter(std::move(hook));
}

// What the view learns of a face name.
using FaceResolverHook = TRichEdit::FaceResolver;
inline void setFaceResolverHook(TRichEdit &view, FaceResolverHook hook)
{
    view.setFaceResolver(std::move(hook));
}

// Tells whether a face's file is still the one its lines were laid out from (by default
// the font index's check); a face it answers false for draws in the default face.
using FaceCheckHook = BookLayout::FaceCheck;
inline void setFaceCheckHook(BookLayout &layout, FaceCheckHook hook)
{
    layout.setFaceCheck(std::move(hook));
}

// Where the font index takes its fonts from instead of the installed ones; null: the
// installed fonts again. Not a callback: the source is an object (see FontSource).
inline void setFontSource(FontIndex &index, std::unique_ptr<FontSource> source)
{
    index.setSource(std::move(source));
}

// Runs right before each of the generation run's message pumps, with the number of
// families written so far. The run's dialog lives above the platform, so the setter takes
// any dialog with the run's setBeforeMessagePump().
using MessagePumpHook = std::function<void(int written)>;
template <typename RunDialog> void setMessagePumpHook(RunDialog &dialog, MessagePumpHook hook)
{
    dialog.setBeforeMessagePump(std::move(hook));
}

} // namespace Seams
