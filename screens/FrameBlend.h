// SPDX-License-Identifier: GPL-3.0-or-later
// Frames between ticks: the game ticks at 50 Hz, frames are drawn as often as the display
// refreshes, and each frame shows the actors and the view's camera where they were between
// the last two ticks, by the time elapsed since the last one. The screens keep the poses of
// the tick before (positions and rotations, the view's eye); a frame lays the blended poses
// over the live game's actors while it draws and puts the tick's own values back, bit for bit,
// when it ends, so the simulation never sees them.
#pragma once

#include "base/Camera.h"
#include "base/VectorMath.h"

#include <cstdint>

struct GameState;

constexpr int kBlendedActors = 256;  // one pose per actor slot

struct ActorPose {
    uint8_t present = 0;
    Vec3 position;
    Vec3 rotation;
};

struct FrameBlend {
    ActorPose before[kBlendedActors];  // the poses the tick before the last left
    ActorPose after[kBlendedActors];   // the poses the last tick left
    Camera eyeBefore;                  // the view's camera after the tick before the last ...
    Camera eyeAfter;                   // ... and after the last
    uint8_t ready = 0;                 // two ticks have been seen since the last reset
    uint32_t levelStarts = 0;          // the state's level starts at the last tick seen
    uint8_t gameState = 0;             // ... and its state

    // After a tick of the live game: its poses and the view's eye become the newest pair.
    void NoteTick(const GameState& g, const Camera& eye);
    // A level start, a reload, a new state: nothing is blended until two ticks are seen.
    void Reset();
};

extern FrameBlend frameBlend;

// The part of the game tick's period (0 to 1) that has passed since the last tick ran.
float TickFraction();

// For one frame: the live game's actors (and the program's camera, when it is where the last
// tick put it) at `fraction` of the way from the tick before to the last, restored when the
// scope ends. An actor that appeared or went in the last tick is shown where the tick left it.
class BlendedFrame {
public:
    BlendedFrame(GameState& g, Camera& eye, float fraction);
    ~BlendedFrame();
    BlendedFrame(const BlendedFrame&) = delete;
    BlendedFrame& operator=(const BlendedFrame&) = delete;

private:
    GameState& game;
    Camera& camera;
    Camera kept;
    uint8_t cameraBlended = 0;
    uint8_t blended[kBlendedActors] = {};
    ActorPose keptPoses[kBlendedActors];  // the tick's own poses, put back at the end
};

// a + (b - a) * t, and the same for angles in degrees the short way round.
Vec3 BlendPoints(const Vec3& a, const Vec3& b, float t);
Vec3 BlendAngles(const Vec3& a, const Vec3& b, float t);
