// SPDX-License-Identifier: GPL-3.0-or-later
// The built data folder ("data" under the build folder, made by the forge) as the game reads
// it: every file the game asks for by name is there and reads with the engine's own readers;
// the font atlases hold their glyphs in the text panels' cells; the models have the frames
// the game animates; the keyboard's keys sit where the title screen marks them; every scene
// has the objects and entities the game looks up by name.
#include "audio/Wav.h"
#include "base/TextPanel.h"
#include "render/ParticleAtlas.h"
#include "resources/DataFiles.h"
#include "resources/PackageSystem.h"
#include "resources/Tga.h"
#include "world/FlareList.h"
#include "world/Location.h"
#include "world/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Beside DataFile, in the global namespace, so that GoogleTest finds it.
static void PrintTo(const DataFile& file, std::ostream* out) { *out << file.name; }

namespace {

std::vector<uint8_t> ReadData(const std::string& name) {
    PackageSystem packages;
    const uint8_t* bytes = packages.ReadFile(name.c_str());
    if (bytes == nullptr) {
        return {};
    }
    return std::vector<uint8_t>(bytes, bytes + packages.size);
}

bool ReadTga(const std::string& name, TgaPixels* out) {
    const std::vector<uint8_t> bytes = ReadData(name);
    return !bytes.empty() && DecodeTga(bytes.data(), bytes.size(), out);
}

std::unique_ptr<Model> ReadModel(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadData(name);
    auto model = std::make_unique<Model>();
    if (bytes.empty() || model->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) == 0) {
        return nullptr;
    }
    return model;
}

// ---- every file the game names (resources/DataFiles.h) ----


class GameFile : public testing::TestWithParam<DataFile> {};

TEST_P(GameFile, ExistsAndReads) {
    const DataFile& file = GetParam();
    const std::vector<uint8_t> bytes = ReadData(file.name);
    ASSERT_FALSE(bytes.empty()) << file.name << " is missing from data";
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    // Every reader refuses a file past its kind's limit: the shipped files keep well within
    // it (a quarter), so a level or a model can grow before it meets the limit.
    EXPECT_LE(size, DataKindLimit(file.kind) / 4) << file.name;
    switch (file.kind) {
        case DATA_PICTURE: {
            TgaPixels pixels;
            ASSERT_TRUE(DecodeTga(bytes.data(), bytes.size(), &pixels));
            // Power-of-two sides, so every picture also works where mipmaps are built.
            EXPECT_EQ(pixels.width & (pixels.width - 1), 0) << pixels.width;
            EXPECT_EQ(pixels.height & (pixels.height - 1), 0) << pixels.height;
            break;
        }
        case DATA_MODEL: {
            Model model;
            EXPECT_EQ(model.Parse(bytes.data(), size), size);
            break;
        }
        case DATA_LOCATION: {
            auto location = std::make_unique<Location>();
            EXPECT_NE(location->Parse(bytes.data(), size), 0u);
            EXPECT_GT(location->lightmaps.sheetCount, 0u) << "no baked lightmaps";
            break;
        }
        case DATA_FLARES: {
            FlareList flares;
            EXPECT_NE(flares.Parse(bytes.data(), size), 0u);
            EXPECT_GT(flares.recordCount, 0u);
            break;
        }
        case DATA_SOUND: {
            WavInfo info;
            EXPECT_EQ(ParseWav(bytes.data(), size, &info), 1);
            break;
        }
        case DATA_MUSIC:
            EXPECT_EQ(std::memcmp(bytes.data(), "OggS", std::min<size_t>(4, bytes.size())), 0);
            break;
        case DATA_PIANO_ROLL: {
            // An event count, then eight bytes per event.
            ASSERT_GE(size, 4u);
            const uint32_t count = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
            EXPECT_GT(count, 0u);
            EXPECT_EQ(size, 4u + 8u * count);
            break;
        }
    }
}

std::string FileCaseName(const testing::TestParamInfo<DataFile>& info) {
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Data, GameFile, testing::ValuesIn(kDataFiles), FileCaseName);

// Textures the built files name in turn: the flare's sprites, every scene object's texture.
TEST(GameFile, FlareSpritesExist) {
    const std::vector<uint8_t> bytes = ReadData("test.hfl");
    FlareList flares;
    ASSERT_NE(flares.Parse(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
    for (uint32_t i = 0; i < flares.recordCount; ++i) {
        TgaPixels pixels;
        EXPECT_TRUE(ReadTga(flares.records[i]->textureName, &pixels)) << flares.records[i]->textureName;
    }
}

// The particle atlas holds every particle picture, pixel for pixel, at the place the particle
// pass takes it from; the rows are stored bottom first, as the engine reads them.
TEST(GameFile, TheParticleAtlasHoldsEveryParticlePicture) {
    TgaPixels atlas;
    ASSERT_TRUE(ReadTga(kParticleAtlasTexture, &atlas));
    ASSERT_EQ(atlas.width, kParticleAtlasWidth);
    ASSERT_EQ(atlas.height, kParticleAtlasHeight);
    ASSERT_EQ(atlas.bitsPerPixel, 32);
    for (const ParticleAtlasEntry& e : kParticleAtlas) {
        TgaPixels picture;
        ASSERT_TRUE(ReadTga(e.texture, &picture)) << e.texture;
        ASSERT_EQ(picture.width, e.width) << e.texture;
        ASSERT_EQ(picture.height, e.height) << e.texture;
        int differing = 0;
        for (int y = 0; y < e.height; ++y) {
            const size_t from = (static_cast<size_t>(e.height - 1 - y) * e.width) * 4;
            const size_t to = (static_cast<size_t>(kParticleAtlasHeight - 1 - (e.y + y)) *
                                   kParticleAtlasWidth + e.x) * 4;
            differing += std::memcmp(&picture.pixels[from], &atlas.pixels[to], e.width * 4) != 0;
        }
        EXPECT_EQ(differing, 0) << e.texture;
        EXPECT_EQ(FindParticleAtlasEntry(e.texture), &e);
    }
    EXPECT_EQ(FindParticleAtlasEntry("PARTICLE_FIRE.TGA"), &kParticleAtlas[0]);
    EXPECT_EQ(FindParticleAtlasEntry("gui_font.tga"), nullptr);
}

// ---- font atlases ----

constexpr const char* kFonts[] = {"gui_font.tga", "gui_font2.tga", "gui_font3.tga"};

struct CellInk {
    int count = 0;                 // texels with alpha above a quarter
    int left = 32, right = -1;     // ink columns within the cell
    int top = 32, bottom = -1;     // ink rows counted from the cell's top edge as seen on screen
};

// The ink of cell g as the text panels address it: column g % 16, row g / 16 from the top;
// the engine takes the first stored row as t = 0, so the cell's top edge (t = (8 - r) / 8) is
// stored row (8 - r) * 32 - 1.
CellInk InkOf(const TgaPixels& atlas, int cell) {
    CellInk ink;
    const int column = cell % 16;
    const int row = cell / 16;
    for (int y = 0; y < 32; ++y) {
        const int stored = (8 - row) * 32 - 1 - y;
        for (int x = 0; x < 32; ++x) {
            const size_t p = (static_cast<size_t>(stored) * atlas.width + column * 32 + x) * 4;
            if (atlas.pixels[p + 3] > 64) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

class FontAtlas : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(ReadTga(GetParam(), &atlas)); }
    TgaPixels atlas;
};

TEST_P(FontAtlas, IsWhiteWithAlphaAtTheCellGridSize) {
    EXPECT_EQ(atlas.width, 512);
    EXPECT_EQ(atlas.height, 256);
    ASSERT_EQ(atlas.bitsPerPixel, 32);
    for (size_t p = 0; p < atlas.pixels.size(); p += 4) {
        if (atlas.pixels[p + 3] > 0) {
            ASSERT_EQ(atlas.pixels[p], 255);
            ASSERT_EQ(atlas.pixels[p + 1], 255);
            ASSERT_EQ(atlas.pixels[p + 2], 255);
        }
    }
}

// Every character the text panels map to a cell finds ink there; the space cells and the
// cells after the table are empty.
TEST_P(FontAtlas, CellsHoldTheirCharacters) {
    const char* printable =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-=_+;:!\"$%^&*()#@'~[]{}\\|,./<>?"
        "\xA3\xAE\xA9\xB0\xB7\x95";
    for (const char* c = printable; *c != '\0'; ++c) {
        const int cell = TextPanel::GlyphFor(static_cast<uint8_t>(*c));
        EXPECT_GT(InkOf(atlas, cell).count, 3) << "character " << *c << " in cell " << cell;
    }
    EXPECT_EQ(InkOf(atlas, TextPanel::GlyphFor(' ')).count, 0);
    for (int cell : {74, 75, 76, 77, 78, 79, 106, 115, 127}) {
        EXPECT_EQ(InkOf(atlas, cell).count, 0) << "blank cell " << cell;
    }
}

// Shapes that tell neighbouring cells apart, so an atlas drawn one cell off, or upside down,
// fails: a bar and an exclamation mark are narrow and tall, a minus wide and flat, the underscore sits low, the caret high,
// and every glyph is centred in its cell for the 0.8 advance and narrower than it.
struct GlyphShape {
    char character;
    bool tallNarrow;
    bool wideFlat;
    int inkTopAtLeast;     // -1: no bound
    int inkBottomAtMost;   // -1: no bound
};

constexpr GlyphShape kShapes[] = {
    {'|', true, false, -1, -1},  {'!', true, false, -1, -1}, {'-', false, true, 10, 24},
    {'_', false, true, 18, -1},  {'^', false, false, -1, 18},
    {'.', false, false, 16, -1}, {'\'', false, false, -1, 16},
};

TEST_P(FontAtlas, GlyphsHaveTheirShapes) {
    for (const GlyphShape& shape : kShapes) {
        const CellInk ink = InkOf(atlas, TextPanel::GlyphFor(static_cast<uint8_t>(shape.character)));
        ASSERT_GT(ink.count, 0) << shape.character;
        const int w = ink.right - ink.left + 1;
        const int h = ink.bottom - ink.top + 1;
        if (shape.tallNarrow) {
            EXPECT_GT(h, 2 * w) << shape.character;
        }
        if (shape.wideFlat) {
            EXPECT_GT(w, 2 * h) << shape.character;
        }
        if (shape.inkTopAtLeast >= 0) {
            EXPECT_GE(ink.top, shape.inkTopAtLeast) << shape.character;
        }
        if (shape.inkBottomAtMost >= 0) {
            EXPECT_LE(ink.bottom, shape.inkBottomAtMost) << shape.character;
        }
    }
    for (const char* c = "AHMOWXm08#"; *c != '\0'; ++c) {
        const CellInk ink = InkOf(atlas, TextPanel::GlyphFor(static_cast<uint8_t>(*c)));
        EXPECT_LT(ink.right - ink.left + 1, 26) << *c << " is wider than the 0.8 advance";
        EXPECT_NEAR((ink.left + ink.right) / 2.0, 15.5, 2.0) << *c << " is not centred";
    }
}

INSTANTIATE_TEST_SUITE_P(Data, FontAtlas, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string("font") + std::to_string(info.index + 1);
                         });

// ---- models ----

struct ModelFrames {
    const char* name;
    int frames;
};

constexpr ModelFrames kModels[] = {
    {"tunnik.hmd", 32},          {"light.hmd", 32},   {"logo\\tunnik.hmd", 9},
    {"keys.hmd", 1},             {"door.hmd", 1},     {"spikes.hmd", 1},
    {"platform.hmd", 1},         {"platform_collapse.hmd", 8}, {"foot.hmd", 1},
    {"enemy_bat.hmd", 8},        {"enemy_urchin.hmd", 8},
    {"enemy_bat2.hmd", 8},       {"enemy_urchin2.hmd", 8},
    {"logo\\keyboard.hmd", 1},   {"logo\\3d.hmd", 1},
};

void PrintTo(const ModelFrames& model, std::ostream* out) { *out << model.name; }

class ModelFile : public testing::TestWithParam<ModelFrames> {};

// The frame count the game's animation expects, and every frame shaped like frame 0 so any
// two frames blend.
TEST_P(ModelFile, HasItsFrames) {
    const std::unique_ptr<Model> model = ReadModel(GetParam().name);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->frameCount, GetParam().frames);
    const Mesh* first = model->Frame(0);
    ASSERT_GT(first->triangleCount, 0);
    ASSERT_EQ(first->texTriangleCount, first->triangleCount);
    for (int f = 1; f < model->frameCount; ++f) {
        ASSERT_EQ(model->Frame(f)->vertexCount, first->vertexCount) << "frame " << f;
    }
    // Texture coordinates within the skin, normals of unit absolute sum as the reader leaves them.
    model->Interpolate(0, 0, 0.0f);
    for (const ModelVertex& v : model->vertices) {
        ASSERT_TRUE(v.u >= -0.01f && v.u <= 1.01f && v.v >= -0.01f && v.v <= 1.01f) << v.u << "," << v.v;
        ASSERT_NEAR(std::fabs(v.normal.x) + std::fabs(v.normal.y) + std::fabs(v.normal.z), 1.0f, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Data, ModelFile, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<ModelFrames>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// The hero stands on y = 0 about 36 tall in every frame, and the door is the doorway's height.
TEST(ModelFile, HeroAndDoorSizes) {
    const std::unique_ptr<Model> hero = ReadModel("tunnik.hmd");
    ASSERT_NE(hero, nullptr);
    for (int f : {0, 6, 12, 16, 22}) {
        const Mesh* m = hero->Frame(f);
        EXPECT_NEAR(m->boundsMin.y, 0.0f, 1.5f) << "frame " << f;
        EXPECT_NEAR(m->boundsMax.y - m->boundsMin.y, 36.0f, 2.5f) << "frame " << f;
    }
    const std::unique_ptr<Model> door = ReadModel("door.hmd");
    ASSERT_NE(door, nullptr);
    EXPECT_NEAR(door->Frame(0)->boundsMin.y, 0.0f, 0.01f);
    EXPECT_NEAR(door->Frame(0)->boundsMax.y, 80.0f, 0.01f);
}

// ---- the title keyboard ----

constexpr int kKeyBase = 117;  // first corner of key 0 in the vertex array
constexpr int kKeyCorners = 24;

struct KeyState {
    int key;
    float down;
    float up;
};

// State index -> model key and its limits, as the title screen moves them.
constexpr KeyState kKeyStates[32] = {
    {0, 0.297f, 0.497f},  {2, 0.297f, 0.497f},  {3, 0.297f, 0.497f},  {4, 0.297f, 0.497f},
    {5, 0.297f, 0.497f},  {6, 0.297f, 0.497f},  {7, 0.297f, 0.497f},  {8, 0.297f, 0.497f},
    {9, 0.297f, 0.497f},  {10, 0.297f, 0.497f}, {11, 0.297f, 0.497f}, {12, 0.297f, 0.497f},
    {13, 0.297f, 0.497f}, {14, 0.297f, 0.497f}, {15, 0.297f, 0.497f}, {16, 0.297f, 0.497f},
    {17, 0.297f, 0.498f}, {18, 0.297f, 0.497f}, {19, 0.297f, 0.498f}, {24, 0.598f, 0.798f},
    {25, 0.598f, 0.798f}, {26, 0.598f, 0.798f}, {1, 0.598f, 0.798f},  {20, 0.598f, 0.798f},
    {21, 0.598f, 0.798f}, {22, 0.598f, 0.798f}, {23, 0.598f, 0.798f}, {27, 0.598f, 0.798f},
    {28, 0.598f, 0.798f}, {29, 0.598f, 0.798f}, {30, 0.598f, 0.798f}, {31, 0.598f, 0.798f},
};

// The title's fixed view: 60 degrees, 4:3, eye at the origin looking down -z, the keyboard
// drawn at (-0.1, -1.6, -19.0); screen in 800 x 600 units from the top left.
void Project(const Vec3& p, float* sx, float* sy) {
    const float x = p.x - 0.1f;
    const float y = p.y - 1.6f;
    const float depth = 19.0f - p.z;
    const float t = std::tan(30.0f * 3.14159265f / 180.0f);
    *sx = 400.0f + 400.0f * x / (depth * t * 4.0f / 3.0f);
    *sy = 300.0f - 300.0f * y / (depth * t);
}

class Keyboard : public testing::Test {
protected:
    void SetUp() override {
        model = ReadModel("logo\\keyboard.hmd");
        ASSERT_NE(model, nullptr);
        model->Interpolate(0, 0, 0.0f);
        ASSERT_EQ(model->triangleCount, 39u + 32u * 8u);
    }
    std::unique_ptr<Model> model;
};

TEST_F(Keyboard, EveryKeyIsFlatAtItsUpperLimit) {
    for (const KeyState& state : kKeyStates) {
        const float z = model->vertices[kKeyBase + kKeyCorners * state.key].position.z;
        for (int c = 0; c < kKeyCorners; ++c) {
            ASSERT_EQ(model->vertices[kKeyBase + kKeyCorners * state.key + c].position.z, z)
                << "key " << state.key << " corner " << c;
        }
        EXPECT_GE(z, state.down - 1e-4f) << "key " << state.key;
        EXPECT_LE(z, state.up + 1e-4f) << "key " << state.key;
    }
}

// White key s fills the highlight quad at (164 + 32s, 395), 28 x 65, and black keys stand over
// the gaps between white keys, above the white keys' lower part.
TEST_F(Keyboard, KeysLieUnderTheirHighlights) {
    for (int s = 0; s < 32; ++s) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (int c = 0; c < kKeyCorners; ++c) {
            float sx, sy;
            Project(model->vertices[kKeyBase + kKeyCorners * kKeyStates[s].key + c].position, &sx, &sy);
            x0 = std::min(x0, sx);
            x1 = std::max(x1, sx);
            y0 = std::min(y0, sy);
            y1 = std::max(y1, sy);
        }
        if (s < 19) {
            EXPECT_GE(x0, 164.0f + 32 * s - 0.1f) << "state " << s;
            EXPECT_LE(x1, 192.0f + 32 * s + 0.1f) << "state " << s;
            EXPECT_GT(x1 - x0, 25.0f) << "state " << s;
            EXPECT_GE(y0, 394.9f) << "state " << s;
            EXPECT_LE(y1, 460.1f) << "state " << s;
            EXPECT_GT(y1 - y0, 60.0f) << "state " << s;
        } else {
            // Over the boundary between two white columns, in the upper part of the keys.
            const float centre = (x0 + x1) / 2;
            const float offset = std::fmod(centre - 194.0f + 3200.0f, 32.0f);
            EXPECT_LE(std::min(offset, 32.0f - offset), 5.0f) << "state " << s << " at " << centre;
            EXPECT_GT(x0, 164.0f) << "state " << s;
            EXPECT_LT(x1, 768.0f) << "state " << s;
            EXPECT_GT(y0, 390.0f) << "state " << s;
            EXPECT_LT(y1, 445.0f) << "state " << s;
        }
    }
}

// Black states run left to right, as the white ones do.
TEST_F(Keyboard, BlackStatesRunLeftToRight) {
    float previous = -1;
    for (int s = 19; s < 32; ++s) {
        float sx, sy;
        Project(model->vertices[kKeyBase + kKeyCorners * kKeyStates[s].key].position, &sx, &sy);
        EXPECT_GT(sx, previous) << "state " << s;
        previous = sx;
    }
}

// ---- scenes ----

struct SceneNames {
    const char* file;
    std::vector<const char*> objects;   // looked up by exact name
    std::vector<const char*> entities;  // looked up by exact name
    std::vector<const char*> prefixes;  // at least one entity with each prefix
};

const SceneNames kScenes[] = {
    {"logo\\logo.hlc",
     {"clouds", "plant1", "plant2", "plant3", "plant4", "plant5", "plant6", "bushes",
      "tree_leaves", "tree_trunk"},
     {"smoke"},
     {"light"}},
    {"levels\\end.hlc", {}, {"foot", "player_prop"}, {"light"}},
    {"levels\\done.hlc", {}, {"player_dance"}, {"light"}},
    {"levels\\world.hlc", {}, {"player_dance"}, {"light"}},
    {"levels\\01.hlc", {"finish"}, {"player", "exit"}, {"key", "light"}},
};

void PrintTo(const SceneNames& scene, std::ostream* out) { *out << scene.file; }

class Scene : public testing::TestWithParam<SceneNames> {};

TEST_P(Scene, HasItsNamedObjectsAndEntities) {
    const SceneNames& scene = GetParam();
    auto location = std::make_unique<Location>();
    PackageSystem packages;
    ASSERT_TRUE(location->Load(&packages, scene.file));
    EXPECT_GT(std::strlen(location->name), 0u) << "the level bar shows the name";
    for (const char* object : scene.objects) {
        bool found = false;
        for (int i = 0; i < location->objectCount; ++i) {
            found = found || std::strcmp(location->objects[i]->name, object) == 0;
        }
        EXPECT_TRUE(found) << "object " << object;
    }
    for (const char* entity : scene.entities) {
        EXPECT_GE(location->FindEntity(entity), 0) << "entity " << entity;
    }
    for (const char* prefix : scene.prefixes) {
        EXPECT_GE(location->FindEntityPrefix(prefix), 0) << "entity " << prefix << "...";
    }
    // Every object's texture is in the data folder, and every object has its lightmap unless
    // it is drawn without one.
    location->lightmaps.Build(*location, true);
    EXPECT_GT(location->lightmaps.lightCount, 0u);
    for (int i = 0; i < location->objectCount; ++i) {
        const LocationObject& object = *location->objects[i];
        TgaPixels pixels;
        EXPECT_TRUE(ReadTga(object.textureName, &pixels)) << object.name << ": " << object.textureName;
        if ((object.model.flags & (MF_NO_LIGHTMAP | MF_HIDDEN)) == 0) {
            EXPECT_NE(location->lightmaps.Corners(i), nullptr) << object.name;
        }
    }
}

TEST(Scene, FirstLevelFinishIsSolidAndBehindTheDoor) {
    auto location = std::make_unique<Location>();
    PackageSystem packages;
    ASSERT_TRUE(location->Load(&packages, "levels\\01.hlc"));
    const int exit = location->FindEntity("exit");
    ASSERT_GE(exit, 0);
    const Vec3 door = location->entities[exit]->position;
    for (int i = 0; i < location->objectCount; ++i) {
        const LocationObject& object = *location->objects[i];
        if (std::strcmp(object.name, "finish") != 0) {
            continue;
        }
        EXPECT_TRUE(object.model.flags & MF_SOLID);
        const Mesh* m = object.model.Frame(0);
        // The door (64 wide in x, 16 deep in z, 80 high) stands just in front of it (+z).
        EXPECT_GT(door.z, m->boundsMax.z);
        EXPECT_LT(door.z - 8.0f - m->boundsMax.z, 20.0f);
        EXPECT_GE(m->boundsMin.x, door.x - 32.0f);
        EXPECT_LE(m->boundsMax.x, door.x + 32.0f);
        EXPECT_NEAR(m->boundsMin.y, door.y, 0.5f);
        EXPECT_LE(m->boundsMax.y, door.y + 80.0f);
        return;
    }
    FAIL() << "no finish object";
}

INSTANTIATE_TEST_SUITE_P(Data, Scene, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<SceneNames>& info) {
                             std::string name;
                             for (const char* c = info.param.file; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

}  // namespace
