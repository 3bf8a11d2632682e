#pragma once

#include <QJsonObject>

// Drives the Run command and the commands on the finished book as the user does, on the
// real windows, and times each phase. The windows must exist and the main window show.
namespace RunMeasure {

// Adds the phases (milliseconds), the pump gaps and the checks of the book to out.
// Returns false when the book is not what the run should have written.
bool measureRun(int expectedFamilies, const QString &saveFolder, QJsonObject &out);

} // namespace RunMeasure
