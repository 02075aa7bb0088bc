// SPDX-License-Identifier: GPL-3.0-or-later
// Time attack as the window shows it, on shipped level 4 under a real context: the proof's
// keys played as the player's against a record that is the same run started 30 ticks late.
// The ghost's hero is drawn as one more mesh of the hero's size (and changes the picture);
// the first split shows green, ahead of the record; the finish says "New record" and writes
// the record; turned away, the view shows the ghost's marker; retried against the new record
// 60 ticks late, the first split shows red. With HALVEK_TIMEATTACK_SHOTS set to a folder, the
// race, the split and the finish are saved there as pictures (scripts/timeattack-screenshots).
#include "screens/ScreenFixture.h"

#include "game/Demo.h"
#include "game/LevelLoad.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Renderer.h"
#include "platform/Screenshot.h"
#include "screens/GameScreens.h"
#include "screens/LiveGame.h"
#include "screens/Menus.h"
#include "screens/TimeAttackPlay.h"
#include "tests/game/GameFixture.h"
#include "tests/render/GlTestWindow.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

Demo LoadShippedProof(const char* number) {
    Demo demo;
    DemoError error;
    const std::string path = std::string(HALVEK_SOURCE_DIR) + "/content/levels/" + number + ".hdm";
    EXPECT_TRUE(LoadDemo(path.c_str(), &demo, &error, 0)) << error.message;
    return demo;
}

// The keys of a demo's tick held on the keyboard (and the stick), as the player would.
void HoldKeys(const DemoInput& d) {
    const struct {
        int key;
        uint8_t bit;
    } keys[] = {{0x26, DEMO_KEY_UP},   {0x28, DEMO_KEY_DOWN}, {0x25, DEMO_KEY_LEFT},
                {0x27, DEMO_KEY_RIGHT}, {0x20, DEMO_KEY_JUMP}, {0x50, DEMO_KEY_PAUSE}};
    for (const auto& k : keys) {
        inputState.keys[k.key] = (d.keys & k.bit) != 0 ? 1 : 0;
        inputState.pressed[k.key] = 0;
    }
    inputState.stickRead = d.hasStick;
    inputState.stickX = d.hasStick != 0 ? d.stickX : 32767;
    inputState.stickY = d.hasStick != 0 ? d.stickY : 32767;
}

int CountPixels(int x0, int y0, int x1, int y1, bool (*match)(const Rgba&)) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            count += match(ReadPixel(x, 599 - y)) ? 1 : 0;
        }
    }
    return count;
}

class TimeAttackFrames : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        gamefixture::ResetLiveGame();
        // The proof's keys are held as live arrows, which mean what the demo keys mean.
        controlSettings.style = CONTROL_CLASSIC;
        levelNamePanel.Clear();
        scorePanel.Clear();
        completedPanel.Clear();
        LoadLiveGameAssets();
        folder = fs::current_path() / ("timeattack_frames_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        timeAttack = TimeAttack{};
        timeAttack.quiet = 1;
        timeAttack.recordsFolder = folder.string() + "/";
        textureCache.packages = &packageSystem;
        previousLightScale = renderer.lightScale;
        renderer.lightScale = 1.0f;  // as the game's start-up sets it
    }
    void TearDown() override {
        renderer.lightScale = previousLightScale;
        StopTimeAttack(timeAttack, liveGame, false);
        CloseMenus();
        timeAttack = TimeAttack{};
        gamefixture::ResetLiveGame();
        controlSettings = ControlSettings();
        fs::remove_all(folder);
        ScreenFixture::TearDown();
    }

    // The frame drawn as the window draws it; saved when pictures are asked for.
    void Draw(const char* name) {
        glViewport(0, 0, 800, 600);
        renderer.polygonCount = 0;
        ClearToBlack();
        RenderGameScreen();
        glFinish();
        const char* shots = std::getenv("HALVEK_TIMEATTACK_SHOTS");
        if (shots == nullptr || name == nullptr) {
            return;
        }
        std::vector<uint8_t> rgb(800 * 600 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        char path[kScreenshotPathBytes];
        ASSERT_EQ(WriteScreenshot(shots, 800, 600, rgb.data(), path), 1);
        fs::rename(path, fs::path(shots) / (std::string(name) + ".png"));
    }

    fs::path folder;
    float previousLightScale = 0.0f;
};

// A level's name long enough to reach the band's right end moves left in a time attack, so it
// ends before the timer there; out of time attack it stays centred.
TEST_F(TimeAttackFrames, ALongLevelNameEndsBeforeTheTimer) {
    ASSERT_TRUE(StartTimeAttack(1));
    ShowLocationName("LEVEL 1 - A NAME LONG ENOUGH TO REACH THE TIMER");
    const auto dark = [](int x0, int x1) {
        int count = 0;
        for (int y = 474; y < 494; y += 2) {
            for (int x = x0; x < x1; x += 2) {
                count += Brightness(At(static_cast<float>(x), static_cast<float>(y))) < 150 ? 1 : 0;
            }
        }
        return count;
    };
    Draw(nullptr);
    // Between the name's room and the timer (which starts at 632 for "0:00.00").
    const int beforeTimerRacing = dark(596, 628);
    const int nameRacing = dark(20, 580);
    StopTimeAttack(timeAttack, liveGame, false);
    Draw(nullptr);
    const int beforeTimerCentred = dark(596, 628);
    EXPECT_GT(beforeTimerCentred, 20) << "the centred name reaches past the timer's left edge";
    EXPECT_LT(beforeTimerRacing, beforeTimerCentred / 4) << "the name ends before the timer";
    EXPECT_GT(nameRacing, 100) << "the name is still drawn";
}

TEST_F(TimeAttackFrames, TheGhostASplitAndTheFinishAsTheWindowShowsThem) {
    const Demo proof = LoadShippedProof("04");
    // The record: the same run, 30 ticks late (hash lines dropped, as they no longer fall on
    // the same ticks).
    Demo record = proof;
    record.runs.insert(record.runs.begin(), DemoRun{30, DemoInput{}});
    record.end += 30;
    record.hashes.clear();
    ASSERT_TRUE(SaveDemo((folder / "04.hdm").c_str(), record));

    ASSERT_TRUE(StartTimeAttack(4));
    ASSERT_EQ(timeAttack.record.present, 1);
    ASSERT_EQ(timeAttack.ghost.present, 1);
    liveGame.random = proof.random;

    bool splitSeen = false;
    for (uint32_t t = 1; t <= proof.end && timeAttack.phase == ATTACK_RACING; ++t) {
        HoldKeys(proof.InputAt(t));
        TickGameScreen();
        if (t == 25) {
            // The ghost costs one mesh of the hero's size, and shows.
            const Actor* hero = GhostHero(timeAttack);
            ASSERT_NE(hero, nullptr);
            timeAttack.ghost.present = 0;
            Draw(nullptr);
            const uint32_t without = renderer.polygonCount;
            std::vector<Rgba> before;
            for (int y = 0; y < 460; y += 4) {
                for (int x = 0; x < 800; x += 4) {
                    before.push_back(ReadPixel(x, 599 - y));
                }
            }
            timeAttack.ghost.present = 1;
            Draw("timeattack-race");
            EXPECT_EQ(renderer.polygonCount - without, hero->model->triangleCount);
            int changed = 0;
            size_t i = 0;
            for (int y = 0; y < 460; y += 4) {
                for (int x = 0; x < 800; x += 4, ++i) {
                    changed += Near(ReadPixel(x, 599 - y), before[i], 6) ? 0 : 1;
                }
            }
            EXPECT_GT(changed, 50) << "the ghost shows over the world";

            // Turned away from the ghost, the view shows its marker at the edge instead.
            // (From the rules' eye: the view's own may have moved in over a wall, looking down.)
            const Camera eye = camera;
            camera = liveGame.camera;
            camera.rotation.y += 180.0f;
            Draw(nullptr);
            camera = eye;
            const auto tint = [](const Rgba& c) { return c.b > 220 && c.g > 180 && c.r > 80 && c.r < 150; };
            const int edge = CountPixels(0, 0, 800, 40, tint) + CountPixels(0, 400, 800, 460, tint) +
                             CountPixels(0, 40, 40, 400, tint) + CountPixels(760, 40, 800, 400, tint);
            EXPECT_GT(edge, 40) << "the marker at the screen's edge";
        }
        if (!splitSeen && timeAttack.splitShown != 0) {
            splitSeen = true;
            EXPECT_LT(timeAttack.splitDifference, 0);
            Draw("timeattack-split");
            const int green = CountPixels(560, 418, 796, 456, [](const Rgba& c) { return c.g > 160 && c.r < 140; });
            EXPECT_GT(green, 20);
        }
    }
    EXPECT_TRUE(splitSeen);
    ASSERT_EQ(timeAttack.phase, ATTACK_FINISHED);
    EXPECT_EQ(timeAttack.newRecord, 1);
    EXPECT_LT(timeAttack.finishDifference, 0);
    // A held tick keeps the finish on screen, above the run's menu (Retry, Back).
    HoldKeys(DemoInput{});
    TickGameScreen();
    EXPECT_EQ(menus.page, MENU_RUN_OVER);
    Draw("timeattack-finish");
    const int bright = CountPixels(150, 60, 650, 170, [](const Rgba& c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    EXPECT_GT(bright, 200);
    // The finish's blue flash fades while the run holds still, as the ticks would fade it:
    // after a second of held ticks the frame shows none of it (the state's own is untouched).
    const auto blueness = [] {
        long sum = 0;
        for (int y = 0; y < 180; y += 3) {
            for (int x = 0; x < 800; x += 3) {
                const Rgba c = ReadPixel(x, 599 - y);
                sum += static_cast<long>(c.b) - (c.r + c.g) / 2;
            }
        }
        return sum;
    };
    const long flashed = blueness();
    EXPECT_GT(LiveTimeAttackFade(liveGame.fadeAlpha), 0.0f);
    for (int i = 0; i < 50; ++i) {
        TickGameScreen();
    }
    EXPECT_GT(liveGame.fadeAlpha, 0.0f) << "the state's flash is the rules'";
    EXPECT_EQ(LiveTimeAttackFade(liveGame.fadeAlpha), 0.0f);
    Draw(nullptr);
    EXPECT_LT(blueness(), flashed) << "no blue flash left over the held finish";
    Demo saved;
    DemoError error;
    ASSERT_TRUE(LoadDemo((folder / "04.hdm").c_str(), &saved, &error));
    EXPECT_EQ(saved.expect, DEMO_EXPECT_COMPLETED);
    EXPECT_LT(saved.end, record.end);

    // R: the run again, now against the new record, 60 ticks late: the first split is red.
    RetryLiveTimeAttack();
    ASSERT_EQ(timeAttack.phase, ATTACK_RACING);
    ASSERT_EQ(timeAttack.ghost.present, 1);
    liveGame.random = proof.random;
    Demo late = proof;
    late.runs.insert(late.runs.begin(), DemoRun{60, DemoInput{}});
    late.end += 60;
    for (uint32_t t = 1; t <= late.end && timeAttack.splitShown == 0; ++t) {
        HoldKeys(late.InputAt(t));
        TickGameScreen();
    }
    ASSERT_EQ(timeAttack.splitShown, 1);
    EXPECT_GT(timeAttack.splitDifference, 0);
    Draw(nullptr);
    const int red = CountPixels(560, 418, 796, 456, [](const Rgba& c) { return c.r > 180 && c.g < 120; });
    const int green = CountPixels(560, 418, 796, 456, [](const Rgba& c) { return c.g > 160 && c.r < 140; });
    EXPECT_GT(red, 20);
    EXPECT_EQ(green, 0);
}

}  // namespace
