// SPDX-License-Identifier: GPL-3.0-or-later
// The live game's time attack: starting runs, the keys, the tick glue, the HUD and the ghost.
//
// Sections: runs; the tick; the ghost drawn; the HUD.
#include "screens/TimeAttackPlay.h"

#include "base/Console.h"
#include "base/TextPanel.h"
#include "game/DemoSession.h"
#include "platform/Folders.h"
#include "platform/Input.h"
#include "render/Draw.h"
#include "render/TextureCache.h"
#include "platform/Bindings.h"
#include "render/View.h"
#include "screens/ActorDraws.h"
#include "screens/FrameParts.h"
#include "screens/Assists.h"
#include "screens/LiveGame.h"
#include "screens/Menus.h"
#include "screens/TimeAttackMenu.h"
#include "screens/OnlineBoard.h"
#include "world/Model.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>

TimeAttack timeAttack;
TimeAttackKeys timeAttackKeys;

namespace {

constexpr float kGhostTint[4] = {0.45f, 0.85f, 1.0f, 0.45f};
constexpr float kGhostRadius = 16.0f;     // about the hero's size, for the view test
constexpr float kWorldBottom = 460.0f;    // the HUD's band starts here
constexpr float kMarkerMargin = 18.0f;
constexpr float kMarkerSize = 10.0f;
constexpr const char* kFont = "gui_font2.tga";

// ---- runs ----------------------------------------------------------------------------------

bool MakeRecordsFolder() {
    if (timeAttack.recordsFolder.empty()) {
        return true;
    }
    if (!MakeFolders(timeAttack.recordsFolder.c_str())) {
        console.Printf("Time attack: cannot make the folder %s: records will not be saved",
                       timeAttack.recordsFolder.c_str());
        timeAttack.recordsFolder.clear();
    }
    return true;
}

bool StartRun(uint32_t level, const Demo* chosen, const char* name) {
    StopDemo(demoSession, liveGame);
    demoSession.pending = DEMO_IDLE;
    MakeRecordsFolder();
    timeAttack.onNewRecord = NoteTimeAttackRecord;  // the progress file keeps the best times
    ApplyAssistsTo(liveGame);
    return StartTimeAttack(timeAttack, liveGame, level, chosen, name);
}

}  // namespace

bool StartTimeAttack(uint32_t level) {
    return StartRun(level, nullptr, nullptr);
}

bool StartGhostRace(const Demo& demo, const char* name) {
    return StartRun(demo.level, &demo, name);
}

void RetryLiveTimeAttack() {
    if (menus.page == MENU_RUN_OVER) {
        CloseMenus();  // the run goes on: its next tick takes the player's keys
    }
    RetryTimeAttack(timeAttack, liveGame);
}

void LeaveLiveTimeAttack() {
    StopTimeAttack(timeAttack, liveGame, true);
}

void SetTimeAttackAssisted(bool assisted) {
    timeAttack.assisted = assisted ? 1 : 0;
}

// ---- the tick ------------------------------------------------------------------------------

namespace {

// A key of time attack, once per press; none while the console is open (its keys are typing).
bool TakePress(uint8_t key) {
    if (console.open != 0) {
        inputState.pressed[key] = 0;
        return false;
    }
    if (inputState.keys[key] == 0 && inputState.pressed[key] == 0) {
        return false;
    }
    inputState.keys[key] = 0;
    inputState.pressed[key] = 0;
    return true;
}

// A press of one of the keys bound to the action (Controls: "Retry run", "Submit record").
bool TakeActionPress(int action) {
    for (uint8_t key : bindings.actions[action].keys) {
        if (key != 0 && TakePress(key)) {
            return true;
        }
    }
    return false;
}

// The board's submission is of the run on screen (not of one before a retry).
bool SubmittedThisRun() {
    return onlineBoard.submitState != SUBMIT_NONE && onlineBoard.submitLevel == timeAttack.level &&
           onlineBoard.submitRun == liveGame.levelStarts;
}

// A new record at the finish with a board set, not sent yet (or sent and failed: again).
bool SubmitOffered() {
    return timeAttack.phase == ATTACK_FINISHED && timeAttack.newRecord != 0 && !onlineBoard.address.empty() &&
           !(SubmittedThisRun() && onlineBoard.submitState != SUBMIT_FAILED);
}

}  // namespace

namespace {
uint32_t heldTicks = 0;  // live ticks the run has held still (over or finished) in a row
}  // namespace

void LiveTimeAttackBeforeTick(TickInput* input, bool demoActive) {
    if (timeAttack.phase == ATTACK_OFF) {
        return;
    }
    if (demoActive) {
        StopTimeAttack(timeAttack, liveGame, false);  // a demo took the game over
        return;
    }
    if (TakeActionPress(ACTION_RETRY)) {
        RetryLiveTimeAttack();
    } else if (TimeAttackHoldsTick(timeAttack) && TakePress(timeAttackKeys.back)) {
        LeaveLiveTimeAttack();
        return;
    } else if (SubmitOffered() && TakeActionPress(ACTION_SUBMIT)) {
        SubmitRecord(timeAttack.level);
    }
    TimeAttackBeforeTick(timeAttack, liveGame, input);
    heldTicks = TimeAttackHoldsTick(timeAttack) ? heldTicks + 1 : 0;
}

bool LiveTimeAttackHoldsTick() {
    return TimeAttackHoldsTick(timeAttack);
}

float LiveTimeAttackFade(float alpha) {
    // The flash the finish sets fades as the ticks would have faded it, though none run.
    if (!TimeAttackHoldsTick(timeAttack)) {
        return alpha;
    }
    const float left = alpha - kHeldFadeStep * static_cast<float>(heldTicks);
    return left > 0.0f ? left : 0.0f;
}

void LiveTimeAttackAfterTick() {
    TimeAttackAfterTick(timeAttack, liveGame);
}

// ---- the ghost drawn -----------------------------------------------------------------------

namespace {

// Where the ghost is on the virtual screen, from the 3D pass's matrices.
struct GhostPlace {
    uint8_t known = 0;
    uint8_t inView = 0;
    float x = 0.0f;  // the direction from the screen's centre, in virtual units
    float y = 0.0f;
    uint8_t behind = 0;
};
GhostPlace ghostPlace;

void Project(const Vec3& p) {
    float model[16];
    float projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, model);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float eye[4];
    float clip[4];
    for (int r = 0; r < 4; ++r) {
        eye[r] = model[r] * in[0] + model[4 + r] * in[1] + model[8 + r] * in[2] + model[12 + r] * in[3];
    }
    for (int r = 0; r < 4; ++r) {
        clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                  projection[12 + r] * eye[3];
    }
    const float w = std::fabs(clip[3]) > 1e-4f ? clip[3] : 1e-4f;
    ghostPlace.behind = clip[3] < 0.0f ? 1 : 0;
    const float nx = clip[0] / w;
    const float ny = clip[1] / w;
    ghostPlace.x = (nx + 1.0f) * 400.0f;
    ghostPlace.y = (1.0f - ny) * 300.0f;
    ghostPlace.known = 1;
}

}  // namespace

void DrawGhostHero() {
    ghostPlace = GhostPlace{};
    const Actor* hero = GhostHero(timeAttack);
    if (hero == nullptr || !hero->model) {
        return;
    }
    Model* model = hero->model.get();
    ShowActorFrame(*hero, model);
    if (model->vertices.empty()) {
        return;
    }
    // Blended over the scene in its own tint: no light of its own, no shadow, and no depth
    // written, so the live hero and the world behind it still show through.
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    textureCache.Bind(hero->textureName);
    glColor4f(kGhostTint[0], kGhostTint[1], kGhostTint[2], kGhostTint[3]);
    const Vec3& p = hero->position;
    const Vec3& r = hero->rotation;
    DrawMesh(model->vertices.data(), model->triangleCount, p.x, p.y, p.z, r.x, r.y, r.z, 1, 1, 1);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // In view while the middle of its body is on the world's part of the screen.
    const Mesh* frame = model->Frame(0);
    const Vec3 middle = frame != nullptr ? Vec3{p.x + frame->centre.x, p.y + frame->centre.y, p.z + frame->centre.z} : p;
    const float radius = frame != nullptr ? frame->radius : kGhostRadius;
    Project(middle);
    ghostPlace.inView =
        SphereInFrustum(middle.x, middle.y, middle.z, radius) != 0 && ghostPlace.y < kWorldBottom ? 1 : 0;
}

namespace {

// A small diamond at the edge of the world's part of the screen, towards the ghost.
void DrawGhostMarker() {
    if (ghostPlace.known == 0 || ghostPlace.inView != 0) {
        return;
    }
    const float cx = 400.0f;
    const float cy = kWorldBottom / 2.0f;
    float dx = ghostPlace.x - cx;
    float dy = ghostPlace.y - cy;
    if (ghostPlace.behind != 0) {
        dx = -dx;
        dy = -dy;
    }
    if (std::fabs(dx) < 1e-3f && std::fabs(dy) < 1e-3f) {
        dy = 1.0f;
    }
    const float halfW = cx - kMarkerMargin;
    const float halfH = cy - kMarkerMargin;
    const float scale = std::fmin(halfW / std::fmax(std::fabs(dx), 1e-3f), halfH / std::fmax(std::fabs(dy), 1e-3f));
    const float x = cx + dx * scale;
    const float y = cy + dy * scale;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(kGhostTint[0], kGhostTint[1], kGhostTint[2], 0.9f);
    glBegin(GL_QUADS);
    glVertex2f(x, y - kMarkerSize);
    glVertex2f(x - kMarkerSize, y);
    glVertex2f(x, y + kMarkerSize);
    glVertex2f(x + kMarkerSize, y);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

// ---- the HUD -------------------------------------------------------------------------------

// A panel of one or more labels whose text is set only when it changes.
struct HudText {
    TextPanel panel;
    std::string shown[3];
    int labels = 0;

    void Add(float x, float y, float width, float size, int32_t alignment) {
        panel.AddLabel("", x, y, width, size, 1, alignment);
        ++labels;
    }
    void Set(int i, const std::string& text) {
        if (shown[i] != text) {
            shown[i] = text;
            panel.SetLabel(i, text.c_str());
            panel.Build();
        }
    }
};

struct Hud {
    HudText timer;
    HudText split;
    HudText result;
    HudText board;
    bool ready = false;

    void SetUp() {
        if (ready) {
            return;
        }
        ready = true;
        timer.Add(kBandTimerRight - 200.0f, 0, 200, 22, TEXT_ALIGN_RIGHT);  // clear of the bolt
        split.Add(490, 0, 300, 30, TEXT_ALIGN_RIGHT);
        result.Add(0, 0, 800, 40, TEXT_ALIGN_CENTRE);
        result.Add(0, 50, 800, 48, TEXT_ALIGN_CENTRE);
        result.Add(0, 110, 800, 22, TEXT_ALIGN_CENTRE);
        board.Add(0, 0, 800, 20, TEXT_ALIGN_CENTRE);
    }
};
Hud hud;

void DrawText(HudText& text, float x, float y, float red, float green, float blue) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(red, green, blue, 1.0f);
    DrawPanelAt(&text.panel, kFont, x, y);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void DrawSplit() {
    const TimeAttack& a = timeAttack;
    if (a.splitShown == 0 || a.phase != ATTACK_RACING) {
        return;
    }
    hud.split.Set(0, a.splitName + " " + FormatTimeDifference(a.splitDifference));
    const bool ahead = a.splitDifference <= 0;
    // A shade behind it keeps it readable over a bright scene.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.45f);
    DrawBox(560, 418, 236, 38);
    DrawText(hud.split, 0, 422, ahead ? 0.25f : 1.0f, ahead ? 1.0f : 0.3f, ahead ? 0.3f : 0.25f);
}

void DrawResult() {
    const TimeAttack& a = timeAttack;
    if (a.phase != ATTACK_FINISHED && a.phase != ATTACK_OVER) {
        return;
    }
    std::string first;
    std::string second;
    if (a.phase == ATTACK_FINISHED) {
        first = FormatRunTime(a.timer.finishTick);
        if (a.finishCompared != 0) {
            first += "  " + FormatTimeDifference(a.finishDifference);
        }
        second = a.newRecord != 0 ? "New record" : (a.assisted != 0 ? "Assisted: no record" : "");
    } else {
        first = "Run over";
        second = "";
    }
    // With the run's menu open (Retry, Back) the result sits above it, and its keys are the
    // menu's; without it (a run from the console) the keys are named.
    const bool menu = menus.page == MENU_RUN_OVER;
    hud.result.Set(0, first);
    hud.result.Set(1, second);
    if (menu) {
        hud.result.Set(2, SubmitOffered() ? "S: Submit" : "");
    } else {
        hud.result.Set(2, SubmitOffered() ? "R: Retry    S: Submit    Esc: Back" : "R: Retry    Esc: Back");
    }
    // Over the menu the box and the board's line under it end above the menu's panel.
    const float top = menu ? 40.0f : 286.0f;
    const float boxHeight = menu ? 110.0f : 150.0f;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    DrawBox(150, top, 500, boxHeight);
    const bool behind = a.finishCompared != 0 && a.finishDifference > 0;
    DrawText(hud.result, 0, top + 10.0f, 1.0f, behind ? 0.75f : 1.0f, behind ? 0.75f : 1.0f);
    // The board's word on this level's submitted record, under the box.
    if (a.phase == ATTACK_FINISHED && SubmittedThisRun() && !onlineBoard.submitText.empty()) {
        hud.board.Set(0, onlineBoard.submitText);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
        DrawBox(150, top + boxHeight + 2.0f, 500, 24);
        const bool refused = onlineBoard.submitState == SUBMIT_REFUSED || onlineBoard.submitState == SUBMIT_FAILED;
        DrawText(hud.board, 0, top + boxHeight + 4.0f, 1.0f, refused ? 0.6f : 1.0f, refused ? 0.5f : 1.0f);
    }
}

}  // namespace

void DrawTimeAttackHud() {
    const TimeAttack& a = timeAttack;
    if (a.phase == ATTACK_OFF || liveGame.gameState != GAME_PLAY) {
        return;
    }
    hud.SetUp();
    DrawGhostMarker();
    const uint32_t shown = a.timer.finishTick != 0 ? a.timer.finishTick : a.timer.ticks;
    hud.timer.Set(0, FormatRunTime(shown));
    DrawText(hud.timer, 0, 472, 0.0f, 0.0f, 0.0f);
    DrawSplit();
    DrawResult();
}
