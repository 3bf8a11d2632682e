#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <vector>

#include "FabricatedFonts.h"

class QAbstractButton;
class QAction;
class QDialog;
class QLineEdit;
class QRect;
class QWidget;

// Drives an option dialog as the user does: opened modally, keys sent to whatever has
// the focus, buttons clicked with the mouse.
namespace DialogDriver {

// The fonts the dialog tests list: deliberately unsorted, with one face under two
// character sets, and vertical faces.
std::vector<FabricatedFont> dialogFonts();

// The ways a dialog is closed; every one of them runs its FormClose.
enum class Closer { OkButton, CancelButton, EscapeKey, CloseBox, EnterOnCancel };

// Triggers the command that opens the dialog and runs drive inside its modal loop, as
// the user's clicks and keys would be handled; a dialog drive leaves open is rejected.
// True when the dialog came up and drive closed it.
bool throughCommand(QAction *command, QDialog *dialog, const std::function<void()> &drive);

// Shows the dialog application-modal, as the main window does, and waits until it is
// the active window. Returns false when it never became active.
bool open(QDialog *dialog);
void close(QDialog *dialog, Closer closer, QAbstractButton *ok, QAbstractButton *cancel);

// Keys go to the focused control, as they do on the screen.
void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void click(QAbstractButton *button);
// Replaces the edit's text by typing, one key per character (any character, not only
// Latin-1, and a surrogate pair as one key).
void retype(QLineEdit *edit, const QString &text);
void typeText(QWidget *widget, const QString &text);

// Records the message boxes shown while it lives and answers each with OK.
struct MessageBoxes
{
    struct Box
    {
        QString text;
        QString caption;
        unsigned flags;
    };
    MessageBoxes();
    ~MessageBoxes();
    QList<Box> shown;
};

// Records the help requests made while it lives; no viewer opens.
struct HelpRequests
{
    struct Request
    {
        QWidget *window;
        QString helpFile;
        unsigned command;
        quintptr data;
    };
    HelpRequests();
    ~HelpRequests();
    QList<Request> made;
};

// Asks for help on a control as the user does: F1 with the focus on it, or the "what's
// this" mode (Shift+F1) and a click on it.
void helpByF1(QWidget *control);
void helpByWhatsThis(QWidget *control);

// Asks for help on a control of the open dialog, by F1 or by "what's this", and checks
// what reached the help viewer: one request of the dialog for the pop-up topic `context`
// of the application's help file, or none for context 0; the dialog stays open. A failed
// check fails the running test.
void checkPopUpHelp(QDialog *dialog, QWidget *control, bool byF1, int context);

// Checks that the control stands where the layout puts it. A control with a text keeps at
// least its layout size and grows only as far as its text needs in the face installed here;
// any other control has exactly its layout size.
void verifyPlaced(const QWidget *w, const QRect &layout);

} // namespace DialogDriver
