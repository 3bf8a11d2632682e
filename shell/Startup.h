#pragma once

#include <QFont>
#include <QSettings>

#include <memory>

// What start-up leaves for the rest of the run.
struct Started
{
    // Qt's own dialogs keep their state in its settings; the program stores nothing, so
    // that state lives in memory for as long as this is held (the whole run).
    std::unique_ptr<QSettings> qtSettings;
    // The desktop's font, before the Japanese interface font took its place.
    QFont desktopFont;
};

// The program's start-up, once the application object exists and before any window:
// its name, version, desktop file and icon; Qt's settings kept in memory; Qt's own
// Japanese texts; the Japanese face substitutions; fontconfig's configuration for Qt,
// which holds the faces of the windows alone; the Japanese interface font. The
// program, its tests and the benchmark all start this way.
[[nodiscard]] Started startProgram();

// Creates the program's five windows once, in their fixed order (Form1 … Form5), each
// running its FormCreate; only the main window is shown. Start-up and the tests share it.
void createForms();
// Destroys them again, in reverse order (the tests start each case afresh).
void destroyForms();
