// SPDX-License-Identifier: GPL-3.0-or-later
// The table of the game's screens and the dispatch on gameState.
#include "screens/GameScreens.h"

#include "game/GameFlow.h"
#include "game/GameGlobals.h"
#include "screens/GameScenes.h"
#include "screens/TitleScreen.h"

const GameScreen gameScreens[kGameScreenCount] = {
    {TitleTick, TitleSceneRender},         // GAME_TITLE
    {PlayTick, GameSceneRender},           // GAME_PLAY
    {EndSequenceTick, EndSceneRender},     // GAME_END
};

const GameScreen& ScreenOfState(uint8_t state) {
    return state < kGameScreenCount ? gameScreens[state] : gameScreens[GAME_TITLE];
}

void TickGameScreen() {
    ScreenOfState(gameState).tick();
}

void RenderGameScreen() {
    ScreenOfState(gameState).render();
}
