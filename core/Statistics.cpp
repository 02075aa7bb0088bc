// SPDX-License-Identifier: GPL-3.0-or-later
// The five statistics pages, one filling function each.
#include "core/Statistics.h"

#include "base/DebugSwitches.h"
#include "core/FrameTimes.h"
#include "core/MainLoop.h"
#include "game/Actor.h"
#include "screens/LiveGame.h"
#include "platform/Renderer.h"
#include "base/Stick.h"
#include "render/Panels.h"
#include "world/Location.h"
#include "render/View.h"

namespace {

// Both counters cover one 100 ms period, so ten times them is a rate per second.
constexpr uint32_t kPerSecond = 10;

void General(TextPanel* p) {
    // The count covers a tenth of a second, so 6 frames show as 60 and the figure moves in steps
    // of 10.
    p->SetLabelf(0, "FPS  : %i", static_cast<int>(renderer.frameCount * kPerSecond));
    p->SetLabelf(1, "Polys: %i", static_cast<int>(renderer.polygonCount));
    // Scaled like the frame rate, while the polygon count above is shown as it stands, neither
    // scaled here nor reset by RefreshStatistics.
    p->SetLabelf(2, "Ticks: %i", static_cast<int>(mainLoop.statsTickCount * kPerSecond));
    p->SetLabelf(3, "Time : %.2f", liveGame.sceneClock);
    p->SetLabelf(4, "FOV  : %.2f", viewState.fieldOfView);
    // The last whole second's frames: how long their work took, in milliseconds.
    const FrameTimeSummary& f = frameTimesShown;
    p->SetLabelf(5, "Frame: min %.1f med %.1f ms", f.minMs, f.medianMs);
    p->SetLabelf(6, "Frame: p95 %.1f max %.1f ms", f.p95Ms, f.maxMs);
}

void Camera(TextPanel* p) {
    const ViewState& v = viewState;
    p->SetLabelf(0, "CamX : %.2f", v.position[0]);
    p->SetLabelf(1, "CamY : %.2f", v.position[1]);
    p->SetLabelf(2, "CamZ : %.2f", v.position[2]);
    p->SetLabelf(3, "CamYw: %.2f", v.yaw);
    p->SetLabelf(4, "CamPt: %.2f", v.pitch);
}

// The stick as the player's steering reads it (this tick's reading); centred when no
// joystick answered.
void Mouse(TextPanel* p) {
    const InputState& in = inputState;
    StickDirection stick;
    if (in.stickRead != 0) {
        stick = ReadStickDirection(in.stickX, in.stickY);
    }
    p->SetLabelf(0, "2D.x: %.2f", in.mouse2D[0]);
    p->SetLabelf(1, "2D.y: %.2f", in.mouse2D[1]);
    p->SetLabelf(2, "3D.x: %.2f", in.mouse3D[0]);
    p->SetLabelf(3, "3D.y: %.2f", in.mouse3D[1]);
    p->SetLabelf(4, "3D.z: %.2f", in.mouse3D[2]);
    p->SetLabelf(5, "Down: %i", mainLoop.dragMode);
    p->SetLabelf(6, "Joy_Angle: %.2f", stick.angle);
    p->SetLabelf(7, "Joy_X/Y  : %.2f, %.2f", stick.x, stick.y);
}

// Uses the player without a null check: RefreshStatistics returns before calling this page when
// there is no player, and another caller would have to do the same.
void Player(TextPanel* p) {
    const Actor* player = liveGame.Player();
    const Vec3& at = player->position;
    const Vec3& v = player->velocity;
    p->SetLabelf(0, "Pos : %.2f, %.2f, %.2f", at.x, at.y, at.z);
    p->SetLabelf(1, "Vel : %.2f, %.2f, %.2f", v.x, v.y, v.z);
}

void Lighting(TextPanel* p) {
    const Lightmapper& l = levelLocation.lightmaps;
    const uint32_t bytes = l.DataSize();
    p->SetLabelf(0, "Lights: %i", static_cast<int>(l.lightCount));
    p->SetLabelf(1, "Sheets: %i", static_cast<int>(l.sheetCount));
    // Whole kilobytes, rounded down: 1535 bytes show as 1kb, which is why the exact count follows.
    p->SetLabelf(2, "Memory: %ikb (%i bytes)", static_cast<int>(bytes / 1024),
                 static_cast<int>(bytes));
}

struct Page {
    const char* title;
    void (*fill)(TextPanel* panel);
};
// Indexed by StatisticsPage, so the rows must stay in the enum's order. A new page needs a value
// before STATS_PAGES and a row here; without the row its title and fill would be null.
const Page pages[STATS_PAGES] = {
    {"General", General}, {"Camera", Camera},     {"Mouse", Mouse},
    {"Player", Player},   {"Lighting", Lighting},
};

}  // namespace

void RefreshStatistics() {
    // Stands before the early return, so the frame times roll on even when the page itself is not
    // refreshed.
    RollFrameTimesPage();
    const int page = debugSwitches.page;
    if (page >= STATS_PAGES || (page == STATS_PLAYER && liveGame.Player() == nullptr)) {
        return;
    }
    // The pages fill different numbers of lines: Mouse sets eight and Player two, so without this
    // a switch between them would leave six mouse lines under the player's.
    for (int i = 0; i < kStatisticsLines; ++i) {
        statisticsPanel.SetLabel(i, "");
    }
    pages[page].fill(&statisticsPanel);
    headerPanel.SetLabel(0, pages[page].title);
    statisticsPanel.Build();
    headerPanel.Build();
    // Reset only after the fill, since General reads both counters; clearing them earlier would
    // show zero rates.
    renderer.frameCount = 0;
    mainLoop.statsTickCount = 0;
}
