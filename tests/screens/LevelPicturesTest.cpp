// SPDX-License-Identifier: GPL-3.0-or-later
// The levels' pictures: made small by averaging and kept as Targa files that decode to what
// was kept; taken from shipped level 1's start view into the cache folder after the level's
// first frames, then drawn in a menu's box; a level with no picture and one whose picture is
// damaged draw the plain panel (the damaged one with a line naming it).
#include "screens/ScreenFixture.h"

#include "base/Console.h"
#include "render/View.h"
#include "resources/Tga.h"
#include "screens/GameScreens.h"
#include "screens/LevelPictures.h"
#include "screens/LiveGame.h"
#include "screens/Menus.h"
#include "tests/game/GameFixture.h"
#include "tests/render/GlTestWindow.h"

#include <GL/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(LevelPictureFile, ShrinksByAveragingAndDecodesAsKept) {
    // 4 x 2 pixels to 2 x 1: each target pixel the mean of its 2 x 2 block.
    const uint8_t rgb[4 * 2 * 3] = {
        0,   0,   0,   100, 100, 100, 10, 20, 30, 10, 20, 30,
        200, 200, 200, 100, 100, 100, 30, 40, 50, 30, 40, 50,
    };
    uint8_t small[2 * 3] = {};
    ShrinkPicture(rgb, 4, 2, small, 2, 1);
    EXPECT_EQ(small[0], 100);
    EXPECT_EQ(small[3], 20);
    EXPECT_EQ(small[4], 30);
    EXPECT_EQ(small[5], 40);

    const std::string bytes = EncodeLevelPicture(rgb, 4, 2);
    TgaPixels image;
    ASSERT_TRUE(DecodeTga(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    ASSERT_EQ(image.pixels.size(), sizeof rgb);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels.begin(), image.pixels.end()),
              std::vector<uint8_t>(std::begin(rgb), std::end(rgb)));
}

class LevelPictureFrames : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        gamefixture::ResetLiveGame();
        LoadLiveGameAssets();
        ForgetLevelPictures();
        folder = fs::current_path() / ("level_pictures_" + std::to_string(getpid()));
        fs::remove_all(folder);
        savedFolder = levelPictureFolder;
        levelPictureFolder = folder.string() + "/";
        console.Clear();
    }
    void TearDown() override {
        ForgetLevelPictures();
        levelPictureFolder = savedFolder;
        CloseMenus();
        gamefixture::ResetLiveGame();
        fs::remove_all(folder);
        ScreenFixture::TearDown();
    }
    bool ConsoleSays(const std::string& words) const {
        for (int i = 0; i < 8; ++i) {
            if (std::string(console.log[i]).find(words) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The picture's box drawn alone on black; the colour at a point of it.
    static void DrawBoxOf(uint32_t level) {
        glViewport(0, 0, 800, 600);
        ClearToBlack();
        Begin2D();
        DrawLevelPicture(level, 100, 100, 512, 296);
        glFinish();
    }

    fs::path folder;
    std::string savedFolder;
};

TEST_F(LevelPictureFrames, TakenFromTheStartViewAndDrawnInTheMenu) {
    StartGameAt(liveGame, 1);
    ASSERT_EQ(liveGame.gameState, GAME_PLAY);
    const std::string path = LevelPicturePath(1);
    ASSERT_FALSE(path.empty());
    for (int frame = 0; frame < kPictureFrameDelay + 2 && !fs::exists(path); ++frame) {
        TickGameScreen();
        glViewport(0, 0, 800, 600);
        ClearToBlack();
        RenderGameScreen();
        glFinish();
    }
    ASSERT_TRUE(fs::exists(path)) << "the picture is kept after the level's first frames";
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TgaPixels image;
    ASSERT_TRUE(DecodeTga(bytes.data(), bytes.size(), &image));
    EXPECT_EQ(image.width, kLevelPictureWidth);
    EXPECT_EQ(image.height, kLevelPictureHeight);
    int lit = 0;
    for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        lit += image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] > 60 ? 1 : 0;
    }
    EXPECT_GT(lit, kLevelPictureWidth * kLevelPictureHeight / 3) << "the world, not a black frame";

    // Drawn in a box: the picture's own pixels (its middle row, as kept), not the plain panel.
    ForgetLevelPictures();
    DrawBoxOf(1);
    const int row = kLevelPictureHeight / 2;
    int near = 0;
    for (int x = 8; x < kLevelPictureWidth - 8; x += 8) {
        const uint8_t* kept = image.pixels.data() + 3 * (static_cast<size_t>(row) * kLevelPictureWidth + x);
        const Rgba shown = At(100 + x * 2 + 1, 100 + 296 - (row * 2 + 1));
        near += Near(shown, Rgba{kept[0], kept[1], kept[2], 255}, 40) ? 1 : 0;
    }
    EXPECT_GT(near, (kLevelPictureWidth - 16) / 8 * 3 / 4);
}

TEST_F(LevelPictureFrames, NoPictureOrADamagedOneDrawsThePlainPanel) {
    struct Case {
        const char* name;
        const char* contents;  // null: no file
        bool lineSaid;
    };
    const Case cases[] = {
        {"no picture yet", nullptr, false},
        {"a damaged picture", "not a picture", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetLevelPictures();
        console.Clear();
        const std::string path = LevelPicturePath(2);
        ASSERT_FALSE(path.empty());
        fs::create_directories(fs::path(path).parent_path());
        fs::remove(path);
        if (c.contents != nullptr) {
            std::ofstream(path) << c.contents;
        }
        DrawBoxOf(2);
        const Rgba corner = At(104, 104);
        EXPECT_TRUE(Near(corner, Rgba{56, 61, 76, 255}, 8)) << int(corner.r) << "," << int(corner.g) << "," << int(corner.b);
        EXPECT_EQ(ConsoleSays("cannot be read"), c.lineSaid);
    }
}

}  // namespace
