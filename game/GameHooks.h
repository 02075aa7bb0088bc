// SPDX-License-Identifier: GPL-3.0-or-later
// What the game asks of the layers above it without knowing them: the loading screen shown
// between load steps and the texture cache (both need the GL context), and the main loop's
// tick timer. A game state points at its hooks (GameState::hooks): the live game's are
// installed at start-up; a state without hooks (tests, the headless replay player, a second
// simulation) loads and plays the same, drawing nothing.
#pragma once

struct GameHooks {
    // Draws the loading screen ("gui_loading.tga", "LOADING") at progress 0..1 and shows it.
    void (*showLoading)(float progress) = nullptr;
    // Loads one texture file into the texture cache (the texture set preload).
    void (*cacheTexture)(const char* textureName) = nullptr;
    // Empties the texture cache (before a level or scene loads its texture set).
    void (*purgeTextures)() = nullptr;
    // Drops the game ticks that came due during a load, so the time it took does not turn
    // into a burst of ticks (the main loop's timer; a program without one has none to drop).
    void (*discardDueTicks)() = nullptr;
};

