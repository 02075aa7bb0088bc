// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on the level location in a real window: LOCATION_LOAD loads a location and
// caches its texture set, refusing names that leave the data folder; LMAP_QUALITY and
// LMAP_BUILD bake lightmap sheets that read back as the store's images; VID_RESTART brings the
// textures and the sheets back into the new context; a stored "HLLM" chunk is uploaded when
// the file is read; VID_PURGE empties the texture cache. The load, bake and restart cases run
// on a small hand-made level and on a generated one with many objects sharing two textures.
#include "core/Commands.h"
#include "base/ByteWriter.h"
#include "base/Console.h"
#include "base/Timer.h"
#include "core/VideoRestart.h"
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "formats/TgaWriter.h"
#include "platform/Renderer.h"
#include "platform/System.h"
#include "render/LightmapTextures.h"
#include "render/TextureCache.h"
#include "resources/PackageSystem.h"
#include "world/Lightmapper.h"
#include "world/Location.h"
#include "tests/DisplayGuard.h"
#include "tests/world/LightmapScenes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One level of the table: the file, what loading it gives, and its bake.
struct LevelCase {
    const char* file;
    const char* name;
    int objects;
    std::array<const char*, 2> textures;  // the texture set, as the cache names it
    const char* qualityArgument;          // LMAP_QUALITY's argument (a tenth is the quality)
    float quality;
    const char* qualityLine;
    uint32_t lights;
};

const LevelCase kLevels[] = {
    // Two objects, one of them naming its texture with a leading ".\".
    {"levels\\cmd.hlc", "Command level", 2, {"textures\\floor.tga", "textures\\stone.tga"}, "5",
     0.5f, "Lightmap quality set to 0.50", 1},
    // A floor and forty boxes sharing two textures, six lights.
    {"levels\\generated.hlc", "Generated level", 41, {"textures\\floor.tga", "textures\\box.tga"},
     "2", 0.2f, "Lightmap quality set to 0.20", 6},
};

// Index of the cache slot holding the name (the cache keeps names in lower case), or -1.
int CacheSlot(const char* name) {
    for (int i = 0; i < kMaxTextures; ++i) {
        if (strcasecmp(textureCache.names[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

bool LogHas(const std::string& text) {
    for (const auto& line : console.log) {
        if (text == line) {
            return true;
        }
    }
    return false;
}

// The sheet as GL holds it, read back from its texture.
std::vector<uint8_t> ReadBack(uint32_t texture) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSheetBytes));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Every sheet in use is a sheet-sized texture of the current context holding the store's
// image (a stale name would be missing or some other texture), and no name follows them.
void ExpectSheetsUploaded(const Lightmapper& store) {
    ASSERT_GT(store.sheetCount, 0u);
    for (uint32_t s = 0; s < store.sheetCount; ++s) {
        ASSERT_NE(store.sheetTextures[s], 0u) << "sheet " << s;
        ASSERT_EQ(glIsTexture(store.sheetTextures[s]), GL_TRUE) << "sheet " << s;
        glBindTexture(GL_TEXTURE_2D, store.sheetTextures[s]);
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        // The read-back below fills a buffer of one sheet: a texture of another size fails here.
        ASSERT_EQ(width, kSheetSide) << "sheet " << s;
        ASSERT_EQ(height, kSheetSide) << "sheet " << s;
        EXPECT_TRUE(ReadBack(store.sheetTextures[s]) == store.sheetImages[s]) << "sheet " << s;
    }
    if (store.sheetCount < static_cast<uint32_t>(kMaxSheets)) {
        EXPECT_EQ(store.sheetTextures[store.sheetCount], 0u);
    }
}

// Everything the tests change outside their own folder, taken when the fixture is made and
// put back when it goes, however the test ended (skipped, failed in SetUp or in the body).
// The data folder of the test is removed last, from the working folder it was made in.
struct SavedState {
    fs::path workingFolder = fs::current_path();
    char packageFolder[sizeof(packageSystem.folder)] = {};
    PackageSystem* cachePackages = textureCache.packages;
    bool messageBoxes = messageBoxesShown;
    SheetTextureHooks hooks = sheetTextureHooks;
    VideoMode videoMode = lastWorkingVideoMode;
    VideoSettings video = renderer.video;
    Timer clock = timer;
    float lightmapQuality = levelLocation.lightmaps.quality;
    Console consoleState = console;
    fs::path dataFolder;

    explicit SavedState(fs::path folder) : dataFolder(std::move(folder)) {
        std::memcpy(packageFolder, packageSystem.folder, sizeof(packageFolder));
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

    ~SavedState() {
        std::error_code ignored;
        fs::current_path(workingFolder, ignored);
        std::memcpy(packageSystem.folder, packageFolder, sizeof(packageFolder));
        textureCache.packages = cachePackages;
        messageBoxesShown = messageBoxes;
        sheetTextureHooks = hooks;
        lastWorkingVideoMode = videoMode;
        renderer.video = video;
        timer = clock;
        levelLocation.lightmaps.quality = lightmapQuality;
        console = consoleState;
        fs::remove_all(dataFolder, ignored);
    }
};

class LocationCommands : public ::testing::Test {
protected:
    // One folder per test: CTest runs the tests of this suite side by side.
    const fs::path folder = "location_commands_" + std::to_string(getpid());
    SavedState saved{folder};
    bool windowOpened = false;

    void SetUp() override {
        REQUIRE_DISPLAY();
        messageBoxesShown = false;
        windowOpened = true;
        ASSERT_EQ(renderer.Create("Halvek2", 640, 480, 0), 1);
        InstallSheetTextureUpload();
        RememberVideoMode();
        timer.Init(TIMER_PERFORMANCE_COUNTER);
        WriteData();
        std::snprintf(packageSystem.folder, sizeof(packageSystem.folder), "%s",
                      folder.string().c_str());
        textureCache.packages = &packageSystem;
        textureCache.Purge();
        levelLocation.Clear();
        levelLocation.lightmaps.Release();
        levelLocation.lightmaps.quality = 0.1f;
        console.Clear();
    }

    // The GL objects go while their context still exists; SavedState restores the rest.
    void TearDown() override {
        if (!windowOpened) {
            return;
        }
        textureCache.Purge();
        levelLocation.lightmaps.Release();
        levelLocation.Clear();
        renderer.Destroy();
    }

    // The pictures and the two levels of the table.
    void WriteData() {
        fs::remove_all(folder);
        fs::create_directories(folder / "levels");
        fs::create_directories(folder / "textures");
        TgaImage image;
        image.width = 4;
        image.height = 4;
        image.bitsPerPixel = 24;
        image.pixels.assign(4 * 4 * 3, 200);
        for (const char* name : {"floor.tga", "stone.tga", "box.tga"}) {
            ASSERT_TRUE(WriteTga((folder / "textures" / name).string(), image, false)) << name;
        }
        LocationData level;
        level.name = "Command level";
        level.objects = {
            {"floor", "textures\\floor.tga", BoxModel({-10, -1, -10}, {10, 0, 10})},
            {"pillar", ".\\textures\\stone.tga", BoxModel({0, 0, 0}, {1, 5, 1})},
        };
        level.entities = {{"light01", {0, 8, 0}, {}, "dist=30"}};
        ASSERT_TRUE(WriteLocation((folder / "levels" / "cmd.hlc").string(), level));
        ASSERT_TRUE(WriteLocation((folder / "levels" / "generated.hlc").string(), Generated()));
    }

    static LocationData Generated() {
        SceneRecipe scene;
        scene.boxes = 40;
        scene.lights = 6;
        LocationData level = GenerateScene(scene);
        level.name = "Generated level";
        return level;
    }
};

TEST_F(LocationCommands, LoadCachesTheTextureSet) {
    for (const LevelCase& level : kLevels) {
        SCOPED_TRACE(level.file);
        RunCommand((std::string("LOCATION_LOAD ") + level.file).c_str());
        EXPECT_STREQ(levelLocation.name, level.name);
        EXPECT_EQ(levelLocation.objectCount, level.objects);
        EXPECT_TRUE(
            std::regex_match(console.log[0], std::regex("Texture set cached \\(\\d+ms\\)")))
            << console.log[0];
        // Every texture of the set is in the cache, loaded (not remembered as missing).
        for (const char* name : level.textures) {
            const int slot = CacheSlot(name);
            ASSERT_GE(slot, 0) << name;
            EXPECT_NE(textureCache.textures[slot], 0u) << name;
        }
    }
}

TEST_F(LocationCommands, LoadPassesTheRestOfTheLine) {
    RunCommand("LOCATION_LOAD levels\\cmd.hlc");
    const uint16_t loaded = levelLocation.objectCount;
    ASSERT_GT(loaded, 0);
    // Two spaces: the name keeps one leading space, so no such file is found; the location
    // already loaded stays and the console says why nothing changed.
    RunCommand("LOCATION_LOAD  levels\\cmd.hlc");
    EXPECT_EQ(levelLocation.objectCount, loaded);
    EXPECT_STREQ(console.log[0], "Could not load location  levels\\cmd.hlc");
}

// Names from a command and from a location's objects that would leave the data folder are
// refused before any file is opened, each with one line naming it: the files outside, a
// valid location and a valid picture, are never read.
TEST_F(LocationCommands, NamesLeavingTheDataFolderAreRefused) {
    const fs::path outside = folder.string() + "_outside";
    struct RemoveOutside {
        fs::path path;
        ~RemoveOutside() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeOutside{outside};
    fs::create_directories(outside);
    fs::copy_file(folder / "levels" / "cmd.hlc", outside / "x.hlc");
    fs::copy_file(folder / "textures" / "floor.tga", outside / "secret.tga");
    const std::string secret = "..\\" + outside.filename().string() + "\\secret.tga";
    LocationData level;
    level.name = "Escaping textures";
    level.objects = {{"floor", secret, BoxModel({-10, -1, -10}, {10, 0, 10})}};
    ASSERT_TRUE(WriteLocation((folder / "levels" / "escape.hlc").string(), level));

    const std::string escape = "..\\" + outside.filename().string() + "\\x.hlc";
    RunCommand(("LOCATION_LOAD " + escape).c_str());
    EXPECT_EQ(levelLocation.objectCount, 0);
    EXPECT_TRUE(LogHas("Data name " + escape + " refused: it has a '..' part"));
    EXPECT_STREQ(console.log[0], ("Could not load location " + escape).c_str());

    RunCommand("LOCATION_LOAD levels\\escape.hlc");
    ASSERT_EQ(levelLocation.objectCount, 1);
    const int slot = CacheSlot(secret.c_str());
    ASSERT_GE(slot, 0);
    EXPECT_EQ(textureCache.textures[slot], 0u) << "the picture outside was loaded";
    EXPECT_TRUE(LogHas("Data name " + secret + " refused: it has a '..' part"));
}

TEST_F(LocationCommands, QualityAndBuildBakeTheLightmaps) {
    for (const LevelCase& level : kLevels) {
        SCOPED_TRACE(level.file);
        RunCommand((std::string("LOCATION_LOAD ") + level.file).c_str());
        RunCommand((std::string("LMAP_QUALITY ") + level.qualityArgument).c_str());
        EXPECT_FLOAT_EQ(levelLocation.lightmaps.quality, level.quality);
        EXPECT_STREQ(console.log[0], level.qualityLine);
        RunCommand("LMAP_BUILD");
        EXPECT_TRUE(
            std::regex_match(console.log[0], std::regex("Lightmaps processed \\(\\d+ms\\)")))
            << console.log[0];
        EXPECT_EQ(levelLocation.lightmaps.lightCount, level.lights);
        EXPECT_NE(levelLocation.lightmaps.Corners(0), nullptr);
        ExpectSheetsUploaded(levelLocation.lightmaps);
    }
}

TEST_F(LocationCommands, RestartRebuildsTexturesAndLightmapSheets) {
    for (const LevelCase& level : kLevels) {
        SCOPED_TRACE(level.file);
        RunCommand((std::string("LOCATION_LOAD ") + level.file).c_str());
        RunCommand((std::string("LMAP_QUALITY ") + level.qualityArgument).c_str());
        RunCommand("LMAP_BUILD");
        ASSERT_GT(levelLocation.lightmaps.sheetCount, 0u);
        const uint32_t oldWindow = renderer.windowId;
        RunCommand("VID_RESTART");
        ASSERT_NE(renderer.windowId, oldWindow);
        // The new context holds the level's textures and the lightmap sheets again.
        for (const char* name : level.textures) {
            const int slot = CacheSlot(name);
            ASSERT_GE(slot, 0) << name;
            EXPECT_EQ(glIsTexture(textureCache.textures[slot]), GL_TRUE) << name;
        }
        ExpectSheetsUploaded(levelLocation.lightmaps);
    }
}

TEST_F(LocationCommands, StoredLightmapsAreUploadedOnLoad) {
    ASSERT_TRUE(WriteFileBytes((folder / "levels" / "baked.hlc").string(),
                               EncodeBakedLocation(Generated(), 0.2f)));
    RunCommand("LOCATION_LOAD levels\\baked.hlc");
    ASSERT_NE(levelLocation.lightmaps.Corners(0), nullptr);
    ExpectSheetsUploaded(levelLocation.lightmaps);
    // A file without lightmaps leaves none behind.
    RunCommand("LOCATION_LOAD levels\\generated.hlc");
    EXPECT_EQ(levelLocation.lightmaps.sheetCount, 0u);
    EXPECT_EQ(levelLocation.lightmaps.sheetTextures[0], 0u);
    EXPECT_EQ(levelLocation.lightmaps.Corners(0), nullptr);
}

TEST_F(LocationCommands, PurgeEmptiesTheCache) {
    RunCommand("LOCATION_LOAD levels\\cmd.hlc");
    ASSERT_GE(CacheSlot("textures\\floor.tga"), 0);
    RunCommand("VID_PURGE");
    for (const char* name : kLevels[0].textures) {
        EXPECT_EQ(CacheSlot(name), -1) << name;
    }
}

}  // namespace
