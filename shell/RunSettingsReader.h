#pragma once

#include "settings/RunSettings.h"

// The settings of one run, read from the controls that hold them: the main window's
// class and size check boxes, the environment dialog's filters, ANSI-ahead option and
// heading fonts, and the sample text dialog's texts. The Run command and the command
// line read them once, as a run starts.
RunSettings readRunSettings();
