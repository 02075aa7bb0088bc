// SPDX-License-Identifier: GPL-3.0-or-later
// The live game's state, its HUD panels and its events.
//
// Sections: the state and its assets; events; HUD labels; tick input.
#include "screens/LiveGame.h"

#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/Console.h"
#include "base/DebugSwitches.h"
#include "base/Stick.h"
#include "game/FlowLines.h"
#include "game/GameHooks.h"
#include "game/GameSound.h"
#include "game/LevelLoad.h"
#include "platform/Bindings.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "resources/PackageSystem.h"
#include "world/Location.h"
#include "render/View.h"
#include "screens/ViewCamera.h"

#include <cstdio>

// ---- the state and its assets --------------------------------------------------------------

GameHooks gameHooks;
GameState liveGame;

namespace {

// The live game plays in the program's own locations, reads the data folder and shows its
// loads (made in place: a copy of the state would count as borrowing them).
struct LiveGameSetUp {
    LiveGameSetUp() {
        liveGame.level = &levelLocation;
        liveGame.endScene = &endLocation;
        liveGame.files = &packageSystem;
        liveGame.hooks = &gameHooks;
    }
};
const LiveGameSetUp liveGameSetUp;

}  // namespace
TextPanel levelNamePanel;
TextPanel scorePanel;
TextPanel completedPanel;
TextPanel pausedPanel;
TextPanel endScorePanel;
TextPanel titleScorePanel;
Model playerLight;
LiveGameView liveGameView;

void LoadLiveGameAssets() {
    for (int i = 0; i < kGameSampleCount; ++i) {
        soundSystem.LoadSample(&packageSystem, kGameSampleFiles[i], i + 1);
    }
    levelNamePanel.AddLabel("", 0, 0, 800, 25, 1, TEXT_ALIGN_CENTRE);
    scorePanel.AddLabel("", 190, 0, 800, 26, 1, TEXT_ALIGN_LEFT);
    scorePanel.AddLabel("", 550, 0, 800, 26, 1, TEXT_ALIGN_LEFT);
    completedPanel.AddLabel("Completed!", 0, 0, 800, 64, 1, TEXT_ALIGN_CENTRE);
    completedPanel.Build();
    pausedPanel.AddLabel("PAUSED", 0, 0, 800, 64, 1, TEXT_ALIGN_CENTRE);
    pausedPanel.Build();
    endScorePanel.AddLabel("", 0, 0, 800, 26, 1, TEXT_ALIGN_CENTRE);
    endScorePanel.AddLabel("", 0, 40, 800, 26, 1, TEXT_ALIGN_CENTRE);
    titleScorePanel.AddLabel("", 0, 0, 800, 26, 1, TEXT_ALIGN_CENTRE);
    playerLight.Load(&packageSystem, "light.hmd");
    // So that no player is left over from a level started before this runs (from
    // autoexec.hbt).
    DeleteAllActors(liveGame);
}

void ReleaseLiveGame() {
    DeleteAllActors(liveGame);
}

// ---- events --------------------------------------------------------------------------------

namespace {

void PlayEvent(const GameEvent& e) {
    switch (e.kind) {
    case EVENT_SOUND_AT:
        soundSystem.PlayAt(e.sample, 0, &e.listener, &e.listenerAngles, &e.position, 1.0f, e.pitch, 0);
        break;
    case EVENT_SOUND_PLAIN:
        soundSystem.Play2D(e.sample, e.source);
        break;
    case EVENT_MUSIC_PLAY:
        musicStream.PlayTrack(e.text);
        break;
    case EVENT_MUSIC_STOP:
        musicStream.StopMusic();
        break;
    case EVENT_FLOW_LINE:
        console.Print(e.text);
        break;
    case EVENT_RELOAD_LIGHTMAPS:
        levelLocation.lightmaps.Upload();
        break;
    case EVENT_LEFT_END_SEQUENCE:
        PreloadTextureSet(&gameHooks, titleLocation);
        if (gameHooks.discardDueTicks != nullptr) {
            gameHooks.discardDueTicks();
        }
        ShowLocationName(titleLocation.name);
        break;
    default:
        break;
    }
}

// What the HUD last showed, so its panels are rebuilt only when the state moves on.
struct HudShown {
    uint32_t levelStarts = 0;
    uint8_t gameState = GAME_TITLE;
    uint32_t score = 0;
    uint32_t highScore = 0;
    int32_t lives = 0;
    int32_t titleHighScore = -1;  // the high score the title's panel shows; -1 none yet
};
HudShown hudShown;

void ShowEndScore(const GameState& g) {
    endScorePanel.SetLabelf(0, "Score:%05i", static_cast<int>(g.score));
    endScorePanel.SetLabelf(1, "%s", BeatHighScore(g) ? "New high score!" : "");
    endScorePanel.Build();
}

void ShowTitleHighScore(const GameState& g) {
    if (hudShown.titleHighScore == static_cast<int32_t>(g.highScore)) {
        return;
    }
    hudShown.titleHighScore = static_cast<int32_t>(g.highScore);
    titleScorePanel.SetLabelf(0, "High score:%05i", static_cast<int>(g.highScore));
    titleScorePanel.Build();
}

// A level restarted with a life fewer, in the same game: the lost life's sequence starts.
void NoteLostLife(const GameState& g) {
    if (g.gameState == GAME_PLAY && g.lives < hudShown.lives && g.lives >= 1) {
        liveGameView.lifeLostTicks = kLifeLostViewTicks;
        liveGameView.lostIcon = g.lives;  // the icon after the last one still shown
    }
}

void RefreshHud() {
    const GameState& g = liveGame;
    if (g.levelStarts != hudShown.levelStarts) {
        hudShown.levelStarts = g.levelStarts;
        NoteLostLife(g);
        ShowLocationName(g.level->name);
        ShowScoreLabels();
    } else if (g.score != hudShown.score || g.highScore != hudShown.highScore) {
        ShowScoreLabels();
    }
    if (g.gameState != hudShown.gameState && g.gameState == GAME_END) {
        // A world's scene is one file for every world; its name says which world is done.
        char worldDone[32];
        std::snprintf(worldDone, sizeof worldDone, "WORLD %u COMPLETE", static_cast<unsigned>(g.worldEnd));
        ShowLocationName(g.worldEnd != 0 ? worldDone : g.endScene->name);
        scorePanel.Build();
        ShowEndScore(g);
    }
    if (g.gameState != GAME_PLAY) {
        liveGameView.lifeLostTicks = 0;
    }
    if (g.gameState != GAME_PLAY && g.gameState != GAME_END) {
        ShowTitleHighScore(g);
    }
    hudShown.lives = g.lives;
    hudShown.gameState = g.gameState;
    hudShown.score = g.score;
    hudShown.highScore = g.highScore;
}

}  // namespace

bool BeatHighScore(const GameState& g) {
    return g.demoInGame == 0 && g.score > g.highScoreAtGameStart;
}

void TickLiveGameView() {
    if (liveGameView.lifeLostTicks > 0) {
        --liveGameView.lifeLostTicks;
    }
}

void FollowStateCamera() {
    static uint32_t followed = 0;
    static uint32_t levelStarts = 0;
    const GameState& g = liveGame;
    if (g.cameraMoves == followed || (g.gameState != GAME_PLAY && g.gameState != GAME_END)) {
        return;
    }
    followed = g.cameraMoves;
    if (g.levelStarts != levelStarts) {
        levelStarts = g.levelStarts;
        viewCamera.Reset();
    }
    // The view's eye keeps the hero in sight; the rules' camera stays as they placed it.
    camera = viewCamera.Place(g);
    if (g.fieldOfView > 0.0f) {
        // In play the player's field of view stands for the rules' play one (their others
        // scaled with it); the endings keep their own.
        const float scale = g.gameState == GAME_PLAY && viewState.playFieldOfView > 0.0f
                                ? viewState.playFieldOfView / kPlayFieldOfView
                                : 1.0f;
        viewState.fieldOfView = g.fieldOfView * scale;
    }
}

void PlayLiveGameEvents() {
    GameState& g = liveGame;
    RefreshHud();
    FollowStateCamera();
    for (int i = 0; i < g.events.count; ++i) {
        PlayEvent(g.events.list[i]);
    }
    g.events.Clear();
}

// ---- HUD labels ----------------------------------------------------------------------------

void ShowScoreLabels() {
    scorePanel.SetLabelf(0, "High-score:%05i", static_cast<int>(liveGame.highScore));
    scorePanel.SetLabelf(1, "Score:%05i", static_cast<int>(liveGame.score));
    scorePanel.Build();
}

void ShowLocationName(const char* name) {
    levelNamePanel.SetLabelf(0, "%s", name);
    levelNamePanel.Build();
}

void ShowHighScoreLabel() {
    scorePanel.SetLabelf(0, "High-score:%05i", static_cast<int>(liveGame.highScore));
    scorePanel.Build();
    hudShown.highScore = liveGame.highScore;
}

// ---- tick input ----------------------------------------------------------------------------

namespace {

struct KeyBit {
    uint8_t key;  // virtual-key code
    uint8_t bit;
};
constexpr uint8_t kArrowBits = TICK_KEY_UP | TICK_KEY_DOWN | TICK_KEY_LEFT | TICK_KEY_RIGHT;
// The play actions and the tick's key bits they set: a demo stores the bits, not the keys.
struct ActionBit {
    int action;
    uint8_t bit;
};
constexpr ActionBit kGameActions[] = {
    {ACTION_RUN_UP, TICK_KEY_UP},       {ACTION_RUN_DOWN, TICK_KEY_DOWN},
    {ACTION_RUN_LEFT, TICK_KEY_LEFT},   {ACTION_RUN_RIGHT, TICK_KEY_RIGHT},
    {ACTION_JUMP, TICK_KEY_JUMP},       {ACTION_PAUSE, TICK_KEY_PAUSE},
};
constexpr KeyBit kDebugKeys[] = {
    {0x47, TICK_DEBUG_GAME_OVER},  // G
    {0x4F, TICK_DEBUG_OPEN_EXIT},  // O
    {0x4C, TICK_DEBUG_RELOAD_LIGHTMAPS},  // L
};

bool Flagged(const InputState& in, int key) {
    return in.keys[key] != 0 || in.pressed[key] != 0;
}

// The first key flagged among 13 and 30 to 149 (Shift, Control, Alt, Pause, Caps Lock and the
// IME keys do not count); -1 when none is.
int FirstLeavingKey(const InputState& in) {
    for (int key = 13; key <= 149; ++key) {
        if (key >= 14 && key <= 29) {
            continue;
        }
        if (Flagged(in, key)) {
            return key;
        }
    }
    return -1;
}

void ClearKey(InputState& in, int key) {
    in.keys[key] = 0;
    in.pressed[key] = 0;
}

}  // namespace

ControlSettings controlSettings;

namespace {

// One of the action's bound keys is flagged.
bool ActionFlagged(const InputState& in, int action) {
    for (uint8_t key : bindings.actions[action].keys) {
        if (key != 0 && Flagged(in, key)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ArrowStick(const InputState& in, uint16_t* x, uint16_t* y) {
    const int across = (ActionFlagged(in, ACTION_RUN_RIGHT) ? 1 : 0) -
                       (ActionFlagged(in, ACTION_RUN_LEFT) ? 1 : 0);
    const int along = (ActionFlagged(in, ACTION_RUN_DOWN) ? 1 : 0) -
                      (ActionFlagged(in, ACTION_RUN_UP) ? 1 : 0);
    if (across == 0 && along == 0) {
        return false;
    }
    *x = static_cast<uint16_t>(kStickCentre + across * kStickCentre + (across > 0 ? 1 : 0));
    *y = static_cast<uint16_t>(kStickCentre + along * kStickCentre + (along > 0 ? 1 : 0));
    return true;
}

TickInput LiveTickInput() {
    const InputState& in = inputState;
    TickInput input;
    const bool direct = controlSettings.style == CONTROL_DIRECT;
    for (const ActionBit& a : kGameActions) {
        if (direct && (a.bit & kArrowBits) != 0) {
            continue;  // the run actions are the stick's below
        }
        const ActionBinding& bound = bindings.actions[a.action];
        for (uint8_t key : bound.keys) {
            if (key == 0) {
                continue;
            }
            // A flag the pad holds is the pad's: its own binding below decides, so a pad
            // button rebound elsewhere no longer acts through the key it used to stand for.
            if (in.pressed[key] != 0 || (in.keys[key] != 0 && in.keyFromPad[key] == 0)) {
                input.held |= a.bit;
            }
            if (in.pressed[key] != 0) {
                input.pressed |= a.bit;
            }
        }
        if (bound.padButton != kNoPadButton) {
            const uint32_t bit = 1u << bound.padButton;
            if (((in.padButtons | in.padPressed) & ~in.padTaken & bit) != 0) {
                input.held |= a.bit;
            }
            if ((in.padPressed & ~in.padTaken & bit) != 0) {
                input.pressed |= a.bit;
            }
        }
    }
    if (debugSwitches.overlay != 0) {
        for (const KeyBit& k : kDebugKeys) {
            if (Flagged(in, k.key)) {
                input.debug |= k.bit;
            }
        }
    }
    input.hasStick = in.stickRead;
    input.stickX = static_cast<uint16_t>(in.stickX > 65535 ? 65535 : in.stickX);
    input.stickY = static_cast<uint16_t>(in.stickY > 65535 ? 65535 : in.stickY);
    const StickDirection pad = ReadStickDirection(input.stickX, input.stickY);
    const bool padPushed = input.hasStick != 0 && (pad.x != 0.0f || pad.y != 0.0f);
    uint16_t x = kStickCentre;
    uint16_t y = kStickCentre;
    if (direct && !padPushed && ArrowStick(in, &x, &y)) {
        input.hasStick = 1;
        input.stickX = x;
        input.stickY = y;
    }
    input.leavingKey = FirstLeavingKey(in) >= 0 ? 1 : 0;
    return input;
}

void ClearTakenKeys(const GameState& g, bool tookLiveKeys) {
    InputState& in = inputState;
    if (tookLiveKeys) {
        for (const ActionBit& a : kGameActions) {
            if ((g.taken & a.bit) == 0) {
                continue;
            }
            const ActionBinding& bound = bindings.actions[a.action];
            for (uint8_t key : bound.keys) {
                if (key != 0) {
                    ClearKey(in, key);
                }
            }
            // A taken pad button counts again once it has been let go.
            if (bound.padButton != kNoPadButton) {
                in.padTaken |= 1u << bound.padButton;
            }
        }
    }
    // The debug keys act once per press, and do nothing while a demo plays.
    for (const KeyBit& k : kDebugKeys) {
        if (!tookLiveKeys || (g.takenDebug & k.bit) != 0) {
            ClearKey(in, k.key);
        }
    }
    if (g.takenLeavingKey != 0) {
        const int key = FirstLeavingKey(in);
        if (key >= 0) {
            ClearKey(in, key);
        }
    }
    if (g.inputReset != 0) {
        for (int key = 0; key < 256; ++key) {
            ClearKey(in, key);
        }
        in.padTaken = in.padButtons;
    }
    // A press seen by this tick has been seen: from now on only the key's own state counts.
    for (uint8_t& p : in.pressed) {
        p = 0;
    }
    in.padPressed = 0;
}
