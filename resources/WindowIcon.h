// The icon the program's windows carry in their title bars and task lists.
#pragma once

#include <QIcon>
#include <QPixmap>

// Every size of the program's icon family that the icon theme installs (16 to 256
// pixels), so that a desktop picks the image drawn for the size it shows instead of
// scaling the 32 x 32 one.
QIcon orbelainWindowIcon();
// The 32 x 32, 16-colour image that the About box and the progress dialog show inside
// the window.
QPixmap orbelainImage();
