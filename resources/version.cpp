// Keeps the generated version header compiling with the library that publishes it.
#include "OrbelainVersion.h"

static_assert(ORBELAIN_PRERELEASE == 1, "this build is a pre-release");
static_assert(sizeof(ORBELAIN_VERSION) > 1, "the version comes from the CMake project");
