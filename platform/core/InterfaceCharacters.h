#pragma once

#include <QString>

// Every character the windows and Qt's translated file dialog and message boxes show.
QString interfaceCharacters();
