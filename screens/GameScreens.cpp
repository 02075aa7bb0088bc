// SPDX-License-Identifier: GPL-3.0-or-later
// The table of the game's screens and the dispatch on the live game's state: each tick gets
// its input from the keyboard and the pad (or from the demo that plays), and its events are
// played after it.
#include "screens/GameScreens.h"

#include "audio/SoundSystem.h"
#include "game/DemoSession.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "screens/FrameBlend.h"
#include "screens/LiveGame.h"
#include "screens/Menus.h"
#include "screens/OnlineBoard.h"
#include "screens/Progress.h"

#include "game/GameFlow.h"
#include "screens/GameScenes.h"
#include "screens/TimeAttackPlay.h"
#include "screens/TitleScreen.h"

namespace {

void LivePlayTick(const TickInput& input) {
    PlayTick(liveGame, input);
    TickLiveGameView();
    if (liveGame.gameState == GAME_PLAY) {
        FollowStateCamera();
        soundSystem.SetListener(&camera.position, &camera.rotation);
    }
    frameBlend.NoteTick(liveGame, camera);
}

void LiveEndTick(const TickInput& input) {
    EndSequenceTick(liveGame, input);
    FollowStateCamera();
    frameBlend.NoteTick(liveGame, camera);
}

}  // namespace

const GameScreen gameScreens[kGameScreenCount] = {
    {TitleTick, TitleSceneRender},         // GAME_TITLE
    {LivePlayTick, GameSceneRender},       // GAME_PLAY
    {LiveEndTick, EndSceneRender},         // GAME_END
};

const GameScreen& ScreenOfState(uint8_t state) {
    return state < kGameScreenCount ? gameScreens[state] : gameScreens[GAME_TITLE];
}

void TickGameScreen() {
    PlayLiveGameEvents();  // what commands asked for since the last tick
    TickInput input;
    const uint8_t stateBefore = liveGame.gameState;
    if (MenusBeforeTick(&input)) {
        input = LiveTickInput();
    }
    // A game started (or left) from a menu begins with the next tick, as one started by the
    // title's own key did.
    const bool menuMoved = liveGame.gameState != stateBefore;
    DemoBeforeTick(demoSession, liveGame, &input);
    // While a demo plays the tick takes the demo's keys, so the player's own flags stay.
    const bool demoInput = demoSession.playTick != 0 && demoSession.mode == DEMO_PLAYING;
    // A time-attack run records the tick's input, and holds the game still once it is over.
    LiveTimeAttackBeforeTick(&input, demoSession.mode != DEMO_IDLE);
    if (!menuMoved && !LiveTimeAttackHoldsTick()) {
        ScreenOfState(liveGame.gameState).tick(input);
    }
    ClearTakenKeys(liveGame, !demoInput);
    LiveTimeAttackAfterTick();
    NoteLiveProgress(liveGame, demoSession.mode != DEMO_PLAYING);
    MenusAfterTick(liveGame, demoSession.mode == DEMO_PLAYING);
    PlayLiveGameEvents();
    DemoAfterTick(demoSession, liveGame);
    PumpOnlineBoard();  // the board's answers that came back since the last tick
}

void RenderGameScreen() {
    ScreenOfState(liveGame.gameState).render();
}
