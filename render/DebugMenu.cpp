// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one debug menu.
#include "render/DebugMenu.h"

DebugMenu debugMenu;
