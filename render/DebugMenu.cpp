// The program's one debug menu.
#include "render/DebugMenu.h"

DebugMenu debugMenu;
