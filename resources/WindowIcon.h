// The icon the program's windows carry in their title bars and task lists.
#pragma once

#include <QIcon>

// Every size of the program's icon family that the icon theme installs (16 to 256
// pixels), so that a desktop picks the image drawn for the size it shows instead of
// scaling the 32 x 32 one. The About box and the progress dialog still show the
// 32 x 32, 16-colour image inside the window.
QIcon orbelainWindowIcon();
