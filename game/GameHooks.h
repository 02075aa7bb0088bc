// What the game asks of the layers above it without knowing them: the loading screen shown
// between load steps and the texture cache (both need the GL context). The screens install
// these at start-up; a program without a window (tests, the headless replay player) leaves
// them null and the game loads and plays the same, drawing nothing.
#pragma once

struct GameHooks {
    // Draws the loading screen ("gui_loading.tga", "LOADING") at progress 0..1 and shows it.
    void (*showLoading)(float progress) = nullptr;
    // Loads one texture file into the texture cache (the texture set preload).
    void (*cacheTexture)(const char* textureName) = nullptr;
    // Empties the texture cache (before a level or scene loads its texture set).
    void (*purgeTextures)() = nullptr;
};

extern GameHooks gameHooks;
