#pragma once

// Creates the program's five windows once, in their fixed order (Form1 … Form5), each
// running its FormCreate; only the main window is shown. Start-up and the tests share it.
void createForms();
// Destroys them again, in reverse order (the tests start each case afresh).
void destroyForms();
