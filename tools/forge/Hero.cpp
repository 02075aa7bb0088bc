// SPDX-License-Identifier: GPL-3.0-or-later
// The hero, Tunnik: a small diver in a blue suit with a red cap and an air tank, about 36
// units tall with his feet at y = 0, facing +z. He is built from rounded parts, each fixed to
// one bone of a simple skeleton; a key frame is a pose of the bones.
//
// "tunnik.hmd": 32 frames, idle loop 0-11, run loop 12-22 (left foot down at 16, right at 22),
// jump 23-31 (23 crouch, 24 take-off, 30 the airborne pose that is held, 31 the landing).
// "light.hmd": the same 32 frames of a glow of crossed quads that follows his body.
// "logo\tunnik.hmd": a 9-frame dance loop for the title and the won ending.
#include "tools/forge/Canvas.h"
#include "tools/forge/ModelFile.h"
#include "tools/forge/StepKinds.h"

#include <array>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kSkin = 256;

enum Bone {
    BONE_PELVIS, BONE_TORSO, BONE_HEAD,
    BONE_UPPER_ARM_L, BONE_LOWER_ARM_L, BONE_UPPER_ARM_R, BONE_LOWER_ARM_R,
    BONE_THIGH_L, BONE_SHIN_L, BONE_FOOT_L, BONE_THIGH_R, BONE_SHIN_R, BONE_FOOT_R,
    BONE_COUNT
};

struct BoneRest {
    int parent;
    V3 joint;  // rest position of the joint the bone turns about
};

// Left is the hero's left: +x, since he faces +z.
constexpr BoneRest kBones[BONE_COUNT] = {
    {-1, {0, 12.5f, 0}},            // pelvis
    {BONE_PELVIS, {0, 14, 0}},      // torso
    {BONE_TORSO, {0, 24, 0}},       // head
    {BONE_TORSO, {5.6f, 22.5f, 0}}, // upper arm L
    {BONE_UPPER_ARM_L, {6.6f, 17.6f, 0}},
    {BONE_TORSO, {-5.6f, 22.5f, 0}},
    {BONE_UPPER_ARM_R, {-6.6f, 17.6f, 0}},
    {BONE_PELVIS, {2.7f, 11.5f, 0}},  // thigh L
    {BONE_THIGH_L, {2.8f, 7, 0}},     // knee
    {BONE_SHIN_L, {2.8f, 2.4f, 0}},   // ankle
    {BONE_PELVIS, {-2.7f, 11.5f, 0}},
    {BONE_THIGH_R, {-2.8f, 7, 0}},
    {BONE_SHIN_R, {-2.8f, 2.4f, 0}},
};

// A pose: the pelvis offset and, per bone, rotations in degrees (pitch about x: a limb that
// hangs down swings back for positive values; yaw about y; roll about z: positive turns a
// hanging left limb outwards).
struct Pose {
    V3 offset;
    std::array<V3, BONE_COUNT> angles{};
};

// Skin regions in pixels of the 256 x 256 picture.
UvRect SkinRect(int x, int y, int w, int h) { return PixelRect(x, y, w, h, kSkin, kSkin); }
const UvRect kFace = SkinRect(128, 128, 128, 128);
const UvRect kSkinPlain = SkinRect(0, 0, 64, 64);
const UvRect kSuit = SkinRect(64, 0, 64, 64);
const UvRect kChest = SkinRect(0, 128, 128, 128);
const UvRect kCap = SkinRect(128, 0, 64, 64);
const UvRect kBoot = SkinRect(192, 0, 64, 64);
const UvRect kGlove = SkinRect(0, 64, 64, 64);
const UvRect kTank = SkinRect(64, 64, 64, 64);
const UvRect kEyeWhite = SkinRect(128, 64, 32, 32);
const UvRect kPupil = SkinRect(160, 64, 32, 32);
const UvRect kBrass = SkinRect(192, 64, 64, 64);

ForgeMesh BuildHeroMesh() {
    ForgeMesh m;
    // Legs and boots.
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        const int thigh = side == 0 ? BONE_THIGH_L : BONE_THIGH_R;
        AddEllipsoid(&m, {2.8f * s, 9.3f, 0}, {2.2f, 3.3f, 2.3f}, 10, 8, kSuit, thigh);
        AddEllipsoid(&m, {2.8f * s, 4.8f, 0}, {1.8f, 3.0f, 1.9f}, 10, 8, kSuit, thigh + 1);
        AddEllipsoid(&m, {2.9f * s, 1.6f, 1.0f}, {2.5f, 1.6f, 3.6f}, 12, 8, kBoot, thigh + 2);
    }
    // Body: pelvis, torso with the chest badge, belt, the air tank on the back.
    AddEllipsoid(&m, {0, 12.4f, 0}, {4.9f, 3.2f, 3.9f}, 14, 8, kSuit, BONE_PELVIS);
    AddEllipsoid(&m, {0, 18.4f, 0.2f}, {5.7f, 6.0f, 4.5f}, 16, 12, kChest, BONE_TORSO);
    AddTube(&m, {0, 13.2f, 0.2f}, 1.4f, 5.1f, 5.2f, 16, kBrass, BONE_TORSO);
    AddTube(&m, {0, 14.0f, -5.3f}, 9.5f, 2.6f, 2.6f, 12, kTank, BONE_TORSO);
    AddEllipsoid(&m, {0, 23.5f, -5.3f}, {2.6f, 1.2f, 2.6f}, 12, 6, kTank, BONE_TORSO);
    AddTube(&m, {0, 24.3f, -5.3f}, 1.2f, 0.8f, 0.8f, 8, kBrass, BONE_TORSO);
    // Arms and gloves.
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        const int upper = side == 0 ? BONE_UPPER_ARM_L : BONE_UPPER_ARM_R;
        AddEllipsoid(&m, {6.1f * s, 20.2f, 0}, {1.7f, 3.0f, 1.8f}, 10, 8, kSuit, upper);
        AddEllipsoid(&m, {6.9f * s, 15.6f, 0.2f}, {1.5f, 2.7f, 1.6f}, 10, 8, kSuit, upper + 1);
        AddEllipsoid(&m, {7.2f * s, 12.4f, 0.5f}, {2.0f, 2.0f, 2.0f}, 10, 8, kGlove, upper + 1);
    }
    // Head: face, nose, eyes, ears, and the cap with its peak and button.
    AddEllipsoid(&m, {0, 29.0f, 0.4f}, {7.0f, 6.6f, 6.6f}, 20, 14, kFace, BONE_HEAD);
    AddEllipsoid(&m, {0, 28.2f, 7.0f}, {1.3f, 1.1f, 1.2f}, 8, 6, kSkinPlain, BONE_HEAD);
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        AddEllipsoid(&m, {2.5f * s, 30.3f, 5.6f}, {1.7f, 2.2f, 1.2f}, 10, 8, kEyeWhite, BONE_HEAD);
        AddEllipsoid(&m, {2.3f * s, 30.1f, 6.6f}, {0.85f, 1.15f, 0.45f}, 8, 6, kPupil, BONE_HEAD);
        AddEllipsoid(&m, {6.9f * s, 28.8f, 0.2f}, {0.9f, 1.8f, 1.3f}, 8, 6, kSkinPlain, BONE_HEAD);
    }
    AddLathe(&m, {0, 30.6f, 0.2f}, 6.4f, 6, 18,
             [](float t) { return 7.35f * std::sqrt(std::fmax(0.0f, 1 - t * t)) + 0.05f; }, kCap,
             BONE_HEAD);
    AddEllipsoid(&m, {0, 31.0f, 6.2f}, {5.2f, 0.7f, 3.6f}, 14, 6, kCap, BONE_HEAD);
    AddEllipsoid(&m, {0, 37.0f, 0.2f}, {1.1f, 0.6f, 1.1f}, 8, 4, kBrass, BONE_HEAD);
    return m;
}

// World transforms of every bone for a pose.
std::array<Transform, BONE_COUNT> PoseBones(const Pose& pose) {
    std::array<Transform, BONE_COUNT> world;
    for (int b = 0; b < BONE_COUNT; ++b) {
        const V3 j = kBones[b].joint;
        const V3 a = pose.angles[b];
        Transform local = Translation(j) * Rotation(a.x, a.y, a.z) * Translation(V3{} - j);
        if (kBones[b].parent < 0) {
            world[b] = Translation(pose.offset) * local;
        } else {
            world[b] = world[kBones[b].parent] * local;
        }
    }
    return world;
}

std::vector<V3> PosedPositions(const ForgeMesh& mesh, const Pose& pose, float scale) {
    const std::array<Transform, BONE_COUNT> bones = PoseBones(pose);
    std::vector<V3> out(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        out[i] = bones[mesh.groups[i]].Apply(mesh.positions[i]) * scale;
    }
    return out;
}

// Arms hang a little away from the body in every pose unless a pose says otherwise.
Pose BasePose() {
    Pose p;
    p.angles[BONE_UPPER_ARM_L] = {0, 0, 8};
    p.angles[BONE_UPPER_ARM_R] = {0, 0, -8};
    p.angles[BONE_LOWER_ARM_L] = {-15, 0, 0};
    p.angles[BONE_LOWER_ARM_R] = {-15, 0, 0};
    return p;
}

void SetLeg(Pose* p, bool left, float swingForward, float knee) {
    const int thigh = left ? BONE_THIGH_L : BONE_THIGH_R;
    p->angles[thigh].x = -swingForward;
    p->angles[thigh + 1].x = knee;
    // Keep the sole roughly level with the ground.
    p->angles[thigh + 2].x = swingForward - knee;
}

void SetArm(Pose* p, bool left, float swingForward, float outwards, float elbow) {
    const int upper = left ? BONE_UPPER_ARM_L : BONE_UPPER_ARM_R;
    p->angles[upper] = {-swingForward, 0, left ? outwards : -outwards};
    p->angles[upper + 1].x = -elbow;
}

Pose IdlePose(int frame) {
    const float phase = 2 * kPi * frame / 12.0f;
    Pose p = BasePose();
    p.offset.y = -0.25f + 0.25f * std::cos(phase);
    p.angles[BONE_TORSO].x = 1.5f * std::sin(phase);
    p.angles[BONE_HEAD] = {-2.0f * std::sin(phase), 10.0f * std::sin(phase * 1.0f), 3.0f * std::sin(phase)};
    SetArm(&p, true, 3 * std::sin(phase), 9 + 3 * std::sin(phase), 18);
    SetArm(&p, false, -3 * std::sin(phase), 9 + 3 * std::sin(phase), 18);
    SetLeg(&p, true, 0, 3);
    SetLeg(&p, false, 0, 3);
    return p;
}

Pose RunPose(int frame) {
    // The left leg is furthest forward (heel down) at frame 16, the right half a cycle later.
    const float phase = 2 * kPi * (frame - 16) / 11.0f;
    const float swing = 34 * std::cos(phase);
    Pose p = BasePose();
    p.offset.y = -8.8f * (1 - std::cos(swing * kPi / 180)) + 0.8f * std::fabs(std::sin(phase));
    p.offset.z = 0;
    p.angles[BONE_PELVIS].x = 9;
    p.angles[BONE_PELVIS].y = -6 * std::cos(phase);
    p.angles[BONE_TORSO].y = 10 * std::cos(phase);
    p.angles[BONE_HEAD].x = -7;
    SetLeg(&p, true, swing, 12 + 50 * std::fmax(0.0f, std::sin(phase)));
    SetLeg(&p, false, -swing, 12 + 50 * std::fmax(0.0f, -std::sin(phase)));
    SetArm(&p, true, -swing * 1.1f, 10, 55);
    SetArm(&p, false, swing * 1.1f, 10, 55);
    return p;
}

Pose JumpPose(int frame) {
    Pose p = BasePose();
    switch (frame) {
        case 23:  // crouch before take-off
            p.offset.y = -3.2f;
            p.angles[BONE_PELVIS].x = 14;
            SetLeg(&p, true, 38, 62);
            SetLeg(&p, false, 38, 62);
            SetArm(&p, true, -45, 12, 20);
            SetArm(&p, false, -45, 12, 20);
            p.angles[BONE_HEAD].x = -10;
            break;
        case 24:  // take-off: stretched, arms thrown up
        case 25:
        case 26: {
            const float k = (frame - 24) / 2.0f;
            p.offset.y = 1.0f - k * 0.5f;
            p.angles[BONE_PELVIS].x = -4 + 6 * k;
            SetLeg(&p, true, -8 + 40 * k, 8 + 60 * k);
            SetLeg(&p, false, -10 + 10 * k, 6 + 20 * k);
            SetArm(&p, true, 150 - 20 * k, 20 + 10 * k, 10);
            SetArm(&p, false, 150 - 20 * k, 20 + 10 * k, 10);
            p.angles[BONE_HEAD].x = -12 + 6 * k;
            break;
        }
        default: {  // 27 to 30: opening into the airborne pose, arms out like wings
            const float k = frame >= 30 ? 1.0f : (frame - 26) / 4.0f;
            p.offset.y = 0.5f;
            p.angles[BONE_PELVIS].x = 2 + 4 * k;
            SetLeg(&p, true, 32 + 8 * k, 68 - 8 * k);
            SetLeg(&p, false, 0 - 12 * k, 26 + 4 * k);
            SetArm(&p, true, 130 * (1 - k) + 15 * k, 30 + 50 * k, 10 + 15 * k);
            SetArm(&p, false, 130 * (1 - k) + 15 * k, 30 + 50 * k, 10 + 15 * k);
            p.angles[BONE_HEAD].x = -6 + 4 * k;
            break;
        }
        case 31:  // landing: knees give, arms forward for balance
            p.offset.y = -3.6f;
            p.angles[BONE_PELVIS].x = 16;
            SetLeg(&p, true, 40, 66);
            SetLeg(&p, false, 40, 66);
            SetArm(&p, true, 40, 35, 30);
            SetArm(&p, false, 40, 35, 30);
            p.angles[BONE_HEAD].x = 6;
            break;
    }
    return p;
}

Pose HeroPose(int frame) {
    if (frame < 12) {
        return IdlePose(frame);
    }
    if (frame < 23) {
        return RunPose(frame);
    }
    return JumpPose(frame);
}

// A happy dance: bouncing on the knees, hips swaying, both arms waving over the head.
Pose DancePose(int frame) {
    const float phase = 2 * kPi * frame / 9.0f;
    Pose p = BasePose();
    p.offset = {1.4f * std::sin(phase), -1.2f + 1.2f * std::cos(2 * phase), 0};
    p.angles[BONE_PELVIS].z = -5 * std::sin(phase);
    p.angles[BONE_TORSO].z = 9 * std::sin(phase);
    p.angles[BONE_TORSO].y = 12 * std::sin(phase);
    p.angles[BONE_HEAD] = {-6, -10 * std::sin(phase), 12 * std::sin(phase + 0.6f)};
    const float bounce = 18 + 18 * std::cos(2 * phase);
    SetLeg(&p, true, bounce * 0.6f, bounce);
    SetLeg(&p, false, bounce * 0.6f, bounce);
    p.angles[BONE_THIGH_L].z = 6;
    p.angles[BONE_THIGH_R].z = -6;
    SetArm(&p, true, 10, 140 + 25 * std::sin(phase), 30 + 30 * std::sin(phase + 1));
    SetArm(&p, false, 10, 140 - 25 * std::sin(phase), 30 + 30 * std::sin(phase + 2));
    return p;
}

constexpr float kHeroScale = 36.0f / 37.6f;  // cap button top at 37.6 units before scaling
constexpr int kHeroFrames = 32;
constexpr int kDanceFrames = 9;

ForgeModel HeroModel(Pose (*poseOf)(int), int frames) {
    ForgeModel model;
    model.mesh = BuildHeroMesh();
    for (int f = 0; f < frames; ++f) {
        model.frames.push_back(PosedPositions(model.mesh, poseOf(f), kHeroScale));
    }
    return model;
}

// The glow: three crossed quads about the middle of his body, following the torso.
ForgeModel LightModel() {
    ForgeModel model;
    const ForgeMesh hero = BuildHeroMesh();
    const UvRect all{0, 0, 1, 1};
    const float r = 30;
    ForgeMesh& m = model.mesh;
    const V3 c{0, 19, 0};
    AddQuadFace(&m, c + V3{-r, -r, 0}, c + V3{r, -r, 0}, c + V3{r, r, 0}, c + V3{-r, r, 0}, all, 0);
    AddQuadFace(&m, c + V3{0, -r, r}, c + V3{0, -r, -r}, c + V3{0, r, -r}, c + V3{0, r, r}, all, 0);
    AddQuadFace(&m, c + V3{-r, 0, r}, c + V3{r, 0, r}, c + V3{r, 0, -r}, c + V3{-r, 0, -r}, all, 0);
    for (int f = 0; f < kHeroFrames; ++f) {
        const std::array<Transform, BONE_COUNT> bones = PoseBones(HeroPose(f));
        const V3 centre = bones[BONE_TORSO].Apply(c);
        std::vector<V3> positions;
        for (const V3& p : m.positions) {
            positions.push_back((p - c + centre) * kHeroScale);
        }
        model.frames.push_back(positions);
    }
    (void)hero;
    return model;
}

Canvas PaintHeroSkin() {
    Canvas c(kSkin, kSkin, Rgb(0.5f, 0.5f, 0.5f));
    auto region = [&](int x0, int y0, int w, int h, auto paint) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                c.At(x, y) = paint((x - x0 + 0.5f) / w, (y - y0 + 0.5f) / h, x, y);
            }
        }
    };
    const Colour skin = Rgb(1.0f, 0.78f, 0.6f);
    const Colour suit = Rgb(0.16f, 0.36f, 0.78f);
    region(0, 0, 64, 64, [&](float, float v, int, int) { return Mix(skin, Scale(skin, 0.85f), v); });
    region(64, 0, 64, 64, [&](float u, float v, int x, int y) {
        const float weave = TileFbm(x / 4.0f, y / 4.0f, 16, 2, 3) - 0.5f;
        const float seam = std::fabs(u - 0.5f) < 0.03f ? 0.8f : 1.0f;
        return Scale(Mix(suit, Scale(suit, 0.8f), v), (1 + weave * 0.12f) * seam);
    });
    region(128, 0, 64, 64, [&](float, float v, int x, int y) {
        const float cloth = TileFbm(x / 5.0f, y / 5.0f, 16, 2, 5) - 0.5f;
        return Scale(Mix(Rgb(0.92f, 0.15f, 0.1f), Rgb(0.65f, 0.05f, 0.04f), v), 1 + cloth * 0.1f);
    });
    region(192, 0, 64, 64, [&](float u, float v, int x, int y) {
        const float grain = TileFbm(x / 3.0f, y / 3.0f, 32, 2, 7) - 0.5f;
        Colour col = Mix(Rgb(0.5f, 0.3f, 0.15f), Rgb(0.3f, 0.17f, 0.08f), v);
        if (v > 0.8f) {
            col = Rgb(0.15f, 0.1f, 0.06f);  // sole
        }
        (void)u;
        return Scale(col, 1 + grain * 0.15f);
    });
    region(0, 64, 64, 64, [&](float, float v, int, int) { return Mix(Rgb(1, 1, 1), Rgb(0.85f, 0.87f, 0.9f), v); });
    region(64, 64, 64, 64, [&](float u, float v, int, int) {
        // Polished steel with a yellow warning band.
        const float shine = 0.6f + 0.4f * std::cos((u - 0.3f) * 2 * kPi * 2);
        Colour col = Mix(Rgb(0.45f, 0.48f, 0.52f), Rgb(0.95f, 0.97f, 1.0f), shine * shine);
        if (std::fabs(v - 0.35f) < 0.08f) {
            col = Mix(Rgb(1, 0.8f, 0.1f), col, 0.25f);
        }
        return col;
    });
    region(128, 64, 32, 32, [&](float, float v, int, int) { return Mix(Rgb(1, 1, 1), Rgb(0.85f, 0.88f, 0.95f), v); });
    region(160, 64, 32, 32, [&](float u, float v, int, int) {
        const float glint = std::hypot(u - 0.65f, v - 0.35f) < 0.12f ? 1.0f : 0.0f;
        return Mix(Rgb(0.03f, 0.03f, 0.08f), Rgb(1, 1, 1), glint);
    });
    region(192, 64, 64, 64, [&](float u, float v, int, int) {
        const float shine = 0.5f + 0.5f * std::cos((u - 0.25f) * 2 * kPi * 3);
        return Mix(Rgb(0.55f, 0.38f, 0.1f), Rgb(1, 0.85f, 0.4f), shine * (1 - 0.4f * v));
    });
    // Chest: the suit with a round yellow badge on the front (u = 0.5) and a zip.
    region(0, 128, 128, 128, [&](float u, float v, int x, int y) {
        const float weave = TileFbm(x / 4.0f, y / 4.0f, 32, 2, 3) - 0.5f;
        Colour col = Scale(Mix(suit, Scale(suit, 0.75f), v), 1 + weave * 0.12f);
        const float badge = std::hypot((u - 0.5f) * 2.6f, (v - 0.36f) * 1.1f);
        if (badge < 0.13f) {
            col = badge < 0.1f ? Mix(Rgb(1, 0.9f, 0.3f), Rgb(0.95f, 0.6f, 0.05f), v * 2) : Rgb(0.1f, 0.1f, 0.2f);
        }
        if (std::fabs(u - 0.5f) < 0.006f && v > 0.5f) {
            col = Rgb(0.8f, 0.8f, 0.85f);
        }
        return col;
    });
    // Face: skin with rosy cheeks and a smile on the front half (u = 0.5 is straight ahead).
    region(128, 128, 128, 128, [&](float u, float v, int, int) {
        const float t = 1 - v;  // 0 at the bottom pole, 1 at the top
        Colour col = Mix(Scale(skin, 0.82f), skin, Clamp01(t * 1.6f));
        for (float cheek : {0.41f, 0.59f}) {
            const float d = std::hypot((u - cheek) * 3.0f, (t - 0.46f) * 1.4f);
            col = Mix(col, Rgb(1, 0.5f, 0.45f), Clamp01(1 - d * 12) * 0.6f);
        }
        // The smile: an arc under the nose.
        const float mx = (u - 0.5f) * 6.0f;
        const float mouth = 0.37f + 0.35f * mx * mx * 0.25f;
        if (std::fabs(mx) < 0.75f && std::fabs(t - mouth) < 0.012f) {
            col = Rgb(0.45f, 0.12f, 0.08f);
        }
        // Eyebrows.
        for (float brow : {0.43f, 0.57f}) {
            if (std::fabs(u - brow) < 0.035f && std::fabs(t - 0.66f - 0.02f * std::cos((u - brow) * 40)) < 0.01f) {
                col = Rgb(0.35f, 0.2f, 0.1f);
            }
        }
        return col;
    });
    return c;
}

// The glow picture: a soft round light, warm white, strength in alpha.
Canvas PaintHeroLight() {
    Canvas c(128, 128, Rgb(1, 0.95f, 0.8f, 0));
    c.Shade([](float x, float y, Colour) {
        const float r = std::hypot(x - 64, y - 64) / 64;
        return Rgb(1, 0.92f, 0.75f, std::pow(Clamp01(1 - r), 2.2f));
    });
    return c;
}

}  // namespace

bool BuildHero(StepContext& context) {
    return WriteModelOutput(context, "tunnik.hmd", HeroModel(HeroPose, kHeroFrames));
}
bool BuildHeroLight(StepContext& context) {
    return WriteModelOutput(context, "light.hmd", LightModel());
}
bool BuildDancer(StepContext& context) {
    return WriteModelOutput(context, "logo\\tunnik.hmd", HeroModel(DancePose, kDanceFrames));
}
bool BuildHeroSkins(StepContext& context) {
    return WriteTexture(context, "tunnik.tga", PaintHeroSkin(), false) &&
           WriteTexture(context, "tunnik_light.tga", PaintHeroLight(), true);
}

