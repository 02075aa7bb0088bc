// SPDX-License-Identifier: GPL-3.0-or-later
// The level's props and enemies, each with its skin:
//   "keys.hmd"  a golden key floating above the floor (its entity stands on the floor);
//   "door.hmd"  a studded wooden door, 64 wide (x), 80 high, 16 deep, on its entity;
//   "spikes.hmd" a clump of thorny nettles;
//   "platform.hmd" a plank platform whose top is its entity's height;
//   "platform_collapse.hmd" the same as sixteen plank tiles, 8 frames of crumbling away;
//   "foot.hmd"  the giant's foot of the game-over scene, sole at y = 0, leg rising far up;
//   "enemy_bat.hmd" a bat flapping its wings, "enemy_urchin.hmd" a hopping spiky ball;
//   "enemy_bat2.hmd" and "enemy_urchin2.hmd" the same again, since an enemy's files are named
//   after its entity: a level holds one enemy of each name.
// Everything faces +z; the door and the platforms are axis-aligned, as their collision boxes.
#include "tools/forge/Canvas.h"
#include "tools/forge/ModelFile.h"
#include "tools/forge/StepKinds.h"

#include <iterator>

#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

UvRect Px(int x, int y, int w, int h, int size) { return PixelRect(x, y, w, h, size, size); }

// ---- key ----

ForgeModel KeyModel() {
    ForgeModel model;
    ForgeMesh& m = model.mesh;
    const UvRect gold = Px(0, 0, 64, 32, 64);
    const UvRect edge = Px(0, 32, 64, 32, 64);
    // Bow with a hole, shaft, collar and two teeth; it stands upright from y = 7 to 29.
    AddRingSector(&m, {0, 23.5f, 0}, 2.6f, 5.6f, -90, 270, -1.3f, 1.3f, 24, gold, edge, 0);
    AddBox(&m, {-1.1f, 8, -1.1f}, {1.1f, 18.2f, 1.1f}, edge, 0);
    AddBox(&m, {-2.0f, 16.6f, -1.5f}, {2.0f, 18.0f, 1.5f}, gold, 0);
    AddBox(&m, {1.1f, 8, -0.9f}, {4.6f, 10.2f, 0.9f}, gold, 0);
    AddBox(&m, {1.1f, 11.6f, -0.9f}, {3.8f, 13.4f, 0.9f}, gold, 0);
    AddEllipsoid(&m, {0, 7.6f, 0}, {1.3f, 0.8f, 1.3f}, 8, 4, edge, 0);
    return model;
}

Canvas PaintKeySkin() {
    Canvas c(64, 64, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        const float shine = 0.5f + 0.5f * std::cos(x / 64 * kPi * 4 + y / 32);
        Colour col = Mix(Rgb(0.6f, 0.38f, 0.05f), Rgb(1, 0.88f, 0.4f), shine);
        if (y < 32) {
            // Engraved scrolls on the faces.
            const float swirl = std::sin(std::hypot(x - 32, y - 16) * 0.9f);
            col = Scale(col, swirl > 0.85f ? 0.7f : 1.0f);
        }
        return col;
    });
    return c;
}

// ---- door ----

ForgeModel DoorModel() {
    ForgeModel model;
    ForgeMesh& m = model.mesh;
    const UvRect face = Px(0, 0, 128, 160, 256);
    const UvRect side = Px(128, 0, 32, 160, 256);
    const UvRect top = Px(160, 0, 96, 32, 256);
    AddBoxFaces(&m, {-32, 0, -8}, {32, 80, 8}, top, side, top, 0);
    // The front and back faces get the whole door picture: replace the box's front and back
    // texture by mapping the face rectangle (the first two quads of the box).
    for (int q = 0; q < 2; ++q) {
        for (int k = 0; k < 4; ++k) {
            const size_t i = static_cast<size_t>(q * 4 + k);
            const float u = (k == 1 || k == 2) ? 1.0f : 0.0f;
            const float v = (k >= 2) ? 1.0f : 0.0f;
            m.uvs[2 * i] = face.U(u);
            m.uvs[2 * i + 1] = face.V(v);
        }
    }
    // Iron studs on the front.
    const UvRect iron = Px(160, 32, 32, 32, 256);
    for (float x : {-24.0f, 24.0f}) {
        for (float y : {14.0f, 40.0f, 66.0f}) {
            AddEllipsoid(&m, {x, y, 8}, {2.2f, 2.2f, 1.4f}, 8, 5, iron, 0);
        }
    }
    return model;
}

Canvas PaintDoorSkin() {
    Canvas c(256, 256, Rgb(0.3f, 0.2f, 0.1f));
    // Face: vertical planks, two iron straps, a keyhole plate.
    c.Shade([](float x, float y, Colour old) {
        if (x >= 128 || y >= 160) {
            return old;
        }
        const int plank = static_cast<int>(x / 21.3f);
        const float grain = TileFbm(x / 40.0f + plank * 3.1f, y / 4.0f, 8, 4, 2 + plank);
        Colour wood = Mix(Rgb(0.32f, 0.18f, 0.08f), Rgb(0.62f, 0.4f, 0.2f), grain);
        const float seam = std::fmod(x, 21.3f);
        if (seam < 1.2f) {
            wood = Scale(wood, 0.4f);
        }
        if (x < 3 || x > 125 || y < 3 || y > 157) {
            wood = Scale(wood, 0.6f);
        }
        for (float band : {28.0f, 132.0f}) {
            if (std::fabs(y - band) < 7) {
                const float lit = Clamp01(1 - (y - band + 7) / 14);
                wood = Mix(Rgb(0.15f, 0.15f, 0.17f), Rgb(0.5f, 0.5f, 0.55f), lit);
            }
        }
        const float plate = BoxDistance(x, y, 64, 82, 10, 16, 4);
        if (plate < 0) {
            wood = Mix(Rgb(0.55f, 0.4f, 0.12f), Rgb(0.9f, 0.75f, 0.35f), Clamp01(-plate / 4));
            const float hole = std::fmin(CircleDistance(x, y, 64, 77, 3.2f), BoxDistance(x, y, 64, 85, 1.4f, 5, 0));
            if (hole < 0) {
                wood = Rgb(0.02f, 0.02f, 0.02f);
            }
        }
        return wood;
    });
    // Sides and top: end grain; the iron rectangle.
    c.Shade([](float x, float y, Colour old) {
        if ((x >= 128 && y < 160 && x < 160) || (x >= 160 && y < 32)) {
            const float grain = TileFbm(x / 6.0f, y / 6.0f, 16, 3, 9);
            return Mix(Rgb(0.3f, 0.17f, 0.07f), Rgb(0.5f, 0.32f, 0.16f), grain);
        }
        if (x >= 160 && x < 192 && y >= 32 && y < 64) {
            const float lit = Clamp01(1 - std::hypot(x - 172, y - 42) / 24);
            return Mix(Rgb(0.12f, 0.12f, 0.14f), Rgb(0.75f, 0.75f, 0.8f), lit);
        }
        return old;
    });
    return c;
}

// ---- spikes ----

ForgeModel SpikesModel() {
    ForgeModel model;
    ForgeMesh& m = model.mesh;
    const UvRect leaf = Px(0, 0, 64, 64, 128);
    const UvRect thorn = Px(64, 0, 64, 64, 128);
    const UvRect soil = Px(0, 64, 128, 64, 128);
    AddEllipsoid(&m, {0, 0, 0}, {17, 4, 17}, 16, 8, soil, 0);
    ForgeRandom random(5);
    for (int i = 0; i < 11; ++i) {
        const float a = i * 2.4f;
        const float r = i == 0 ? 0 : 4 + 9 * std::sqrt(i / 10.0f);
        const float h = random.Range(14, 22) * (1 - r / 30);
        const V3 base{std::cos(a) * r, 1.5f, std::sin(a) * r};
        ForgeMesh spike;
        AddLathe(&spike, {0, 0, 0}, h, 4, 6,
                 [](float t) { return 2.4f * (1 - t) * (1 - t) + 0.05f; }, thorn, 0);
        spike.TransformAll(Translation(base) *
                           Rotation(random.Range(-18, 18), random.Range(0, 360), random.Range(-18, 18)));
        m.Append(spike);
        // A nettle leaf at the foot of every second spike.
        if (i % 2 == 0) {
            ForgeMesh blade;
            AddEllipsoid(&blade, {0, 0, 4}, {2.4f, 0.5f, 4.5f}, 8, 4, leaf, 0);
            blade.TransformAll(Translation(base + V3{0, 1, 0}) * Rotation(-20, a * 57.3f + 90, 0));
            m.Append(blade);
        }
    }
    return model;
}

Canvas PaintNettleSkin() {
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        if (y < 64 && x < 64) {  // leaf: serrated green with veins
            const float vein = std::fabs(std::sin((x + y) * 0.35f));
            return Mix(Rgb(0.12f, 0.38f, 0.08f), Rgb(0.3f, 0.62f, 0.15f), vein * 0.6f + 0.2f * (y / 64));
        }
        if (y < 64) {  // thorn: dark red base to a pale sharp tip (tip at the top)
            const float t = 1 - y / 64;
            Colour col = Mix(Rgb(0.35f, 0.1f, 0.08f), Rgb(0.95f, 0.88f, 0.7f), t * t);
            const float streak = TileFbm(x / 4.0f, y / 16.0f, 16, 2, 4);
            return Scale(col, 0.8f + 0.4f * streak);
        }
        const float dirt = TileFbm(x / 10.0f, y / 10.0f, 13, 4, 8);
        return Mix(Rgb(0.2f, 0.13f, 0.07f), Rgb(0.42f, 0.3f, 0.16f), dirt);
    });
    return c;
}

// ---- platforms ----

constexpr float kPlatformHalf = 32;
constexpr float kPlatformDepth = 10;

ForgeModel PlatformModel() {
    ForgeModel model;
    ForgeMesh& m = model.mesh;
    // The skin tiles (the one-way ledges of the levels use it too), so the top shows it once
    // per 64 units and the sides take a strip of it.
    const UvRect top{0, 0, 1, 1};
    const UvRect side{0, 0, 1, 10.0f / 64};
    AddBoxFaces(&m, {-kPlatformHalf, -kPlatformDepth, -kPlatformHalf},
                {kPlatformHalf, 0, kPlatformHalf}, top, side, top, 0);
    // Two cross beams underneath.
    for (float z : {-20.0f, 20.0f}) {
        AddBox(&m, {-kPlatformHalf + 2, -kPlatformDepth - 4, z - 3}, {kPlatformHalf - 2, -kPlatformDepth, z + 3}, side, 0);
    }
    return model;
}

// Sixteen plank tiles; frame f lets each block sag, tilt and drop by its own amount.
ForgeModel CollapseModel() {
    ForgeModel model;
    ForgeMesh& m = model.mesh;
    const UvRect top{0, 0, 0.25f, 0.25f};
    const UvRect side{0, 0, 0.25f, 0.04f};
    constexpr int kSide = 4;
    const float cell = 2 * kPlatformHalf / kSide;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            const float x0 = -kPlatformHalf + i * cell;
            const float z0 = -kPlatformHalf + j * cell;
            UvRect t = top;
            t.u0 += 0.25f * i;
            t.u1 += 0.25f * i;
            t.v0 += 0.25f * j;
            t.v1 += 0.25f * j;
            AddBoxFaces(&m, {x0 + 0.4f, -kPlatformDepth, z0 + 0.4f}, {x0 + cell - 0.4f, 0, z0 + cell - 0.4f},
                        t, side, t, j * kSide + i);
        }
    }
    ForgeRandom random(12);
    float delay[kSide * kSide];
    V3 spin[kSide * kSide];
    for (int b = 0; b < kSide * kSide; ++b) {
        delay[b] = random.Range(0, 3.5f);
        spin[b] = {random.Range(-40, 40), random.Range(-30, 30), random.Range(-40, 40)};
    }
    for (int f = 0; f < 8; ++f) {
        ForgeMesh frame = m;
        for (int b = 0; b < kSide * kSide; ++b) {
            const float t = std::fmax(0.0f, f - delay[b]) / 4.5f;  // 0 until the block lets go
            const float i = static_cast<float>(b % kSide);
            const float j = static_cast<float>(b / kSide);
            const V3 centre{-kPlatformHalf + (i + 0.5f) * cell, -kPlatformDepth / 2,
                            -kPlatformHalf + (j + 0.5f) * cell};
            const float shake = f > 0 ? 0.4f * std::sin(f * 2.3f + b) : 0.0f;
            const V3 drop{centre.x * 0.15f * t, -(2 + 16 * t * t) * (t > 0 ? 1 : 0) + shake, centre.z * 0.15f * t};
            frame.TransformGroup(b, Translation(centre + drop) * Rotation(spin[b].x * t, spin[b].y * t, spin[b].z * t) *
                                        Scaling({1 - 0.3f * t, 1 - 0.3f * t, 1 - 0.3f * t}) *
                                        Translation(V3{} - centre));
        }
        model.frames.push_back(frame.positions);
    }
    return model;
}

Canvas PaintPlatformSkin() {
    // Tiling planks: five boards across, bolted; warm weathered wood.
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        const int board = static_cast<int>(y / 25.6f);
        const float grain = TileFbm(x / 16.0f, y / 3.0f + board * 7, 8, 4, 31 + board);
        Colour col = Mix(Rgb(0.42f, 0.27f, 0.13f), Rgb(0.74f, 0.55f, 0.32f), grain);
        const float seam = std::fmod(y, 25.6f);
        if (seam < 1.5f || seam > 24.6f) {
            col = Scale(col, 0.45f);
        }
        for (float bx : {10.0f, 118.0f}) {
            const float d = std::hypot(x - bx, seam - 12.8f);
            if (d < 2.6f) {
                col = Mix(Rgb(0.2f, 0.2f, 0.22f), Rgb(0.7f, 0.7f, 0.75f), Clamp01(1 - d / 2.6f));
            }
        }
        return col;
    });
    return c;
}

// ---- foot ----

ForgeModel FootModel() {
    ForgeModel model;
    ForgeMesh& m = model.mesh;
    const UvRect skin = Px(0, 0, 128, 128, 256);
    const UvRect sole = Px(128, 0, 128, 128, 256);
    const UvRect nail = Px(0, 128, 64, 64, 256);
    const UvRect leg = Px(128, 128, 128, 128, 256);
    // Sole and instep, heel at -z, toes towards +z.
    AddEllipsoid(&m, {0, 14, 0}, {28, 15, 48}, 20, 12, skin, 0);
    AddEllipsoid(&m, {0, 6, -4}, {27, 6.5f, 46}, 20, 8, sole, 0);
    AddEllipsoid(&m, {0, 22, -24}, {25, 24, 26}, 16, 10, skin, 0);
    // Toes, big toe on the left (+x) for a right foot seen from the front.
    const float toeX[5] = {17, 6, -4, -13, -21};
    const float toeR[5] = {9, 7, 6.5f, 6, 5.2f};
    const float toeZ[5] = {50, 52, 50, 46, 41};
    for (int t = 0; t < 5; ++t) {
        AddEllipsoid(&m, {toeX[t], toeR[t], toeZ[t]}, {toeR[t], toeR[t], toeR[t] * 1.3f}, 12, 8, skin, 0);
        AddEllipsoid(&m, {toeX[t], toeR[t] * 1.35f, toeZ[t] + toeR[t] * 0.9f},
                     {toeR[t] * 0.6f, toeR[t] * 0.25f, toeR[t] * 0.5f}, 8, 4, nail, 0);
    }
    // The leg: an ankle and a shin rising 420 units, out of sight of the end camera.
    AddLathe(&m, {0, 30, -22}, 420, 8, 16,
             [](float t) { return 21 - 6 * std::sin(std::fmin(1.0f, t * 6) * kPi * 0.5f) + 4 * t; }, leg, 0);
    return model;
}

Canvas PaintFootSkin() {
    Canvas c(256, 256, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        const float n = TileFbm(x / 12.0f, y / 12.0f, 21, 4, 41);
        if (y < 128 && x < 128) {  // skin: ruddy with wrinkles
            const float wrinkle = std::pow(std::fabs(std::sin(y * 0.6f + n * 4)), 30.0f);
            return Scale(Mix(Rgb(0.78f, 0.5f, 0.38f), Rgb(0.95f, 0.7f, 0.55f), n), 1 - 0.2f * wrinkle);
        }
        if (y < 128) {  // sole: darker, dirty
            return Mix(Rgb(0.45f, 0.3f, 0.22f), Rgb(0.7f, 0.5f, 0.38f), n);
        }
        if (x < 128) {  // toenail
            return Mix(Rgb(0.85f, 0.78f, 0.6f), Rgb(1, 0.95f, 0.85f), n);
        }
        // Leg: skin with dark hairs.
        const float hair = TileFbm(x / 2.0f, y / 9.0f, 64, 2, 43);
        Colour col = Mix(Rgb(0.75f, 0.48f, 0.36f), Rgb(0.92f, 0.66f, 0.52f), n);
        return hair > 0.72f ? Scale(col, 0.5f) : col;
    });
    return c;
}

// ---- enemies ----

// A bat: furry body, pointed ears, glowing eyes and two webbed wings beating over 8 frames.
ForgeModel BatModel() {
    ForgeModel model;
    ForgeMesh& m = model.mesh;
    const UvRect fur = Px(0, 0, 64, 64, 128);
    const UvRect wing = Px(64, 0, 64, 64, 128);
    const UvRect eye = Px(0, 64, 32, 32, 128);
    const UvRect tooth = Px(32, 64, 32, 32, 128);
    enum { kBody, kWingL, kWingR };
    AddEllipsoid(&m, {0, 20, 0}, {5.5f, 6.5f, 5}, 12, 10, fur, kBody);
    AddEllipsoid(&m, {0, 27, 0.5f}, {4.6f, 4.2f, 4.2f}, 12, 8, fur, kBody);
    for (float s : {1.0f, -1.0f}) {
        ForgeMesh ear;
        AddLathe(&ear, {0, 0, 0}, 4.5f, 3, 6, [](float t) { return 1.6f * (1 - t) + 0.05f; }, fur, kBody);
        ear.TransformAll(Translation({2.6f * s, 29.5f, 0}) * Rotation(0, 0, -20 * s));
        m.Append(ear);
        AddEllipsoid(&m, {1.7f * s, 27.6f, 4.0f}, {1.1f, 1.0f, 0.6f}, 8, 5, eye, kBody);
        ForgeMesh fang;
        AddLathe(&fang, {0, 0, 0}, 1.5f, 2, 5, [](float t) { return 0.45f * (1 - t) + 0.02f; }, tooth, kBody);
        fang.TransformAll(Translation({0.9f * s, 24.9f, 4.0f}) * Rotation(180, 0, 0));
        m.Append(fang);
    }
    // Wings: a membrane of three fingers, as a flat fan of quads (seen from both sides: two
    // layers with opposite windings).
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        const int group = side == 0 ? kWingL : kWingR;
        const V3 root{4.5f * s, 22, 0};
        const V3 tips[4] = {{6 * s, 27, 0}, {20 * s, 30, 0}, {24 * s, 20, 0}, {14 * s, 13, 0}};
        for (int layer = 0; layer < 2; ++layer) {
            for (int k = 0; k < 3; ++k) {
                const V3 a = root;
                const V3 b = root + tips[k];
                const V3 c = root + tips[k + 1];
                const bool front = (layer == 0) == (s > 0);
                const uint32_t ia = m.AddVertex(a, wing.U(0), wing.V(0.5f), group);
                const uint32_t ib = m.AddVertex(b, wing.U(1), wing.V(k / 3.0f + 0.33f), group);
                const uint32_t ic = m.AddVertex(c, wing.U(1), wing.V(k / 3.0f), group);
                const uint32_t id = m.AddVertex(Lerp3(b, c, 0.5f) + V3{-2 * s, -1.5f, 0}, wing.U(0.8f), wing.V(k / 3.0f + 0.16f), group);
                if (front) {
                    m.AddTriangle(ia, ic, id);
                    m.AddTriangle(ia, id, ib);
                } else {
                    m.AddTriangle(ia, id, ic);
                    m.AddTriangle(ia, ib, id);
                }
            }
        }
    }
    for (int f = 0; f < 8; ++f) {
        const float beat = std::sin(2 * kPi * f / 8);
        ForgeMesh frame = m;
        const float bob = 1.5f * std::cos(2 * kPi * f / 8);
        frame.TransformGroup(kWingL, Translation({4.5f, 22, 0}) * Rotation(0, 0, 50 * beat) * Translation({-4.5f, -22, 0}));
        frame.TransformGroup(kWingR, Translation({-4.5f, 22, 0}) * Rotation(0, 0, -50 * beat) * Translation({4.5f, -22, 0}));
        frame.TransformAll(Translation({0, bob, 0}));
        model.frames.push_back(frame.positions);
    }
    return model;
}

Canvas PaintBatSkin() {
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        if (y < 64 && x < 64) {
            const float fur = TileFbm(x / 2.0f, y / 5.0f, 32, 3, 51);
            return Mix(Rgb(0.12f, 0.08f, 0.14f), Rgb(0.38f, 0.26f, 0.4f), fur);
        }
        if (y < 64) {  // wing membrane with darker finger bones
            const float bone = std::fabs(std::fmod(y, 21.3f) - 10.6f) < 1.2f ? 0.5f : 1.0f;
            return Scale(Mix(Rgb(0.35f, 0.2f, 0.3f), Rgb(0.55f, 0.3f, 0.4f), (x - 64) / 64), bone);
        }
        if (x < 32) {
            return Rgb(1, 0.85f, 0.1f);  // eyes
        }
        return Rgb(0.95f, 0.95f, 0.9f);
    });
    return c;
}

// A sea urchin of a thing: a purple ball bristling with spines that throb in a wave while the
// ball squashes and stretches as it hops along.
ForgeModel UrchinModel() {
    ForgeModel model;
    ForgeMesh& m = model.mesh;
    const UvRect body = Px(0, 0, 64, 64, 128);
    const UvRect spine = Px(64, 0, 64, 64, 128);
    const UvRect eye = Px(0, 64, 32, 32, 128);
    const UvRect pupil = Px(32, 64, 32, 32, 128);
    constexpr int kBall = 0;
    constexpr int kFirstSpine = 1;
    const V3 centre{0, 13, 0};
    AddEllipsoid(&m, centre, {10, 10, 10}, 16, 12, body, kBall);
    // Spines on a golden-angle spiral over the sphere, each its own part.
    std::vector<V3> spineDirs;
    for (int i = 0; i < 34; ++i) {
        const float t = (i + 0.5f) / 34;
        const float polar = std::acos(1 - 2 * t);
        const float az = i * 2.39996f;
        const V3 dir{std::sin(polar) * std::cos(az), std::cos(polar), std::sin(polar) * std::sin(az)};
        if (dir.z > 0.55f && std::fabs(dir.y) < 0.6f) {
            continue;  // leave the face clear
        }
        ForgeMesh s;
        AddLathe(&s, {0, 0, 0}, 7, 2, 5, [](float k) { return 1.5f * (1 - k) + 0.03f; }, spine, 0);
        // Turn +y onto dir.
        const V3 axis = Cross({0, 1, 0}, dir);
        const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dir.y))) * 57.2958f;
        const Transform turn = Length(axis) > 1e-4f ? RotationAxis(axis, angle)
                                                    : (dir.y < 0 ? Rotation(180, 0, 0) : Transform{});
        s.TransformAll(Translation(centre + dir * 8.5f) * turn);
        m.Append(s, kFirstSpine + static_cast<int>(spineDirs.size()));
        spineDirs.push_back(dir);
    }
    for (float sx : {1.0f, -1.0f}) {
        AddEllipsoid(&m, {3.4f * sx, 15.5f, 8.6f}, {2.4f, 3.0f, 1.6f}, 10, 6, eye, kBall);
        AddEllipsoid(&m, {3.0f * sx, 15.0f, 9.9f}, {1.0f, 1.4f, 0.6f}, 8, 5, pupil, kBall);
    }
    AddEllipsoid(&m, {0, 9.5f, 9.0f}, {4, 1.2f, 1.2f}, 10, 4, pupil, kBall);
    for (int f = 0; f < 8; ++f) {
        const float phase = 2 * kPi * f / 8;
        ForgeMesh frame = m;
        for (size_t i = 0; i < spineDirs.size(); ++i) {
            // Each spine grows and shrinks along its own direction, the wave running round.
            const V3 base = centre + spineDirs[i] * 8.5f;
            const float k = 1 + 0.28f * std::sin(phase + spineDirs[i].y * 3 + spineDirs[i].x * 2);
            const V3 d = spineDirs[i];
            Transform stretch;
            for (int r = 0; r < 3; ++r) {
                const float dr = r == 0 ? d.x : (r == 1 ? d.y : d.z);
                for (int c = 0; c < 3; ++c) {
                    const float dc = c == 0 ? d.x : (c == 1 ? d.y : d.z);
                    stretch.m[r][c] = (r == c ? 1.0f : 0.0f) + (k - 1) * dr * dc;
                }
            }
            frame.TransformGroup(kFirstSpine + static_cast<int>(i),
                                 Translation(base) * stretch * Translation(V3{} - base));
        }
        // Squash when low, stretch when high; the whole urchin hops.
        const float hop = std::fabs(std::sin(phase));
        const float squash = 1 + 0.08f * (hop - 0.5f) * 2;
        const Transform shape = Translation({0, 4 * hop, 0}) * Translation({0, 3, 0}) *
                                Scaling({1 / std::sqrt(squash), squash, 1 / std::sqrt(squash)}) *
                                Translation({0, -3, 0});
        frame.TransformAll(shape);
        model.frames.push_back(frame.positions);
    }
    return model;
}

Canvas PaintUrchinSkin() {
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        if (y < 64 && x < 64) {
            const float spots = TileFbm(x / 6.0f, y / 6.0f, 10, 3, 61);
            return Mix(Rgb(0.35f, 0.1f, 0.45f), Rgb(0.7f, 0.3f, 0.75f), spots);
        }
        if (y < 64) {
            const float t = 1 - y / 64;
            return Mix(Rgb(0.3f, 0.05f, 0.35f), Rgb(1, 0.85f, 0.4f), t * t);
        }
        if (x < 32) {
            return Rgb(1, 1, 0.92f);
        }
        return Rgb(0.08f, 0.02f, 0.05f);
    });
    return c;
}

// ---- registration ----

struct PropRecipe {
    const char* stepName;
    const char* model;
    const char* skin;
    ForgeModel (*build)();
    Canvas (*paint)();
    bool skinAlpha;
};

constexpr PropRecipe kProps[] = {
    {"prop-key", "keys.hmd", "key_duvir.tga", KeyModel, PaintKeySkin, false},
    {"prop-door", "door.hmd", "door.tga", DoorModel, PaintDoorSkin, false},
    {"prop-spikes", "spikes.hmd", "nettle.tga", SpikesModel, PaintNettleSkin, false},
    {"prop-platform", "platform.hmd", "textures\\01\\platform.tga", PlatformModel, PaintPlatformSkin, false},
    {"prop-collapse", "platform_collapse.hmd", nullptr, CollapseModel, nullptr, false},
    {"prop-foot", "foot.hmd", "foot.tga", FootModel, PaintFootSkin, false},
    {"enemy-bat", "enemy_bat.hmd", "enemy_bat.tga", BatModel, PaintBatSkin, false},
    {"enemy-urchin", "enemy_urchin.hmd", "enemy_urchin.tga", UrchinModel, PaintUrchinSkin, false},
    {"enemy-bat2", "enemy_bat2.hmd", "enemy_bat2.tga", BatModel, PaintBatSkin, false},
    {"enemy-urchin2", "enemy_urchin2.hmd", "enemy_urchin2.tga", UrchinModel, PaintUrchinSkin, false},
};
}  // namespace

// One step per prop: its model and, when it has one, its skin.
std::vector<ForgeStep> PropSteps(const std::string&) {
    std::vector<ForgeStep> steps;
    for (size_t i = 0; i < std::size(kProps); ++i) {
        ForgeStep step{.name = kProps[i].stepName, .outputs = {kProps[i].model}, .item = static_cast<int>(i)};
        if (kProps[i].skin != nullptr) {
            step.outputs.push_back(kProps[i].skin);
        }
        steps.push_back(step);
    }
    return steps;
}

bool BuildProp(StepContext& context) {
    const PropRecipe* entry = StepRecipe(context, kProps);
    if (entry == nullptr || !WriteModelOutput(context, entry->model, entry->build())) {
        return false;
    }
    return entry->skin == nullptr || WriteTexture(context, entry->skin, entry->paint(), entry->skinAlpha);
}
