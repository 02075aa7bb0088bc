// SPDX-License-Identifier: GPL-3.0-or-later
// Lightmapper: light gathering, the bake, the "HLLM" chunk reader and the sheet upload (through
// the hooks the drawing layer installs).
//
// The bake runs in three steps. (1) Every triangle of every visible object is planned on one
// thread: its plane, projection, region size and the world frame of its region; none of this
// depends on where the region lands. (2) The texels of all planned triangles are lit in
// parallel on every core, each triangle into its own buffer; lighting reads only geometry and
// lights. (3) On one thread, in object and triangle order, each region is placed first-fit,
// its corners get their sheet coordinates, unlit regions are shared, and the texels are copied
// into the sheets. The result is the same as lighting and placing one triangle after another.
//
// A bake fills a store of its own and hands it over whole when it completes, so a bake that
// stops early on a stop request (the program is ending) leaves the old lightmaps as they were.
// The workers look at the request before every triangle and every row of texels.
//
// Sections: light properties; planning a triangle's region; lighting the texels (step 2);
// light properties and shadow boxes for the other subsystems; the store (release, free
// cells); the bake (gathering lights, Build, Bake, handing the store over); placing regions
// in the sheets; baking the objects (steps 1 and 3); the sheet upload; the "HLLM" chunk reader.
#include "world/Lightmapper.h"

#include "base/ByteReader.h"
#include "base/StopRequest.h"
#include "base/WorkerCount.h"
#include "world/Location.h"
#include "world/ShadowScene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <pthread.h>
#include <string>
#include <strings.h>
#include <thread>

namespace {

constexpr size_t kBatchTexels = 4u << 20;     // texels lit per parallel batch (12 MB)

// ---- Light properties ----------------------------------------------------------------------

// The key of a property line: the word, or the word and one trailing space.
bool KeyIs(const std::string& key, const char* word) {
    const std::string spaced = std::string(word) + " ";
    return strcasecmp(key.c_str(), word) == 0 || strcasecmp(key.c_str(), spaced.c_str()) == 0;
}

void ApplyPropertyLine(const std::string& line, LightProperties* out) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
        return;
    }
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (KeyIs(key, "color")) {
        float* channels[3] = {&out->red, &out->green, &out->blue};
        size_t start = 0;
        for (int c = 0; c < 3; ++c) {
            *channels[c] = static_cast<float>(std::atof(value.c_str() + start));
            const size_t comma = value.find(',', start);
            if (c == 2 || comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    } else if (KeyIs(key, "dist")) {
        out->radius = static_cast<float>(std::atof(value.c_str()));
    } else if (KeyIs(key, "shadows")) {
        out->castsShadows = std::strtol(value.c_str(), nullptr, 10) != 0;
    }
}

// ---- Planning a triangle's region ----------------------------------------------------------

// Region side in texels for a projected range: range x quality, truncated, kept to 8 ... 128.
int RegionSide(float range, float quality) {
    const float texels = range * quality;
    if (!(texels >= static_cast<float>(kMinRegionSide))) {
        return kMinRegionSide;
    }
    if (texels >= static_cast<float>(kMaxRegionSide)) {
        return kMaxRegionSide;
    }
    return static_cast<int>(texels);
}

void Project(const Vec3& p, int axis, float* u, float* v) {
    if (axis == 0) {
        *u = p.y;
        *v = p.z;
    } else if (axis == 1) {
        *u = p.x;
        *v = p.z;
    } else {
        *u = p.x;
        *v = p.y;
    }
}

// The point of the plane (n, d) above the 2D point (u, v) of the projection along `axis`.
Vec3 PlanePoint(const Vec3& n, float d, int axis, float u, float v) {
    if (axis == 0) {
        return Vec3{-(n.y * u + n.z * v + d) / n.x, u, v};
    }
    if (axis == 1) {
        return Vec3{u, -(n.x * u + n.z * v + d) / n.y, v};
    }
    return Vec3{u, v, -(n.x * u + n.y * v + d) / n.z};
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float Magnitude(const Vec3& v) {
    return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
}

// Everything about one triangle's region that does not depend on where it is placed.
struct TrianglePlan {
    int object = 0;
    uint32_t triangle = 0;
    bool degenerate = false;   // no region: zero area or zero extent along a projected axis
    bool receivesShadows = true;
    int cw = 0;                // region size in cells
    int ch = 0;
    Vec3 normal;
    float d = 0.0f;
    float u[3] = {};
    float v[3] = {};
    float uMin = 0.0f;
    float vMin = 0.0f;
    float ru = 0.0f;
    float rv = 0.0f;
    Vec3 origin;
    Vec3 e1;
    Vec3 e2;
    size_t texels = 0;         // offset of its texels in the batch buffer, in bytes
    bool black = true;         // every texel lit came out 0 (set by the lighting)
};

void PlanTriangle(const ModelVertex* corners, float quality, TrianglePlan* plan) {
    const Vec3& p0 = corners[0].position;
    PlaneNormal(&plan->normal, &p0, &corners[1].position, &corners[2].position);
    plan->d = -Dot(&plan->normal, &p0);
    const int axis = DominantAxis(&plan->normal);
    for (int j = 0; j < 3; ++j) {
        Project(corners[j].position, axis, &plan->u[j], &plan->v[j]);
    }
    const float uMin = std::min(plan->u[0], std::min(plan->u[1], plan->u[2]));
    const float uMax = std::max(plan->u[0], std::max(plan->u[1], plan->u[2]));
    const float vMin = std::min(plan->v[0], std::min(plan->v[1], plan->v[2]));
    const float vMax = std::max(plan->v[0], std::max(plan->v[1], plan->v[2]));
    plan->uMin = uMin;
    plan->vMin = vMin;
    plan->ru = uMax - uMin;
    plan->rv = vMax - vMin;
    const Vec3& n = plan->normal;
    plan->degenerate = !Finite(n) || (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) ||
                       !(plan->ru > 0.0f) || !(plan->rv > 0.0f) || !std::isfinite(plan->ru) ||
                       !std::isfinite(plan->rv);
    if (plan->degenerate) {
        return;
    }
    plan->cw = RegionSide(plan->ru, quality) / kCellSide;
    plan->ch = RegionSide(plan->rv, quality) / kCellSide;
    plan->origin = PlanePoint(n, plan->d, axis, uMin, vMin);
    const Vec3 a = PlanePoint(n, plan->d, axis, uMax, vMin);
    const Vec3 b = PlanePoint(n, plan->d, axis, uMin, vMax);
    plan->e1 = Vec3{a.x - plan->origin.x, a.y - plan->origin.y, a.z - plan->origin.z};
    plan->e2 = Vec3{b.x - plan->origin.x, b.y - plan->origin.y, b.z - plan->origin.z};
}

// ---- Lighting the texels -------------------------------------------------------------------

Box3 RegionBox(const TrianglePlan& plan, float margin) {
    const Vec3& o = plan.origin;
    const Vec3 points[3] = {
        Vec3{o.x + plan.e1.x, o.y + plan.e1.y, o.z + plan.e1.z},
        Vec3{o.x + plan.e2.x, o.y + plan.e2.y, o.z + plan.e2.z},
        Vec3{o.x + plan.e1.x + plan.e2.x, o.y + plan.e1.y + plan.e2.y, o.z + plan.e1.z + plan.e2.z}};
    Box3 box{o, o};
    for (const Vec3& p : points) {
        box.min = Vec3{std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = Vec3{std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    box.min = Vec3{box.min.x - margin, box.min.y - margin, box.min.z - margin};
    box.max = Vec3{box.max.x + margin, box.max.y + margin, box.max.z + margin};
    return box;
}

double BoxDistance(const Box3& box, const Vec3& p) {
    const double dx = std::max({static_cast<double>(box.min.x) - p.x, 0.0,
                                static_cast<double>(p.x) - box.max.x});
    const double dy = std::max({static_cast<double>(box.min.y) - p.y, 0.0,
                                static_cast<double>(p.y) - box.max.y});
    const double dz = std::max({static_cast<double>(box.min.z) - p.z, 0.0,
                                static_cast<double>(p.z) - box.max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

uint8_t TexelByte(float channel) {
    if (channel > 1.0f) {
        channel = 1.0f;
    }
    // Below zero (negative light colours) and NaN give 0.
    return channel > 0.0f ? static_cast<uint8_t>(255.0f * channel) : 0;
}

// What one light does for one triangle's region, decided once for all its texels.
struct LightUse {
    const Light* light = nullptr;
    bool shadows = false;
    size_t firstCaster = 0;
    size_t casterCount = 0;
    size_t lastBlocker = SIZE_MAX;  // the caster that shadowed the last texel: tried first
};

// Lights every texel of one planned region into `out` (4cw x 4ch texels, R G B, rows of 4cw);
// allBlack tells whether every byte came out 0.
void LightRegion(const TrianglePlan& plan, const Light* lights, uint32_t lightCount,
                 const ShadowScene& scene, uint8_t* out, bool* allBlack,
                 std::vector<uint32_t>* casters, std::vector<LightUse>* uses) {
    const int w = plan.cw * kCellSide;
    const int h = plan.ch * kCellSide;
    const Box3 region = RegionBox(plan, scene.margin);
    casters->clear();
    uses->clear();
    for (uint32_t l = 0; l < lightCount; ++l) {
        const Light& light = lights[l];
        if (!(Dot(&plan.normal, &light.position) + plan.d >= 0.0f)) {
            continue;  // behind the plane for every texel
        }
        if (scene.prune &&
            BoxDistance(region, light.position) >
                static_cast<double>(light.radius) * (1.0 + 1.0e-5) + scene.margin) {
            continue;  // out of reach of every texel
        }
        LightUse use;
        use.light = &light;
        use.shadows = plan.receivesShadows && (light.flags & LF_CASTS_SHADOWS) != 0;
        if (use.shadows) {
            Box3 span = region;
            span.min = Vec3{std::min(span.min.x, light.position.x),
                            std::min(span.min.y, light.position.y),
                            std::min(span.min.z, light.position.z)};
            span.max = Vec3{std::max(span.max.x, light.position.x),
                            std::max(span.max.y, light.position.y),
                            std::max(span.max.z, light.position.z)};
            use.firstCaster = casters->size();
            scene.CastersInReach(span, plan.object, light.position, plan.origin, plan.e1, plan.e2,
                                 casters);
            use.casterCount = casters->size() - use.firstCaster;
        }
        uses->push_back(use);
    }
    const size_t bytes = static_cast<size_t>(w) * h * 3;
    std::memset(out, 0, bytes);
    *allBlack = true;
    if (uses->empty()) {
        return;
    }
    for (int s = 0; s < w; ++s) {
        if (stopRequest.Raised()) {
            return;  // the bake is abandoned; what is left here is never used
        }
        const float fs = static_cast<float>(s) / static_cast<float>(w - 1);
        for (int t = 0; t < h; ++t) {
            const float ft = static_cast<float>(t) / static_cast<float>(h - 1);
            const Vec3 p{plan.origin.x + plan.e1.x * fs + plan.e2.x * ft,
                         plan.origin.y + plan.e1.y * fs + plan.e2.y * ft,
                         plan.origin.z + plan.e1.z * fs + plan.e2.z * ft};
            float k[3] = {0.0f, 0.0f, 0.0f};
            for (LightUse& use : *uses) {
                const Light& light = *use.light;
                const float distance = Distance(&p, &light.position);
                if (!(distance <= light.radius)) {
                    continue;
                }
                if (use.shadows && scene.Shadowed(light.position, p,
                                                  casters->data() + use.firstCaster,
                                                  use.casterCount, &use.lastBlocker)) {
                    continue;
                }
                const float f = (light.radius - distance) / light.radius;
                k[0] += f * light.red;
                k[1] += f * light.green;
                k[2] += f * light.blue;
            }
            uint8_t* texel = out + (static_cast<size_t>(t) * w + s) * 3;
            texel[0] = TexelByte(k[0]);
            texel[1] = TexelByte(k[1]);
            texel[2] = TexelByte(k[2]);
        }
    }
    bool black = true;
    for (size_t b = 0; b < bytes && black; ++b) {
        black = out[b] == 0;
    }
    *allBlack = black;
}

// Runs job(0) ... job(count - 1) on every core the bake may use (the calling thread among
// them), each index once, taken in turn as the workers come free.
template <typename Job>
void ParallelFor(size_t count, const Job& job) {
    std::atomic<size_t> next{0};
    auto work = [&]() {
        for (size_t i = next.fetch_add(1); i < count && !stopRequest.Raised();
             i = next.fetch_add(1)) {
            job(i);
        }
    };
    const size_t workers = std::min<size_t>(WorkerCount(), count);
    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers; ++i) {
        threads.emplace_back([&work]() {
            // Named for thread listings (top -H, a debugger, /proc).
            pthread_setname_np(pthread_self(), "lightmap-bake");
            work();
        });
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// Lights plans [begin, end) on every core. The largest regions are handed out first, so the
// batch does not end with one worker still on a large region while the others wait; each region
// goes to its own place in the buffer, so the order changes nothing in the result.
void LightBatch(std::vector<TrianglePlan>* plans, size_t begin, size_t end,
                const Lightmapper& store, const ShadowScene& scene, uint8_t* buffer) {
    std::vector<uint32_t> order;
    order.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        if (!(*plans)[i].degenerate) {
            order.push_back(static_cast<uint32_t>(i));
        }
    }
    std::stable_sort(order.begin(), order.end(), [plans](uint32_t l, uint32_t r) {
        return (*plans)[l].cw * (*plans)[l].ch > (*plans)[r].cw * (*plans)[r].ch;
    });
    // Each worker's scratch lists, kept from region to region.
    struct Scratch {
        std::vector<uint32_t> casters;
        std::vector<LightUse> uses;
    };
    thread_local Scratch scratch;
    ParallelFor(order.size(), [&](size_t i) {
        TrianglePlan& plan = (*plans)[order[i]];
        LightRegion(plan, store.lights, store.lightCount, scene, buffer + plan.texels, &plan.black,
                    &scratch.casters, &scratch.uses);
    });
}

}  // namespace

// ---- Light properties and shadow boxes, for the other subsystems ---------------------------

void ParseLightProperties(const char* text, LightProperties* out) {
    if (text == nullptr) {
        return;
    }
    const std::string all(text);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find("\r\n", pos);
        if (end == std::string::npos) {
            end = all.size();
        }
        ApplyPropertyLine(all.substr(pos, end - pos), out);
        pos = end + 2;
    }
}

void BoundingBoxTriangles(const Vec3& lo, const Vec3& hi, Vec3 out[36]) {
    // Corner c has x from bit 0, y from bit 1, z from bit 2 (0 = minimum, 1 = maximum).
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) {
        c[i] = Vec3{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    }
    // Two triangles per face, split along the diagonal from the face's first corner.
    static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    int k = 0;
    for (const auto& f : kFaces) {
        const int order[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
        for (int idx : order) {
            out[k++] = c[idx];
        }
    }
}

// ---- The store -----------------------------------------------------------------------------

Lightmapper::Lightmapper() { Release(); }

// Memory only: the sheet textures belong to the GL context, which the shutdown has ended.
Lightmapper::~Lightmapper() {
    ForgetTextures();
    Release();
}

SheetTextureHooks sheetTextureHooks;

void Lightmapper::ReleaseTextures() {
    for (uint32_t& texture : sheetTextures) {
        if (texture != 0 && sheetTextureHooks.release != nullptr) {
            sheetTextureHooks.release(texture);
        }
        texture = 0;
    }
}

void Lightmapper::Release() {
    ReleaseTextures();
    for (std::vector<uint8_t>& image : sheetImages) {
        image.clear();
        image.shrink_to_fit();
    }
    for (std::vector<LightmapCorner>& records : corners) {
        records.clear();
        records.shrink_to_fit();
    }
    lightCount = 0;
    sheetCount = 0;
    regionCount = 0;
    for (Light& light : lights) {
        light = Light{};
    }
    FreeAllCells();
    hasSharedBlack = 0;
    sharedBlack = LightmapCorner{};
}

void Lightmapper::FreeAllCells() {
    for (int s = 0; s < kMaxSheets; ++s) {
        for (uint64_t& row : cellRows[s]) {
            row = ~0ull;
        }
        freeCells[s] = kSheetCells * kSheetCells;
    }
}

void Lightmapper::AddLight(const Vec3* position, float red, float green, float blue,
                           float radius, bool castsShadows) {
    if (lightCount >= static_cast<uint32_t>(kMaxLights)) {
        return;
    }
    Light& light = lights[lightCount++];
    light.active = 1;
    light.position = *position;
    light.red = red;
    light.green = green;
    light.blue = blue;
    light.radius = radius;
    light.flags = castsShadows ? LF_CASTS_SHADOWS : 0;
}

// ---- The bake ------------------------------------------------------------------------------

void Lightmapper::GatherLights(const Location& location) {
    for (int i = 0; i < location.entityCount; ++i) {
        const LocationEntity& entity = *location.entities[i];
        if (std::strncmp(entity.name, "light", 5) != 0 || entity.properties == nullptr) {
            continue;
        }
        LightProperties p;
        ParseLightProperties(entity.properties, &p);
        AddLight(&entity.position, p.red, p.green, p.blue, p.radius, p.castsShadows);
    }
}

bool Lightmapper::Build(const Location& location, bool lightsOnly) {
    if (lightsOnly) {
        lightCount = 0;
        GatherLights(location);
        return true;
    }
    if (!Bake(location)) {
        return false;
    }
    Upload();
    return true;
}

bool Lightmapper::Bake(const Location& location) {
    if (stopRequest.Raised()) {
        return false;
    }
    const std::unique_ptr<Lightmapper> baked(new (std::nothrow) Lightmapper);
    if (baked == nullptr) {
        return false;
    }
    baked->quality = quality;
    baked->cellSize = cellSize;
    baked->GatherLights(location);
    if (!baked->BakeObjects(location)) {
        return false;
    }
    Release();
    TakeStore(baked.get());
    return true;
}

void Lightmapper::TakeStore(Lightmapper* other) {
    lightCount = other->lightCount;
    sheetCount = other->sheetCount;
    regionCount = other->regionCount;
    std::copy(std::begin(other->lights), std::end(other->lights), std::begin(lights));
    std::memcpy(cellRows, other->cellRows, sizeof(cellRows));
    std::memcpy(freeCells, other->freeCells, sizeof(freeCells));
    for (int i = 0; i < kMaxLocationObjects; ++i) {
        corners[i].swap(other->corners[i]);
    }
    for (int s = 0; s < kMaxSheets; ++s) {
        sheetImages[s].swap(other->sheetImages[s]);
    }
    hasSharedBlack = other->hasSharedBlack;
    sharedBlack = other->sharedBlack;
}

// ---- Placing regions in the sheets ---------------------------------------------------------

bool Lightmapper::PlaceRegion(int cw, int ch, uint32_t* sheet, int* column, int* row) {
    const uint32_t need = static_cast<uint32_t>(cw * ch);
    for (int s = 0; s < kMaxSheets; ++s) {
        if (freeCells[s] < need) {
            continue;
        }
        for (int r = 0; r + ch <= kSheetCells; ++r) {
            uint64_t rows = ~0ull;
            for (int k = 0; k < ch; ++k) {
                rows &= cellRows[s][r + k];
            }
            // Bit c survives when cells c ... c + cw - 1 are free in all ch rows.
            uint64_t starts = rows;
            for (int k = 1; k < cw && starts != 0; ++k) {
                starts &= rows >> k;
            }
            if (starts != 0) {
                *sheet = static_cast<uint32_t>(s);
                *column = __builtin_ctzll(starts);
                *row = r;
                MarkCells(*sheet, *column, *row, cw, ch, false);
                return true;
            }
        }
    }
    return false;
}

void Lightmapper::MarkCells(uint32_t sheet, int column, int row, int cw, int ch, bool free) {
    const uint64_t bits = (cw >= 64 ? ~0ull : ((1ull << cw) - 1)) << column;
    for (int k = 0; k < ch; ++k) {
        if (free) {
            cellRows[sheet][row + k] |= bits;
        } else {
            cellRows[sheet][row + k] &= ~bits;
        }
    }
    const uint32_t count = static_cast<uint32_t>(cw * ch);
    freeCells[sheet] = free ? freeCells[sheet] + count : freeCells[sheet] - count;
}

// ---- Baking the objects --------------------------------------------------------------------

bool Lightmapper::BakeObjects(const Location& location) {
    // The shadow casters' shapes are built on a second worker while this one plans; their
    // margin needs the plans' extent and is added after.
    ShadowScene scene;
    std::thread shapes;
    if (WorkerCount() > 1) {
        shapes = std::thread([&scene, &location]() {
            pthread_setname_np(pthread_self(), "lightmap-bake");
            scene.Shapes(location);
        });
    } else {
        scene.Shapes(location);
    }
    // Step 1: plan every triangle of every visible object, in order.
    std::vector<TrianglePlan> plans;
    float extent = 0.0f;
    for (int i = 0; i < location.objectCount; ++i) {
        const Model& model = location.objects[i]->model;
        for (const ModelVertex& v : model.vertices) {
            extent = std::max(extent, Magnitude(v.position));
        }
        if (const Mesh* frame0 = model.Frame(0)) {
            extent = std::max({extent, Magnitude(frame0->boundsMin), Magnitude(frame0->boundsMax)});
        }
        if ((model.flags & MF_HIDDEN) != 0 || model.triangleCount == 0) {
            continue;
        }
        corners[i].assign(static_cast<size_t>(model.triangleCount) * 3, LightmapCorner{});
        for (uint32_t k = 0; k < model.triangleCount; ++k) {
            TrianglePlan plan;
            plan.object = i;
            plan.triangle = k;
            plan.receivesShadows = (model.flags & MF_NO_RECEIVE_SHADOWS) == 0;
            PlanTriangle(&model.vertices[k * 3], quality, &plan);
            if (!plan.degenerate) {
                const Box3 region = RegionBox(plan, 0.0f);
                extent = std::max({extent, Magnitude(region.min), Magnitude(region.max)});
            }
            plans.push_back(plan);
        }
    }
    for (uint32_t l = 0; l < lightCount; ++l) {
        extent = std::max(extent, Magnitude(lights[l].position));
    }
    // NaN anywhere makes the extent NaN, which turns pruning off.
    for (const TrianglePlan& plan : plans) {
        if (!plan.degenerate && !(Finite(plan.origin) && Finite(plan.e1) && Finite(plan.e2))) {
            extent = NAN;
        }
    }
    if (shapes.joinable()) {
        shapes.join();
    }
    scene.Enlarge(extent);

    // Steps 2 and 3, in batches that bound the texel buffer.
    // Left uninitialised: every region is written whole by its worker, and the first touch of
    // its pages then happens on the workers too, not here on one thread.
    std::unique_ptr<uint8_t[]> buffer;
    size_t capacity = 0;
    size_t begin = 0;
    while (begin < plans.size()) {
        size_t end = begin;
        size_t bytes = 0;
        while (end < plans.size() && (end == begin || bytes < kBatchTexels * 3)) {
            TrianglePlan& plan = plans[end];
            plan.texels = bytes;
            if (!plan.degenerate) {
                bytes += static_cast<size_t>(plan.cw * plan.ch) * kCellSide * kCellSide * 3;
            }
            ++end;
        }
        if (bytes > capacity) {
            buffer.reset(new (std::nothrow) uint8_t[bytes]);
            if (buffer == nullptr) {
                return false;
            }
            capacity = bytes;
        }
        LightBatch(&plans, begin, end, *this, scene, buffer.get());
        if (stopRequest.Raised()) {
            return false;
        }
        for (size_t i = begin; i < end; ++i) {
            const TrianglePlan& plan = plans[i];
            StoreRegion(plan.object, plan.triangle, plan.degenerate, plan.black, plan.cw, plan.ch,
                        plan.u, plan.v, plan.uMin, plan.vMin, plan.ru, plan.rv,
                        buffer.get() + plan.texels);
        }
        begin = end;
    }
    return true;
}

void Lightmapper::StoreRegion(int object, uint32_t triangle, bool degenerate, bool black,
                              int cw, int ch,
                              const float* u, const float* v, float uMin, float vMin, float ru,
                              float rv, const uint8_t* texels) {
    LightmapCorner* r = &corners[object][static_cast<size_t>(triangle) * 3];
    uint32_t sheet = 0;
    int column = 0;
    int row = 0;
    if (degenerate || !PlaceRegion(cw, ch, &sheet, &column, &row)) {
        for (int j = 0; j < 3; ++j) {
            r[j] = LightmapCorner{kNoLightmap, 0.0f, 0.0f};
        }
        return;
    }
    const int x = column * kCellSide;
    const int y = row * kCellSide;
    const int w = cw * kCellSide;
    const int h = ch * kCellSide;
    if (sheetImages[sheet].empty()) {
        sheetImages[sheet].assign(kSheetBytes, 0);
        sheetCount = std::max(sheetCount, sheet + 1);
    }
    for (int j = 0; j < 3; ++j) {
        const float up = (u[j] - uMin) / ru;
        const float vp = (v[j] - vMin) / rv;
        r[j] = LightmapCorner{sheet,
                              (static_cast<float>(w - 2) * up + static_cast<float>(x) + 1.0f) /
                                  static_cast<float>(kSheetSide),
                              (static_cast<float>(h - 2) * vp + static_cast<float>(y) + 1.0f) /
                                  static_cast<float>(kSheetSide)};
    }
    if (black && hasSharedBlack) {
        r[0] = sharedBlack;
        r[1] = sharedBlack;
        r[2] = sharedBlack;
        MarkCells(sheet, column, row, cw, ch, true);
        return;
    }
    if (black) {
        hasSharedBlack = 1;
        sharedBlack = r[0];
    }
    ++regionCount;
    uint8_t* image = sheetImages[sheet].data();
    for (int t = 0; t < h; ++t) {
        std::memcpy(image + static_cast<size_t>(y + t) * kSheetSide * 3 + static_cast<size_t>(x) * 3,
                    texels + static_cast<size_t>(t) * w * 3, static_cast<size_t>(w) * 3);
    }
}

// ---- The sheet upload ----------------------------------------------------------------------

void Lightmapper::Upload() {
    ReleaseTextures();
    if (sheetTextureHooks.upload == nullptr) {
        return;  // no GL context in this program: the sheets stay images only
    }
    for (uint32_t s = 0; s < sheetCount && s < static_cast<uint32_t>(kMaxSheets); ++s) {
        if (sheetImages[s].size() != static_cast<size_t>(kSheetBytes)) {
            continue;
        }
        sheetTextures[s] = sheetTextureHooks.upload(sheetImages[s].data());
    }
}

void Lightmapper::ForgetTextures() {
    for (uint32_t& texture : sheetTextures) {
        texture = 0;
    }
}

// ---- The "HLLM" chunk reader ---------------------------------------------------------------

uint32_t Lightmapper::ReadChunk(const uint8_t* bytes, uint32_t size) {
    Release();
    const uint32_t declared = DeclaredBlockSize(bytes, size, kLightmapMagic);
    if (declared < kLightmapFixedBytes) {
        return 0;
    }
    ByteReader r(bytes, declared);
    uint32_t sheets = 0;
    uint32_t regions = 0;
    uint16_t entries = 0;
    r.Skip(8);
    r.U32(&sheets);
    r.U32(&regions);
    r.U16(&entries);
    if (r.failed || sheets > static_cast<uint32_t>(kMaxSheets)) {
        Release();
        return 0;
    }
    for (uint16_t e = 0; e < entries; ++e) {
        uint16_t object = 0;
        uint32_t count = 0;
        r.U16(&object);
        r.U32(&count);
        if (r.failed || object >= kMaxLocationObjects || count > r.Remaining() / kLightmapCornerBytes) {
            Release();
            return 0;
        }
        std::vector<LightmapCorner>& records = corners[object];
        records.resize(count);
        bool sheetsExist = true;
        for (LightmapCorner& c : records) {
            r.U32(&c.sheet);
            r.F32(&c.u);
            r.F32(&c.v);
            // A corner names one of the chunk's sheets or the no-lightmap mark.
            sheetsExist = sheetsExist && (c.sheet < sheets || c.sheet >= kNoLightmap);
        }
        if (!sheetsExist) {
            Release();
            return 0;
        }
    }
    if (r.failed || r.Remaining() / kSheetBytes < sheets) {
        Release();
        return 0;
    }
    // Copied straight from the chunk (checked above to hold every sheet), not zeroed first.
    for (uint32_t s = 0; s < sheets; ++s) {
        const uint8_t* image = bytes + r.pos;
        sheetImages[s].assign(image, image + kSheetBytes);
        r.Skip(kSheetBytes);
    }
    sheetCount = sheets;
    regionCount = regions;
    return declared;
}

void Lightmapper::DropMismatched(const Location& location) {
    for (int i = 0; i < kMaxLocationObjects; ++i) {
        if (corners[i].empty()) {
            continue;
        }
        const bool fits = i < location.objectCount &&
                          corners[i].size() ==
                              static_cast<size_t>(location.objects[i]->model.triangleCount) * 3;
        if (!fits) {
            corners[i].clear();
            corners[i].shrink_to_fit();
        }
    }
}

uint32_t Lightmapper::DataSize() const {
    uint32_t total = kLightmapFixedBytes + sheetCount * static_cast<uint32_t>(kSheetBytes);
    for (const std::vector<LightmapCorner>& records : corners) {
        if (!records.empty()) {
            total += kLightmapEntryBytes + kLightmapCornerBytes * static_cast<uint32_t>(records.size());
        }
    }
    return total;
}

const LightmapCorner* Lightmapper::Corners(int object) const {
    if (object < 0 || object >= kMaxLocationObjects || corners[object].empty()) {
        return nullptr;
    }
    return corners[object].data();
}
