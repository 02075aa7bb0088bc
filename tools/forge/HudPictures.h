// SPDX-License-Identifier: GPL-3.0-or-later
// HUD pictures that other parts of the forge paint again: the life icon (the hero's head) is
// also the game's desktop icon and its window's icon.
#pragma once

#include "tools/forge/Canvas.h"

// The life icon at size x size pixels, showing the centred square of `span` units of its
// 64-unit picture; the HUD's own is 64 pixels showing all 64 units.
Canvas PaintLifeIcon(int size, float span);

// The span the desktop icons and the window's icon show: the head with a little room around it.
constexpr float kAppIconSpan = 40.0f;
