// The program's one debug menu.
#include "core/DebugMenu.h"

DebugMenu debugMenu;
