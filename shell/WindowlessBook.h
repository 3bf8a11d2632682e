#pragma once

#include <cstdio>

#include "shell/CommandLine.h"

namespace CommandLine {

// Exit codes of the command line besides 0.
constexpr int exitFailure = 1;       // a file that cannot be written, no display
constexpr int exitUsage = 2;         // an unknown option or a bad value
constexpr int exitInterrupted = 130; // Ctrl+C: nothing written

// Where the command line reports: what --list prints goes to out, messages to err, and
// progress to err only when progress is set (err is a terminal).
struct Streams
{
    std::FILE *out = stdout;
    std::FILE *err = stderr;
    bool progress = false;
};

// Builds the book of a Book request and writes it, or prints the families of a List
// request, on the program's windows, which are created hidden for it and destroyed
// again: the settings go into their controls as the user sets them, and the book comes
// from the Run command's own code. The application object must exist and start-up have
// run. Returns the exit code.
int runWindowless(const Request &request, const Streams &streams);

} // namespace CommandLine
