#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "platform/core/Application.h"
#include "FabricatedFonts.h"
#include "platform/fonts/FontEnum.h"

// Drives the Run command as the user does and records what the progress dialog and the
// main window's status line show.
namespace RunDriver {

// The book's standard heading face and sample texts, as the settings start.
inline const QString standardHeading = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString latinSample =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
inline const QString japaneseSample =
    QStringLiteral("美しいかなと漢字が作り出すさまざまなイメージが紙面を彩る。");

// What the dialog and the status line show at one moment.
struct Snapshot
{
    QString label;
    QString button;
    QString hint;
    QString panel0;
    QString panel1;
    TCursor cursor = crDefault;
    int barValue = -1;
    int barMaximum = -1;
    bool visible = false;
};
Snapshot snapshot();

// One listing pass, as the Run command makes it with the settings the controls hold:
// the family list it leaves.
QStringList listFamilies();

struct Outcome
{
    // When the run had returned, then after each press of Button1 made then.
    QList<Snapshot> states;
    bool closed = false; // the dialog was hidden when the Run command returned
    bool timedOut = false;
};

// Before each of the run's message pumps, with the families written so far (0 for the
// pump before the loop).
using PumpHook = std::function<void(int written)>;

// Starts the Run command from its menu item; once the run has returned, first calls
// atEnd (if given) and then presses Button1 `presses` times.
Outcome run(PumpHook beforePump = {}, int presses = 1, std::function<void()> atEnd = {});

// Posts a mouse click on the dialog's button, handled by the next message pump.
void postPress();

// A fabricated TrueType face.
FabricatedFont font(const QString &face, int charSet, int pitch = VARIABLE_PITCH);
// A vertical "@" twin.
FabricatedFont verticalFont(const QString &face, int charSet, int pitch = VARIABLE_PITCH);

// Every direction and pitch of the SHIFTJIS class, and one family of each other class.
namespace Mixed {
inline const QString symbolic = QStringLiteral("Symbolic");
inline const QString alpha = QStringLiteral("Alpha Sans");
inline const QString beta = QStringLiteral("Beta Mono");
inline const QString gothic = QStringLiteral("ゴシックA"); // fixed pitch
inline const QString mincho = QStringLiteral("明朝B");     // proportional
} // namespace Mixed
std::vector<FabricatedFont> mixedFonts();

// The book's paragraphs with their face, size and first-line indent.
struct Line
{
    QString text;
    QString face;
    int size = 0;
    int indent = 0;
    bool operator==(const Line &o) const
    {
        return text == o.text && face == o.face && size == o.size && indent == o.indent;
    }
};
QList<Line> bookLines();
QString describe(const QList<Line> &lines);

// Recorded message boxes (answered with OK) while it lives.
struct MessageBoxes
{
    MessageBoxes();
    ~MessageBoxes();
    QStringList texts;
};

} // namespace RunDriver

char *toString(const RunDriver::Line &line);
