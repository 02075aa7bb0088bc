// SPDX-License-Identifier: GPL-3.0-or-later
// What the program above the menus asks to be told: set at start-up, none in tests unless they
// set it.
#pragma once

// Called as the player leaves the Settings page (the program saves its settings then).
extern void (*menuSettingsLeft)();
