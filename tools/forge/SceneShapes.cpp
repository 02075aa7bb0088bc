// SPDX-License-Identifier: GPL-3.0-or-later
// Scene shapes. Texture coordinates are in texture repeats: "tile" gives the world size of one
// repeat of the object's texture where a shape tiles it.
//
//   box         min, max, tile                 an axis-aligned block (floors, walls, ledges)
//   backdrop    x [x0, x1], y [y0, y1], z, repeat, yaw  an upright picture facing +z, turned by yaw
//   terrain     x, z ranges, cells, base, tile, noise, hills [{x, z, radius, height}],
//               banks [{from, to, height, width}], seed
//   trunk       base, height, radius, lean      a tree trunk with two boughs
//   foliage     centre, radius, clumps, seed, squash, spread  a crown of leafy clumps (bushes too)
//   plant       base, height, leaves, seed      a fern of bent leaf blades, both sides
//   rocks       centre, radius, count, seed     a few rounded stones
//   campfire    base, radius                    a ring of stones round crossed logs
//   flames      base, height, width, count      upright pictures crossed round one axis
//   pedestal    base, radius, height            a round stone plinth
#include "tools/forge/SceneShapes.h"

#include "tools/forge/Canvas.h"

#include <cmath>

namespace {

using nlohmann::json;

constexpr float kPi = 3.14159265f;

bool GetV3(const json& p, const char* key, V3* out, std::string* error) {
    if (!p.contains(key) || !p[key].is_array() || p[key].size() != 3) {
        *error = std::string("needs \"") + key + "\" as [x, y, z]";
        return false;
    }
    *out = {p[key][0].get<float>(), p[key][1].get<float>(), p[key][2].get<float>()};
    return true;
}

bool GetRange(const json& p, const char* key, float* lo, float* hi, std::string* error) {
    if (!p.contains(key) || !p[key].is_array() || p[key].size() != 2) {
        *error = std::string("needs \"") + key + "\" as [from, to]";
        return false;
    }
    *lo = p[key][0].get<float>();
    *hi = p[key][1].get<float>();
    return true;
}

float Num(const json& p, const char* key, float fallback) {
    return p.contains(key) && p[key].is_number() ? p[key].get<float>() : fallback;
}

// A box whose faces tile the texture by world size.
void TiledBox(ForgeMesh* m, V3 lo, V3 hi, float tile) {
    const float sx = (hi.x - lo.x) / tile;
    const float sy = (hi.y - lo.y) / tile;
    const float sz = (hi.z - lo.z) / tile;
    const float ox = lo.x / tile;
    const float oz = lo.z / tile;
    const float oy = lo.y / tile;
    const V3 p000{lo.x, lo.y, lo.z}, p100{hi.x, lo.y, lo.z}, p010{lo.x, hi.y, lo.z},
        p110{hi.x, hi.y, lo.z};
    const V3 p001{lo.x, lo.y, hi.z}, p101{hi.x, lo.y, hi.z}, p011{lo.x, hi.y, hi.z},
        p111{hi.x, hi.y, hi.z};
    AddQuadFace(m, p001, p101, p111, p011, {ox, oy, ox + sx, oy + sy}, 0);
    AddQuadFace(m, p100, p000, p010, p110, {ox, oy, ox + sx, oy + sy}, 0);
    AddQuadFace(m, p101, p100, p110, p111, {oz, oy, oz + sz, oy + sy}, 0);
    AddQuadFace(m, p000, p001, p011, p010, {oz, oy, oz + sz, oy + sy}, 0);
    AddQuadFace(m, p011, p111, p110, p010, {ox, -oz - sz, ox + sx, -oz}, 0);
    AddQuadFace(m, p000, p100, p101, p001, {ox, oz, ox + sx, oz + sz}, 0);
}

bool BuildBox(const json& p, ForgeMesh* m, std::string* error) {
    V3 lo, hi;
    if (!GetV3(p, "min", &lo, error) || !GetV3(p, "max", &hi, error)) {
        return false;
    }
    TiledBox(m, lo, hi, Num(p, "tile", 64));
    return true;
}

bool BuildBackdrop(const json& p, ForgeMesh* m, std::string* error) {
    float x0, x1, y0, y1;
    if (!GetRange(p, "x", &x0, &x1, error) || !GetRange(p, "y", &y0, &y1, error)) {
        return false;
    }
    const float z = Num(p, "z", -1000);
    const float repeat = Num(p, "repeat", 1);
    // Split into columns so that lightmaps and the clouds' wind have vertices to work with.
    const int columns = static_cast<int>(Num(p, "columns", 8));
    for (int c = 0; c < columns; ++c) {
        const float a = x0 + (x1 - x0) * c / columns;
        const float b = x0 + (x1 - x0) * (c + 1) / columns;
        // The top and bottom rows are kept off the edge, so filtering never wraps the
        // picture's bottom onto its top (a cut-out's clear sky would show a seam).
        const UvRect uv{repeat * c / columns, 0.005f, repeat * (c + 1) / columns, 0.995f};
        AddQuadFace(m, {a, y0, z}, {b, y0, z}, {b, y1, z}, {a, y1, z}, uv, 0);
    }
    // Turned about the vertical axis through the origin, to face another way.
    m->TransformAll(Rotation(0, Num(p, "yaw", 0), 0));
    return true;
}

bool BuildTerrain(const json& p, ForgeMesh* m, std::string* error) {
    float x0, x1, z0, z1;
    if (!GetRange(p, "x", &x0, &x1, error) || !GetRange(p, "z", &z0, &z1, error)) {
        return false;
    }
    const int nx = static_cast<int>(Num(p, "cellsX", 16));
    const int nz = static_cast<int>(Num(p, "cellsZ", 16));
    const float base = Num(p, "base", 0);
    const float noise = Num(p, "noise", 0);
    const float tile = Num(p, "tile", 128);
    const uint32_t seed = static_cast<uint32_t>(Num(p, "seed", 1));
    const json hills = p.contains("hills") ? p["hills"] : json::array();
    const json banks = p.contains("banks") ? p["banks"] : json::array();
    auto height = [&](float x, float z) {
        float h = base + (TileFbm(x / 180.0f + 50, z / 180.0f + 50, 1024, 3, seed) - 0.5f) * 2 * noise;
        // A bank rises to the right of the line from `from` to `to` (seen along the line),
        // over `width` from its foot, and stays at its height beyond.
        for (const json& bank : banks) {
            const float ax = bank["from"][0].get<float>();
            const float az = bank["from"][1].get<float>();
            const float dx = bank["to"][0].get<float>() - ax;
            const float dz = bank["to"][1].get<float>() - az;
            const float length = std::hypot(dx, dz);
            if (length <= 0) {
                continue;
            }
            const float across = ((x - ax) * -dz + (z - az) * dx) / length;
            h += bank.value("height", 0.0f) * SmoothStep(0, bank.value("width", 100.0f), across);
        }
        for (const json& hill : hills) {
            const float d = std::hypot(x - hill.value("x", 0.0f), z - hill.value("z", 0.0f));
            const float r = hill.value("radius", 100.0f);
            if (d < r) {
                const float k = std::cos(d / r * kPi) * 0.5f + 0.5f;
                h += hill.value("height", 0.0f) * k;
            }
        }
        return h;
    };
    AddHeightField(m, x0, x1, z0, z1, nx, nz, height, 1.0f / tile, 0);
    return true;
}

bool BuildTrunk(const json& p, ForgeMesh* m, std::string* error) {
    V3 base;
    if (!GetV3(p, "base", &base, error)) {
        return false;
    }
    const float height = Num(p, "height", 120);
    const float radius = Num(p, "radius", 8);
    const float lean = Num(p, "lean", 6);
    // Trunk: flared roots, a gentle S-curve; texture wraps twice round, repeats along it.
    ForgeMesh trunk;
    AddLathe(&trunk, {0, 0, 0}, height, 10, 12,
             [radius](float t) {
                 return radius * (0.75f + 0.25f * (1 - t)) + radius * 0.9f * std::pow(1 - t, 8.0f);
             },
             {0, 0, 2, height / (radius * 6)}, 0);
    for (V3& v : trunk.positions) {
        const float t = v.y / height;
        v.x += lean * std::sin(t * kPi * 0.9f);
        v.z += lean * 0.4f * std::sin(t * kPi * 1.7f);
    }
    m->Append(trunk);
    for (int b = 0; b < 2; ++b) {
        ForgeMesh bough;
        const float len = height * 0.45f;
        AddLathe(&bough, {0, 0, 0}, len, 4, 8, [radius](float t) { return radius * 0.45f * (1 - 0.7f * t); },
                 {0, 0, 1, len / (radius * 4)}, 0);
        bough.TransformAll(Translation({lean * 0.8f, height * (0.62f + 0.12f * b), 0}) *
                           Rotation(b == 0 ? 0.0f : 15.0f, b == 0 ? 30.0f : 200.0f, b == 0 ? -55.0f : 50.0f));
        m->Append(bough);
    }
    m->TransformAll(Translation(base));
    return true;
}

// Lumpy clumps: ellipsoids whose surface is pushed in and out by noise.
void AddClump(ForgeMesh* m, V3 centre, V3 radii, uint32_t seed, float uvScale) {
    ForgeMesh clump;
    AddEllipsoid(&clump, {0, 0, 0}, radii, 14, 10, {0, 0, uvScale, uvScale * 0.7f}, 0);
    for (V3& v : clump.positions) {
        const V3 n = Normalised(v);
        const float bump = TileFbm(n.x * 2 + 3, n.y * 2 + n.z * 2 + 3, 64, 3, seed) - 0.5f;
        v = v + n * (bump * 0.5f * std::fmin(radii.x, radii.y));
    }
    clump.TransformAll(Translation(centre));
    m->Append(clump);
}

bool BuildFoliage(const json& p, ForgeMesh* m, std::string* error) {
    V3 centre;
    if (!GetV3(p, "centre", &centre, error)) {
        return false;
    }
    const float radius = Num(p, "radius", 60);
    const int clumps = static_cast<int>(Num(p, "clumps", 7));
    const float squash = Num(p, "squash", 0.75f);
    const float spread = Num(p, "spread", 1.0f);
    ForgeRandom random(static_cast<uint32_t>(Num(p, "seed", 3)));
    AddClump(m, centre, {radius * 0.65f, radius * 0.55f * squash, radius * 0.65f}, random.Next() % 97, 3);
    for (int i = 0; i < clumps; ++i) {
        const float a = random.Range(0, 2 * kPi);
        const float r = random.Range(0.35f, 0.7f) * radius * spread;
        const float up = random.Range(-0.3f, 0.45f) * radius * squash;
        const float s = random.Range(0.35f, 0.55f) * radius;
        AddClump(m, centre + V3{std::cos(a) * r, up, std::sin(a) * r}, {s, s * squash * 0.9f, s},
                 random.Next() % 97, 2);
    }
    return true;
}

bool BuildPlant(const json& p, ForgeMesh* m, std::string* error) {
    V3 base;
    if (!GetV3(p, "base", &base, error)) {
        return false;
    }
    const float height = Num(p, "height", 40);
    const int leaves = static_cast<int>(Num(p, "leaves", 7));
    ForgeRandom random(static_cast<uint32_t>(Num(p, "seed", 5)));
    for (int i = 0; i < leaves; ++i) {
        // A blade: a strip of quads rising and arching outwards, texture along its length.
        const float a = 2 * kPi * i / leaves + random.Range(-0.3f, 0.3f);
        const float len = height * random.Range(0.75f, 1.15f);
        const float width = len * 0.16f;
        const V3 out{std::cos(a), 0, std::sin(a)};
        const V3 side{-out.z, 0, out.x};
        constexpr int kSteps = 5;
        const uint32_t first = static_cast<uint32_t>(m->positions.size());
        for (int s = 0; s <= kSteps; ++s) {
            const float t = static_cast<float>(s) / kSteps;
            const float bend = random.Range(0.5f, 0.5f) + 0.35f;
            const V3 spine = out * (len * bend * t * t) + V3{0, len * std::sin(t * kPi * 0.45f), 0};
            const float w = width * std::sin(std::fmin(1.0f, t * 1.2f + 0.15f) * kPi);
            m->AddVertex(base + spine - side * w, 0, t, 0);
            m->AddVertex(base + spine + side * w, 1, t, 0);
        }
        // Both faces, each with its own vertices, so each side gets its own lightmap and the
        // side turned to the light is lit whichever way the blade faces.
        const uint32_t back = static_cast<uint32_t>(m->positions.size());
        for (uint32_t k = first; k < back; ++k) {
            m->AddVertex(m->positions[k], m->uvs[2 * k], m->uvs[2 * k + 1], 0);
        }
        for (int s = 0; s < kSteps; ++s) {
            const uint32_t k = first + static_cast<uint32_t>(2 * s);
            const uint32_t b = back + static_cast<uint32_t>(2 * s);
            m->AddQuad(k, k + 1, k + 3, k + 2);
            m->AddQuad(b, b + 2, b + 3, b + 1);
        }
    }
    return true;
}

bool BuildRocks(const json& p, ForgeMesh* m, std::string* error) {
    V3 centre;
    if (!GetV3(p, "centre", &centre, error)) {
        return false;
    }
    const float radius = Num(p, "radius", 30);
    const int count = static_cast<int>(Num(p, "count", 4));
    ForgeRandom random(static_cast<uint32_t>(Num(p, "seed", 9)));
    for (int i = 0; i < count; ++i) {
        const float a = random.Range(0, 2 * kPi);
        const float r = i == 0 ? 0 : random.Range(0.4f, 1.0f) * radius;
        const float s = random.Range(0.35f, 0.6f) * radius * (i == 0 ? 1.3f : 1.0f);
        AddClump(m, centre + V3{std::cos(a) * r, s * 0.25f, std::sin(a) * r}, {s, s * 0.6f, s * 0.85f},
                 random.Next() % 97, 1);
    }
    return true;
}

bool BuildCampfire(const json& p, ForgeMesh* m, std::string* error) {
    V3 base;
    if (!GetV3(p, "base", &base, error)) {
        return false;
    }
    const float radius = Num(p, "radius", 12);
    // Stones in the lower half of the texture, wood in the upper half.
    for (int i = 0; i < 9; ++i) {
        const float a = 2 * kPi * i / 9;
        AddEllipsoid(m, base + V3{std::cos(a) * radius, radius * 0.18f, std::sin(a) * radius},
                     {radius * 0.3f, radius * 0.25f, radius * 0.26f}, 8, 5, {0, 0, 1, 0.5f}, 0);
    }
    for (int i = 0; i < 3; ++i) {
        ForgeMesh log;
        AddTube(&log, {0, -radius * 0.9f, 0}, radius * 1.8f, radius * 0.14f, radius * 0.12f, 8,
                {0, 0.5f, 1, 1}, 0);
        log.TransformAll(Translation(base + V3{0, radius * 0.35f, 0}) * Rotation(70, 60.0f * i, 0));
        m->Append(log);
    }
    return true;
}

// Pictures standing on the base, turned evenly round the vertical axis, so that some of them
// face the viewer from any side (drawn two-sided).
bool BuildFlames(const json& p, ForgeMesh* m, std::string* error) {
    V3 base;
    if (!GetV3(p, "base", &base, error)) {
        return false;
    }
    const float height = Num(p, "height", 24);
    const float half = Num(p, "width", 12) * 0.5f;
    const int count = static_cast<int>(Num(p, "count", 3));
    for (int i = 0; i < count; ++i) {
        const float a = kPi * i / count;
        const V3 side{std::cos(a) * half, 0, std::sin(a) * half};
        // Kept off the picture's top and bottom rows, so filtering never wraps the base of
        // the flames onto their tips.
        AddQuadFace(m, base - side, base + side, base + side + V3{0, height, 0},
                    base - side + V3{0, height, 0}, {0, 0.01f, 1, 0.99f}, 0);
    }
    return true;
}

bool BuildPedestal(const json& p, ForgeMesh* m, std::string* error) {
    V3 base;
    if (!GetV3(p, "base", &base, error)) {
        return false;
    }
    const float radius = Num(p, "radius", 30);
    const float height = Num(p, "height", 60);
    AddLathe(m, base, height, 12, 20,
             [radius](float t) {
                 // Wide foot, slim waist, a lip at the top.
                 const float foot = t < 0.12f ? 1.0f : 0.0f;
                 const float lip = t > 0.86f ? 1.0f : 0.0f;
                 return radius * (0.72f + 0.28f * foot + 0.22f * lip - 0.08f * std::sin(t * kPi));
             },
             {0, 0, 3, height / 40}, 0);
    // The top face.
    const uint32_t middle = m->AddVertex(base + V3{0, height, 0}, 0.5f, 0.5f, 0);
    const uint32_t first = static_cast<uint32_t>(m->positions.size());
    const float r = radius * 0.94f;
    for (int i = 0; i <= 20; ++i) {
        const float a = 2 * kPi * i / 20;
        m->AddVertex(base + V3{-std::sin(a) * r, height, -std::cos(a) * r}, 0.5f - 0.5f * std::sin(a),
                     0.5f - 0.5f * std::cos(a), 0);
    }
    for (int i = 0; i < 20; ++i) {
        m->AddTriangle(middle, first + static_cast<uint32_t>(i), first + static_cast<uint32_t>(i + 1));
    }
    return true;
}

}  // namespace

bool BuildSceneShape(const json& params, ForgeMesh* mesh, std::string* error) {
    const std::string shape = params.value("shape", "");
    struct ShapeEntry {
        const char* name;
        bool (*build)(const json&, ForgeMesh*, std::string*);
    };
    static constexpr ShapeEntry kShapes[] = {
        {"box", BuildBox},         {"backdrop", BuildBackdrop}, {"terrain", BuildTerrain},
        {"trunk", BuildTrunk},     {"foliage", BuildFoliage},   {"plant", BuildPlant},
        {"rocks", BuildRocks},     {"campfire", BuildCampfire}, {"pedestal", BuildPedestal},
        {"flames", BuildFlames},
    };
    for (const ShapeEntry& entry : kShapes) {
        if (shape == entry.name) {
            return entry.build(params, mesh, error);
        }
    }
    *error = "unknown shape \"" + shape + "\"";
    return false;
}
