// SPDX-License-Identifier: GPL-3.0-or-later
// Frame cost of the location pass on a generated lightmapped scene of 5000 triangles at
// 800 x 600 (run under Xvfb: scripts/with-display build/bench/bench_Render), against the floor
// for this GL: the same triangles, the same two textures per triangle, drawn with one array
// call per base texture and lightmap sheet. Reports milliseconds per frame and their ratio,
// for two arrangements of the lightmap sheets (argument 0 and 1, below).
#include "platform/Renderer.h"

#include "formats/TgaWriter.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "world/Lightmapper.h"
#include "world/Location.h"
#include "world/Model.h"
#include "render/View.h"
#include "render/Passes.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kTilesX = 10;
constexpr int kTilesY = 5;
constexpr int kQuadsX = 10;
constexpr int kQuadsY = 5;  // 50 objects x 100 triangles
// The base texture is index % kBaseTextures and scene 1's sheet is index % kSheets. As both are 4,
// scene 1 has only the pairs (0,0) to (3,3), so the floor makes 4 draw calls. In scene 0 each
// object uses all four sheets, which gives 16 pairs and 16 calls.
constexpr int kBaseTextures = 4;
constexpr int kSheets = 4;
constexpr float kWallDepth = -400.0f;

// One arrangement of the wall in two forms: the location that DrawLocationPass walks object by
// object, and the grouped arrays that FloorFrame draws. BuildScene fills both from the same
// corners, so the two frames show the same triangles and their times can be compared.
struct Scene {
    std::unique_ptr<Location> location;
    GLuint baseTextures[kBaseTextures] = {};
    // Floor: per (base texture, sheet) one interleaved array of position, base uv, lightmap uv.
    std::map<std::pair<int, int>, std::vector<float>> groups;
    // Set as the last step of BuildScene. Later benchmarks with the same argument, and repeated
    // calls by the benchmark library, then reuse the scene instead of appending its vertices a
    // second time.
    bool ready = false;
};

// Scene 0: neighbouring triangles on different sheets (the worst case for per-triangle
// binds); scene 1: each object on one sheet, as the lightmap builder's first-fit placement
// mostly leaves them.
constexpr int kSceneKinds = 2;
Scene scenes[kSceneKinds];
// The scene both frame functions draw. They take no argument so that MsPerFrame can call either
// through one pointer type, which means BuildScene must run first to choose the scene.
Scene* current = nullptr;
// One window serves both scenes, since the texture names made for them belong to its GL context.
bool windowReady = false;

// Makes tightly packed three-byte texels. The ramps step by 4 and wrap at 256, so a 64-texel image
// holds one ramp and a 256-texel sheet repeats it four times. The seed shifts the first two
// channels, which keeps the images distinct.
std::vector<uint8_t> Pattern(int size, int seed) {
    std::vector<uint8_t> p(static_cast<size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* t = &p[(static_cast<size_t>(y) * size + x) * 3];
            t[0] = static_cast<uint8_t>((x * 4 + seed * 60) & 0xFF);
            t[1] = static_cast<uint8_t>((y * 4 + seed * 30) & 0xFF);
            t[2] = static_cast<uint8_t>(((x ^ y) * 8) & 0xFF);
        }
    }
    return p;
}

GLuint Upload(const std::vector<uint8_t>& pixels, int size) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows carry no padding, while GL by default expects each to start on a multiple of 4 bytes. A
    // width of 64 or 256 meets that anyway (192 and 768 bytes), but a width of 5, with 15-byte
    // rows, would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // Only level 0 is uploaded. GL's default minifying filter wants mipmaps, and without them the
    // texture would be incomplete and not applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

// Makes the scene of this kind current and builds it on first use; false means the window could
// not be created. That is the only failure exit and comes before anything is added to the scene,
// so a later call can start over.
bool BuildScene(int kind) {
    Scene& scene = scenes[kind];
    current = &scene;
    if (scene.ready) {
        return true;
    }
    if (!windowReady && !renderer.Create("Halvek2 bench", 800, 600, 0)) {
        return false;
    }
    windowReady = true;
    // Base textures as Targa files in a private data folder, loaded through the cache as the
    // game does.
    const std::string folder = "bench-render-data";
    std::filesystem::create_directories(folder);
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", folder.c_str());
    textureCache.packages = &packageSystem;
    for (int t = 0; t < kBaseTextures; ++t) {
        TgaImage image;
        image.width = image.height = 64;
        image.bitsPerPixel = 32;
        const std::vector<uint8_t> rgb = Pattern(64, t);
        for (size_t i = 0; i < rgb.size(); i += 3) {
            image.pixels.insert(image.pixels.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
        }
        WriteTga(folder + "/base" + std::to_string(t) + ".tga", image, false);
    }

    scene.location = std::make_unique<Location>();
    Location& location = *scene.location;
    Lightmapper& lm = location.lightmaps;
    for (int s = 0; s < kSheets; ++s) {
        lm.sheetTextures[s] = Upload(Pattern(256, s + 7), 256);
    }
    lm.sheetCount = kSheets;

    // A wall of tiles filling the view once, each tile a grid of quads.
    const float halfHeight = 231.0f;
    // The wall is 400 from the eye and the view angle is 60 degrees, so half the height is 400 *
    // tan(30), about 231. The 4:3 window makes half the width 231 * 4 / 3 = 308. Changing the
    // depth, the angle or the window size means changing these too.
    const float halfWidth = 308.0f;
    const float tileW = 2 * halfWidth / kTilesX;
    const float tileH = 2 * halfHeight / kTilesY;
    for (int ty = 0; ty < kTilesY; ++ty) {
        for (int tx = 0; tx < kTilesX; ++tx) {
            const int index = ty * kTilesX + tx;
            auto object = std::make_unique<LocationObject>();
            const int base = index % kBaseTextures;
            std::snprintf(object->textureName, sizeof object->textureName, "base%d.tga", base);
            Model& m = object->model;
            // Runs parallel to the model's vertices: one lightmap corner is pushed for each
            // vertex, in the same order, under the index the object gets in the location.
            std::vector<LightmapCorner>& corners = lm.corners[index];
            auto mesh = std::make_unique<Mesh>();
            const float x0 = -halfWidth + tx * tileW;
            const float y0 = -halfHeight + ty * tileH;
            mesh->boundsMin = {x0, y0, kWallDepth};
            mesh->boundsMax = {x0 + tileW, y0 + tileH, kWallDepth};
            mesh->centre = {x0 + tileW / 2, y0 + tileH / 2, kWallDepth};
            mesh->radius = tileH / 2;
            m.frames[0] = std::move(mesh);
            m.frameCount = 1;
            int triangle = 0;
            for (int qy = 0; qy < kQuadsY; ++qy) {
                for (int qx = 0; qx < kQuadsX; ++qx) {
                    const float ax = x0 + qx * tileW / kQuadsX, bx = ax + tileW / kQuadsX;
                    const float ay = y0 + qy * tileH / kQuadsY, by = ay + tileH / kQuadsY;
                    // Both triangles run counter-clockwise seen from the eye, in keeping with the
                    // normal towards +z.
                    const float quad[6][2] = {{ax, ay}, {bx, ay}, {bx, by},
                                              {bx, by}, {ax, by}, {ax, ay}};
                    for (int c = 0; c < 6; ++c) {
                        // Steps at corners 0 and 3, so the three corners of a triangle share a
                        // sheet. In scene 0 the first four triangles of object 0 land on sheets 1,
                        // 2, 3 and 0.
                        if (c % 3 == 0) {
                            ++triangle;
                        }
                        // Neighbouring triangles on different sheets: the worst case for
                        // per-triangle binds.
                        const int sheet =
                            kind == 0 ? (triangle + index) % kSheets : index % kSheets;
                        ModelVertex v;
                        v.position = {quad[c][0], quad[c][1], kWallDepth};
                        v.normal = {0, 0, 1};
                        v.u = (quad[c][0] - x0) / tileW;
                        v.v = (quad[c][1] - y0) / tileH;
                        m.vertices.push_back(v);
                        // The tile's 0 to 1 range is mapped to 0.1 to 0.9, which keeps the samples
                        // away from the sheet's edges.
                        const LightmapCorner corner{static_cast<uint32_t>(sheet),
                                                    0.1f + 0.8f * v.u, 0.1f + 0.8f * v.v};
                        corners.push_back(corner);
                        std::vector<float>& g = scene.groups[{base, sheet}];
                        g.insert(g.end(), {v.position.x, v.position.y, v.position.z, v.u, v.v,
                                           corner.u, corner.v});
                    }
                }
            }
            m.triangleCount = static_cast<uint32_t>(m.vertices.size() / 3);
            location.objects[index] = std::move(object);
        }
    }
    location.objectCount = kTilesX * kTilesY;
    // Base textures by name once, to learn their GL names for the floor.
    for (int t = 0; t < kBaseTextures; ++t) {
        textureCache.Bind(("base" + std::to_string(t) + ".tga").c_str());
        // The name is read back from the active texture unit, so nothing may switch units or bind
        // another texture between the two calls.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        scene.baseTextures[t] = static_cast<GLuint>(bound);
    }
    viewState.position[0] = viewState.position[1] = viewState.position[2] = 0.0f;
    viewState.yaw = 180.0f;
    viewState.fieldOfView = 60.0f;
    scene.ready = true;
    return true;
}

void LocationFrame() {
    renderer.Clear();
    SetupView3D();
    DrawLocationPass(current->location.get());
    // Waits until the drawing is complete; otherwise the clock could stop with commands still
    // queued. FloorFrame ends the same way, so both times cover the same kind of work.
    glFinish();
}

void FloorFrame() {
    renderer.Clear();
    SetupView3D();
    // Without lighting, the plain white colour leaves the texels unchanged where textures are
    // modulated.
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL keeps two unit selectors: glClientActiveTexture picks whose coordinate array is set,
    // glActiveTexture whose texture is bound or enabled. Each has to be switched separately.
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    for (const auto& [key, data] : current->groups) {
        // Seven floats a vertex: position at 0, base uv at 3, lightmap uv at 5. The pointers refer
        // straight into the group's vector, so it must not change before the draw call.
        const GLsizei stride = 7 * sizeof(float);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, current->baseTextures[key.first]);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, current->location->lightmaps.sheetTextures[key.second]);
        glVertexPointer(3, GL_FLOAT, stride, data.data());
        glClientActiveTexture(GL_TEXTURE0);
        glTexCoordPointer(2, GL_FLOAT, stride, data.data() + 3);
        glClientActiveTexture(GL_TEXTURE1);
        glTexCoordPointer(2, GL_FLOAT, stride, data.data() + 5);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(data.size() / 7));
    }
    // Unit 1 is still active here, so this turns off the lightmap unit. Both selectors then go
    // back to unit 0, so that a LocationFrame drawn next does not inherit the second unit's state.
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
}

// Gives the mean over the run, so frames must be above zero. Each frame function finishes its own
// drawing, which leaves no work pending when the clock is read.
double MsPerFrame(void (*frame)(), int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        frame();
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / frames;
}

void BM_LocationPass(benchmark::State& state) {
    // The benchmark argument is the scene kind. Building happens ahead of the timed loop, so
    // texture loading and uploads stay out of the result.
    if (!BuildScene(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no display for a GL window");
        return;
    }
    for (auto _ : state) {
        LocationFrame();
    }
    state.counters["triangles"] = renderer.polygonCount;
}
BENCHMARK(BM_LocationPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ArrayFloor(benchmark::State& state) {
    if (!BuildScene(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no display for a GL window");
        return;
    }
    for (auto _ : state) {
        FloorFrame();
    }
}
BENCHMARK(BM_ArrayFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Both frames measured side by side, and the location pass's cost over the floor.
void BM_LocationPassOverFloor(benchmark::State& state) {
    if (!BuildScene(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no display for a GL window");
        return;
    }
    double pass = 0, floor = 0;
    for (auto _ : state) {
        // Each iteration overwrites both figures, so the counters report the last of the five: 20
        // frames of each kind, taken back to back. The benchmark's own time per iteration covers
        // all 40 frames.
        pass = MsPerFrame(LocationFrame, 20);
        floor = MsPerFrame(FloorFrame, 20);
    }
    state.counters["pass_ms"] = pass;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = pass / floor;
}
BENCHMARK(BM_LocationPassOverFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
