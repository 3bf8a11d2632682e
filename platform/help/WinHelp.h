#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The help viewer's interface: the window asking, the help file, a command and its data.
constexpr unsigned HELP_CONTEXT = 1;
constexpr unsigned HELP_CONTENTS = 3;
constexpr unsigned HELP_CONTEXTPOPUP = 8;
constexpr unsigned HELP_FINDER = 11;

bool WinHelpA(QWidget *window, const QString &helpFile, unsigned command, quintptr data);

// Test seam: while set, every request goes to the recorder and no viewer opens.
using HelpRecorder =
    std::function<void(QWidget *window, const QString &helpFile, unsigned command, quintptr data)>;
void setHelpRecorder(HelpRecorder recorder);
