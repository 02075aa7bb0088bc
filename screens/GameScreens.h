// SPDX-License-Identifier: GPL-3.0-or-later
// The game's screens: per game state one record of its tick and its frame. The main loop
// runs the tick of the live game's current state once per game tick (with the demo being
// recorded or played round it), and every rendered frame draws the frame of the current state
// (the renderer's renderCallback is RenderGameScreen), so a change of state changes both.
#pragma once

#include <cstdint>

struct TickInput;

struct GameScreen {
    void (*tick)(const TickInput& input);
    void (*render)();
};

constexpr int kGameScreenCount = 3;
// Indexed by gameState: 0 title, 1 play, 2 end sequence.
extern const GameScreen gameScreens[kGameScreenCount];

// The screen of a state; any value other than 1 and 2 is the title.
const GameScreen& ScreenOfState(uint8_t state);

// The current state's tick with the live input, its events played after it.
void TickGameScreen();
// The current state's frame.
void RenderGameScreen();
