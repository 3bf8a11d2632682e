#pragma once

#include "platform/core/Application.h"
#include "platform/core/SaveDialog.h"
#include "platform/core/SysUtils.h"
#include "platform/help/WinHelp.h"
#include "platform/view/RichEdit.h"

#include <functional>
#include <utility>

// Where tests and the benchmark stand in for what the program would otherwise ask of the
// user, the system or the disk. Each seam has one shape: the callback's type and a setter
// that takes the object the seam belongs to (none for a process-wide one); an empty
// callback puts the program's own behaviour back. The hooks stay where they act; these
// setters only forward to them, so that the lower libraries need not know this header.
namespace Seams {

// Answers message boxes instead of showing them: returns the button pressed.
using MessageBoxHook =
    std::function<int(const QString &text, const QString &caption, unsigned flags)>;
inline void setMessageBoxHook(TApplication &app, MessageBoxHook hook)
{
    app.setMessageBoxHandler(std::move(hook));
}

// Receives every help request instead of the help viewer.
using HelpHook =
    std::function<void(QWidget *window, const QString &helpFile, unsigned command, quintptr data)>;
inline void setHelpHook(HelpHook hook)
{
    setHelpRecorder(std::move(hook));
}

// The time now() answers.
using ClockHook = std::function<QDateTime()>;
inline void setClockHook(const ClockHook &hook)
{
    setClock(hook);
}

// Called with the real save dialog once it is showing, to drive it.
using SaveDialogHook = std::function<void(QFileDialog *dialog)>;
inline void setSaveDialogHook(TSaveDialog &dialog, SaveDialogHook hook)
{
    dialog.setDialogHook(std::move(hook));
}

// Writes data to the opened file and tells whether all of it was written.
using SaveWriterHook = std::function<bool(QIODevice &file, const QByteArray &data)>;
inline void setSaveWriterHook(TRichEdit &view, SaveWriterHook hook)
{
    view.setSaveWriter(std::move(hook));
}

// What the view learns of a face name.
using FaceResolverHook = std::function<TRichEdit::FaceData(const QString &faceName)>;
inline void setFaceResolverHook(TRichEdit &view, FaceResolverHook hook)
{
    view.setFaceResolver(std::move(hook));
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
