// SPDX-License-Identifier: GPL-3.0-or-later
// The poses of the last two ticks and the frame drawn between them.
#include "screens/FrameBlend.h"

#include "base/Timer.h"
#include "game/Actor.h"
#include "game/GameState.h"

#include <cmath>

// Smooths motion by drawing actors and camera between the poses of the last two ticks. NoteTick
// must run after each tick to shift the newer poses into the older set and record the new ones.
// For a frame, a BlendedFrame takes a fraction such as TickFraction's, overwrites the live poses
// with blended ones, and its destructor puts the saved ones back. No tick should run inside that
// scope, since the restore would overwrite its movement.
static_assert(kBlendedActors == kMaxActors, "one pose per actor slot");

FrameBlend frameBlend;

namespace {

constexpr int kTickSlot = 1;  // the main loop's game-tick slot of the timer

// Takes the shorter way round: from 350 to 10 the difference of -340 becomes 20, so halfway is
// 360, not 180. The result is not brought back into 0 to 360.
float BlendAngle(float a, float b, float t) {
    float turn = std::fmod(b - a, 360.0f);
    if (turn > 180.0f) {
        turn -= 360.0f;
    } else if (turn < -180.0f) {
        turn += 360.0f;
    }
    return a + turn * t;
}

// Exact comparison is intended: any change to the camera since the tick, however small, must count
// as a move.
bool Same(const Camera& a, const Camera& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z;
}

}  // namespace

Vec3 BlendPoints(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vec3 BlendAngles(const Vec3& a, const Vec3& b, float t) {
    return {BlendAngle(a.x, b.x, t), BlendAngle(a.y, b.y, t), BlendAngle(a.z, b.z, t)};
}

void FrameBlend::NoteTick(const GameState& g, const Camera& eye) {
    if (g.levelStarts != levelStarts || g.gameState != gameState) {
        Reset();  // a jump, not a motion: nothing to blend across
        // Set after Reset, which clears these two fields as well; otherwise the next tick would
        // look like another jump.
        levelStarts = g.levelStarts;
        gameState = g.gameState;
    }
    for (int i = 0; i < kBlendedActors; ++i) {
        before[i] = after[i];
        const Actor* actor = g.actors.slots[i].get();
        after[i] = actor != nullptr ? ActorPose{1, actor->position, actor->rotation} : ActorPose{};
    }
    eyeBefore = eyeAfter;
    eyeAfter = eye;
    // Stops at 2, when both pose sets hold real ticks; after a reset the first tick fills only the
    // newer one.
    ready = ready < 2 ? static_cast<uint8_t>(ready + 1) : ready;
}

void FrameBlend::Reset() {
    *this = FrameBlend();
}

float TickFraction() {
    const uint32_t period = timer.period[kTickSlot];
    if (period == 0) {
        // A fraction of 1 makes BlendedFrame leave everything at the last tick's poses.
        return 1.0f;
    }
    // The carried remainder is already a part of a period: 0.25 plus 5 ms of a 20 ms period gives
    // 0.5. A late tick would pass 1, so the result is clamped and motion is never projected ahead.
    const float f = timer.remainder[kTickSlot] +
                    static_cast<float>(timer.Now() - timer.lastTime[kTickSlot]) / static_cast<float>(period);
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// Saves the camera before anything is changed. The game and the camera are held by reference and
// must outlive this object.
BlendedFrame::BlendedFrame(GameState& g, Camera& eye, float fraction) : game(g), camera(eye), kept(eye) {
    const FrameBlend& b = frameBlend;
    if (b.ready < 2 || fraction >= 1.0f) {
        return;
    }
    const float t = fraction < 0.0f ? 0.0f : fraction;
    for (int i = 0; i < kBlendedActors; ++i) {
        Actor* actor = g.actors.slots[i].get();
        const ActorPose& from = b.before[i];
        const ActorPose& to = b.after[i];
        // Only an actor the last tick left where this frame finds it (nothing moved it since).
        if (actor == nullptr || from.present == 0 || to.present == 0 || actor->position.x != to.position.x ||
            actor->position.y != to.position.y || actor->position.z != to.position.z) {
            continue;
        }
        // The live pose must be saved before the next two lines overwrite it; blended[i] then
        // tells the destructor which slots to restore.
        keptPoses[i] = ActorPose{1, actor->position, actor->rotation};
        actor->position = BlendPoints(from.position, to.position, t);
        actor->rotation = BlendAngles(from.rotation, to.rotation, t);
        blended[i] = 1;
    }
    if (Same(eye, b.eyeAfter)) {
        eye.position = BlendPoints(b.eyeBefore.position, b.eyeAfter.position, t);
        eye.rotation = BlendAngles(b.eyeBefore.rotation, b.eyeAfter.rotation, t);
        cameraBlended = 1;
    }
}

BlendedFrame::~BlendedFrame() {
    for (int i = 0; i < kBlendedActors; ++i) {
        if (blended[i] != 0) {
            // Relies on each blended actor still being in its slot when the scope ends.
            Actor* actor = game.actors.slots[i].get();
            actor->position = keptPoses[i].position;
            actor->rotation = keptPoses[i].rotation;
        }
    }
    if (cameraBlended != 0) {
        camera = kept;
    }
}
