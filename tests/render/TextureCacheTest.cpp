// SPDX-License-Identifier: GPL-3.0-or-later
// Texture cache under a real GL context: one load per name whatever its letter case, missing
// files remembered, failed decodes retried, mipmaps for 24-bit images only, uploads that keep
// the pixels, a fresh load after a purge, and the full cache.
#include "render/TextureCache.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/ByteWriter.h"
#include "base/Console.h"
#include "formats/PackageWriter.h"
#include "formats/TgaWriter.h"
#include "resources/PackageSystem.h"
#include "tests/DisplayGuard.h"

namespace {

namespace fs = std::filesystem;

// Only red is constant. Green, blue and alpha change with the pixel index, so swapped channels or
// shifted rows show up when an upload is read back. Alpha starts at 100, so the small 32-bit
// images made here are not opaque.
TgaImage Solid(int width, int height, int bits, uint8_t red) {
    TgaImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    for (int i = 0; i < width * height; ++i) {
        image.pixels.push_back(red);
        image.pixels.push_back(static_cast<uint8_t>(i * 10));
        image.pixels.push_back(static_cast<uint8_t>(255 - i));
        if (bits == 32) {
            image.pixels.push_back(static_cast<uint8_t>(100 + i));
        }
    }
    return image;
}

// A hidden window with a GL context, and a data folder of the test's own.
class TextureCacheTest : public ::testing::Test {
protected:
    // A failing ASSERT ends SetUp but TearDown still runs, which is why the window and context
    // start as null and are checked there.
    void SetUp() override {
        REQUIRE_DISPLAY();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("texture cache", 0, 0, 64, 64,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::string("texcache_") + info->name();
        // Names of parameterised tests contain a slash, as in
        // "KeepsPixelsAndMipmapsOnlyTwentyFourBit/rle24". Left in, it would make a nested folder,
        // and removing that would leave its parent behind.
        for (char& c : folder) {
            if (c == '/') {
                c = '_';
            }
        }
        // A run that was cut short may have left files, and a stray picture would break the tests
        // that rely on a file being missing.
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.c_str());
        cache.packages = &packages;
    }
    void TearDown() override {
        // Deleting textures needs the GL context, so the purge comes before the context goes.
        cache.Purge();
        if (context != nullptr) {
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    // The ASSERT leaves this helper, not the calling test. A failed write is reported, and the
    // test then goes on without the file.
    void WriteImage(const std::string& name, const TgaImage& image, bool rle) {
        ASSERT_TRUE(WriteTga(folder + "/" + name, image, rle));
    }
    static GLint BoundTexture() {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        return bound;
    }
    // Reads level 0 of whatever texture is bound, in the layout of `like`, so the result can be
    // compared directly with its pixels.
    static std::vector<uint8_t> ReadBack(const TgaImage& like) {
        std::vector<uint8_t> pixels(like.pixels.size(), 0);
        // The default pack alignment of 4 would pad the 6-byte rows of a 2-pixel RGB image to 8
        // and write past the end of the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, like.bitsPerPixel == 32 ? GL_RGBA : GL_RGB,
                      GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string folder;
    PackageSystem packages;
    // Declared after `packages`, so it is destroyed before the object it points to.
    TextureCache cache;
};

// Names are folded to lower case before they are compared and stored, so a second spelling finds
// the first one's slot.
TEST_F(TextureCacheTest, TwoSpellingsLoadOnce) {
    WriteImage("gui_font.tga", Solid(2, 2, 32, 50), false);
    ASSERT_EQ(cache.Bind("gui_font.tga"), 1);
    const GLint first = BoundTexture();
    EXPECT_NE(first, 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Without the file, only the cached texture can answer the second bind.
    fs::remove(folder + "/gui_font.tga");
    // Unbound on purpose: the second call has to bind the cached texture again, not just find it
    // still bound.
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(cache.Bind("GUI_Font.TGA"), 1);
    EXPECT_EQ(BoundTexture(), first);
    EXPECT_STREQ(cache.names[0], "gui_font.tga");
    EXPECT_STREQ(cache.names[1], "");
    EXPECT_EQ(packages.data, nullptr) << "the file buffer is released after the upload";
}

// A missing file takes a slot with texture 0. The first bind returns 0; later ones find the name,
// return 1 and draw untextured without asking for the file.
TEST_F(TextureCacheTest, MissingFileIsLookedUpOnce) {
    EXPECT_EQ(cache.Bind("GUI\\Nothing.tga"), 0);
    EXPECT_STREQ(cache.names[0], "gui\\nothing.tga");
    EXPECT_EQ(cache.textures[0], 0u);
    // Once the file appears it is still not looked for: texturing is just turned off.
    fs::create_directories(folder + "/gui");
    WriteImage("gui/nothing.tga", Solid(2, 2, 24, 1), false);
    // The file now lies where this name would be looked up, so finding texture 0 in the slot shows
    // that no second lookup took place.
    EXPECT_EQ(cache.Bind("gui\\nothing.tga"), 1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(cache.textures[0], 0u);
    EXPECT_STREQ(cache.names[1], "");
}

// A picture that cannot be used, or is missing, is named once with the reason, however often
// it is bound (the draws bind their textures every frame).
TEST_F(TextureCacheTest, AnUnusablePictureIsNamedOnce) {
    // Five bytes are fewer than a Targa header's 18, so the file is found but cannot be decoded.
    ASSERT_TRUE(WriteFileBytes(folder + "/bad.tga", {0, 0, 2, 0, 1}));
    console.Clear();
    // The two names take different paths: gone.tga is remembered in a slot, while bad.tga is
    // loaded and fails again at each bind. The second must still be reported just once.
    for (int frame = 0; frame < 4; ++frame) {
        cache.Bind("bad.tga");
        cache.Bind("gone.tga");
    }
    std::vector<std::string> lines;
    // Walks from the highest index down because the newest line is at index 0. This puts the lines
    // in the order they were written.
    for (int i = kConsoleLines - 1; i >= 0; --i) {
        if (console.log[i][0] != '\0') {
            lines.push_back(console.log[i]);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Data file bad.tga is not a Targa picture the game can read",
                         "Data file gone.tga is missing"}));
}

// Unlike a missing file, one that fails to decode takes no slot, so a repaired file is picked up
// at the next bind without a purge.
TEST_F(TextureCacheTest, FailedDecodeIsRetried) {
    ASSERT_TRUE(WriteFileBytes(folder + "/bad.tga", {0, 0, 2, 0, 1}));
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(cache.Bind("bad.tga"), 0);
    EXPECT_STREQ(cache.names[0], "") << "the slot stays free";
    // A failed bind returns before it touches the GL state: texturing stays as it was.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    WriteImage("bad.tga", Solid(2, 2, 24, 9), true);
    EXPECT_EQ(cache.Bind("bad.tga"), 1);
    EXPECT_NE(cache.textures[0], 0u);
    EXPECT_EQ(BoundTexture(), static_cast<GLint>(cache.textures[0]));
}

// Having nothing to load counts as success: both cases return 1, turn texturing off and leave the
// slots alone.
TEST_F(TextureCacheTest, WithoutPackagesOrNameTexturingIsOff) {
    glEnable(GL_TEXTURE_2D);
    EXPECT_EQ(cache.Bind(nullptr), 1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    TextureCache detached;
    // The null name has just turned texturing off, so it is switched on again to show that the
    // second bind turns it off too.
    glEnable(GL_TEXTURE_2D);
    EXPECT_EQ(detached.Bind("gui_font.tga"), 1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_STREQ(detached.names[0], "");
}

// The name has exactly as many characters as a slot has bytes, which leaves no room for the
// terminator. It is refused rather than cut, since a cut name could match another file's.
TEST_F(TextureCacheTest, NameTooLongForASlotFails) {
    const std::string name(kTextureNameSize, 'n');
    EXPECT_EQ(cache.Bind(name.c_str()), 0);
    EXPECT_STREQ(cache.names[0], "");
}

TEST_F(TextureCacheTest, PurgeDeletesAndTheNextBindLoadsAgain) {
    WriteImage("a.tga", Solid(2, 2, 32, 10), false);
    WriteImage("b.tga", Solid(2, 2, 32, 20), false);
    ASSERT_EQ(cache.Bind("a.tga"), 1);
    ASSERT_EQ(cache.Bind("b.tga"), 1);
    // Fills slot 2 with a name that has no texture, so the purge has to clear remembered misses as
    // well as loaded pictures.
    EXPECT_EQ(cache.Bind("missing.tga"), 0);
    const GLuint oldA = cache.textures[0];
    const GLuint oldB = cache.textures[1];
    cache.Purge();
    EXPECT_FALSE(glIsTexture(oldA));
    EXPECT_FALSE(glIsTexture(oldB));
    // The ASSERTs stop at the first bad slot instead of repeating the failure for the rest of the
    // table.
    for (int slot = 0; slot < kMaxTextures; ++slot) {
        ASSERT_STREQ(cache.names[slot], "") << slot;
        ASSERT_EQ(cache.textures[slot], 0u) << slot;
    }
    // The file changed meanwhile: the new texture holds the new pixels.
    const TgaImage changed = Solid(2, 2, 32, 99);
    WriteImage("b.tga", changed, false);
    ASSERT_EQ(cache.Bind("b.tga"), 1);
    // b.tga was in slot 1 before the purge. It now gets slot 0, because slots are filled in the
    // order of binding.
    EXPECT_STREQ(cache.names[0], "b.tga");
    EXPECT_NE(cache.textures[0], 0u);
    EXPECT_TRUE(glIsTexture(cache.textures[0]));
    EXPECT_EQ(ReadBack(changed), changed.pixels);
}

// Missing names use up slots just as pictures do, so a full cache can be built without creating a
// file for each slot.
TEST_F(TextureCacheTest, FullCacheRefusesNewNames) {
    char name[32];
    for (int i = 0; i < kMaxTextures; ++i) {
        std::snprintf(name, sizeof name, "missing%03d.tga", i);
        ASSERT_EQ(cache.Bind(name), 0);
    }
    WriteImage("present.tga", Solid(2, 2, 24, 5), false);
    // The file exists, so the refusal comes from the lack of a slot. After the purge below the
    // same name loads.
    EXPECT_EQ(cache.Bind("present.tga"), 0);
    // One of the names from the loop in another letter case. It answers 1 with texturing off, as a
    // remembered miss does.
    EXPECT_EQ(cache.Bind("MISSING200.tga"), 1) << "known names still answer";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    cache.Purge();
    EXPECT_EQ(cache.Bind("present.tga"), 1);
}

// An empty name (a location object whose texture name was just ".\") equals the name of
// every free slot, whose texture is 0: it draws untextured without a file lookup and takes no
// slot. Only a full cache has no such slot and refuses it.
struct EmptyNameCase {
    const char* label;
    int filledSlots;  // slots holding names remembered as missing before the bind
    int result;
    bool texturing;   // GL_TEXTURE_2D afterwards (it was enabled before)
};

// Takes the window, folder and cache from the base fixture and adds the case as its parameter.
class EmptyTextureName : public TextureCacheTest,
                         public ::testing::WithParamInterface<EmptyNameCase> {};

TEST_P(EmptyTextureName, MatchesAFreeSlot) {
    const EmptyNameCase& c = GetParam();
    char name[32];
    // New names go into the first free slot, so this fills slots 0 to filledSlots - 1 and leaves
    // filledSlots as the first free one.
    for (int i = 0; i < c.filledSlots; ++i) {
        std::snprintf(name, sizeof name, "missing%03d.tga", i);
        ASSERT_EQ(cache.Bind(name), 0);
    }
    glEnable(GL_TEXTURE_2D);
    EXPECT_EQ(cache.Bind(""), c.result);
    // The refusal by a full cache leaves texturing on, as it was before the bind. A match with a
    // free slot turns it off.
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, c.texturing);
    // With a full cache filledSlots equals kMaxTextures, which is one past the last slot and must
    // not be used as an index.
    if (c.filledSlots < kMaxTextures) {
        EXPECT_STREQ(cache.names[c.filledSlots], "") << "the free slot stays free";
        std::snprintf(name, sizeof name, "missing%03d.tga", c.filledSlots);
        EXPECT_EQ(cache.Bind(name), 0) << "the next new name still gets a slot";
        EXPECT_STREQ(cache.names[c.filledSlots], name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyTextureName,
    ::testing::Values(EmptyNameCase{"emptyCache", 0, 1, false},
                      EmptyNameCase{"someSlotsUsed", 3, 1, false},
                      EmptyNameCase{"lastSlotFree", kMaxTextures - 1, 1, false},
                      EmptyNameCase{"fullCache", kMaxTextures, 0, true}),
    [](const auto& info) { return std::string(info.param.label); });

struct UploadCase {
    const char* label;
    int width;
    int height;
    int bits;
    bool rle;
    bool packaged;
    bool mipmaps;
};

// GoogleTest calls this to show the parameter. Without it the struct would be printed as raw
// bytes.
void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.label; }

class TextureUpload : public TextureCacheTest,
                      public ::testing::WithParamInterface<UploadCase> {};

// Sends one picture through the whole path, from a loose file or a package to GL, and reads it
// back. The cache asks for the same backslash name in both cases, so the source must make no
// difference.
TEST_P(TextureUpload, KeepsPixelsAndMipmapsOnlyTwentyFourBit) {
    const UploadCase& c = GetParam();
    const TgaImage image = Solid(c.width, c.height, c.bits, 77);
    if (c.packaged) {
        ASSERT_TRUE(WritePackage(folder + "/textures.hpk",
                                 {{"tex\\picture.tga", EncodeTga(image, c.rle)}}));
    } else {
        fs::create_directories(folder + "/tex");
        WriteImage("tex/picture.tga", image, c.rle);
    }
    ASSERT_EQ(cache.Bind("tex\\picture.tga"), 1);
    // Must directly follow the bind, since ReadBack reads the texture that is currently bound.
    EXPECT_EQ(ReadBack(image), image.pixels);
    GLint minFilter = 0;
    GLint magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(minFilter, c.mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    GLint levelOneWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    // GL reports a width of 0 for a level that was not defined. With mipmaps, level 1 is half as
    // wide: 4 for the picture of width 8.
    EXPECT_EQ(levelOneWidth, c.mipmaps ? c.width / 2 : 0);
}

// The 2 x 2 picture of 24 bits has rows of 6 bytes. An upload that assumed GL's default alignment
// of 4 would skip to byte 8 for the second row and read the wrong pixels.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TextureUpload,
    ::testing::Values(UploadCase{"plain24_rows_of_six_bytes", 2, 2, 24, false, false, true},
                      UploadCase{"rle24", 4, 2, 24, true, false, true},
                      UploadCase{"plain32", 4, 4, 32, false, false, false},
                      UploadCase{"rle32_packaged", 2, 4, 32, true, true, false},
                      UploadCase{"plain24_packaged", 8, 2, 24, false, true, true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

namespace {

// Solid gives alphas from 100 up, so they are first raised to 255. The pixels take 4 bytes each,
// which puts the second texel's alpha at index 7.
TgaImage WithAlpha(uint8_t alpha) {
    TgaImage image = Solid(2, 2, 32, 10);
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 255;
    }
    image.pixels[7] = alpha;  // the second texel's
    return image;
}

// Whether a bind left something an alpha test could reject: pictures without alpha and with
// every alpha at 255 are opaque, on the first bind and on later ones; one texel below 255 is
// not; a name remembered as missing draws untextured, which is opaque.
TEST_F(TextureCacheTest, ABindSaysWhetherItsPictureIsOpaque) {
    const struct {
        const char* name;
        TgaImage image;
        uint8_t opaque;
    } cases[] = {
        {"rgb.tga", Solid(2, 2, 24, 5), 1},
        {"full.tga", WithAlpha(255), 1},
        {"nearly.tga", WithAlpha(254), 0},
        {"cut.tga", WithAlpha(0), 0},
    };
    for (const auto& c : cases) {
        WriteImage(c.name, c.image, false);
    }
    // The first round loads the pictures and the second answers from the cache. Opaque and cut
    // pictures alternate within a round, so the answer has to be kept per slot and not just from
    // the last load.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            ASSERT_EQ(cache.Bind(c.name), 1) << c.name;
            EXPECT_EQ(cache.boundOpaque, c.opaque) << c.name << " round " << round;
        }
    }
    EXPECT_EQ(cache.Bind("absent.tga"), 0);
    EXPECT_EQ(cache.boundOpaque, 0) << "what stays bound after a failed bind is not known";
    // The first bind of absent.tga returned 0 and remembered the name. This one finds it and turns
    // texturing off, so the state is known again and counts as opaque.
    EXPECT_EQ(cache.Bind("absent.tga"), 1);
    EXPECT_EQ(cache.boundOpaque, 1);
}

}  // namespace
