// SPDX-License-Identifier: GPL-3.0-or-later
// Soak: the game restarts a level and loads levels many times over without its memory
// growing. The resident set is read at the start (after a few rounds, so caches and pools
// have settled) and at the end; a leak of even a few hundred bytes per round would show as
// megabytes here.
#include "tests/SanitizerBuild.h"
#include "tests/game/GameFixture.h"

#include <fstream>

namespace {

using namespace gamefixture;

// Resident memory of this process in bytes (second field of /proc/self/statm, in pages).
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

constexpr long kAllowedGrowth = 4L * 1024 * 1024;

// Under AddressSanitizer freed memory waits in a quarantine of up to 256 MiB before it is used
// again, so the resident set grows whatever the game does. There the rounds still run (every
// access checked) and the leak check at exit counts what they lose; the resident set is
// compared only in the plain build.
void ExpectNoGrowth(long before) {
    if (!kUnderAddressSanitizer) {
        EXPECT_LT(ResidentBytes() - before, kAllowedGrowth);
    }
}

class Soak : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::vector<LocationEntityData> things = {Entity("player"), Entity("key1", {40, 0, 0}),
                                                  Entity("key2", {-40, 0, 0}),
                                                  Entity("platform1", {0, 20, 60}),
                                                  Entity("collapse1", {60, 20, 0}),
                                                  Entity("spike1", {-60, 0, -60}),
                                                  Entity("exit1", {0, 0, -45}),
                                                  Entity("enemy_ant", {80, 0, 80})};
        WriteLevel("01", Level("Soak one", things, 8));
        WriteLevel("02", Level("Soak two", things, 3));
    }

    // One round of play: a few ticks with the particles and the actors moving.
    void PlaySome() {
        for (int i = 0; i < 3; ++i) {
            QuietTick(g);
        }
    }
};

TEST_F(Soak, TenThousandRestartsKeepTheirMemory) {
    NewGame(g);
    ASSERT_EQ(g.gameState, GAME_PLAY);
    long before = 0;
    for (int round = 0; round < 10000; ++round) {
        if (round == 100) {
            before = ResidentBytes();
        }
        g.lives = 3;
        StartLevel(g);  // the same level again: actors rebuilt from the location in memory
        PlaySome();
    }
    EXPECT_EQ(g.gameState, GAME_PLAY);
    ExpectNoGrowth(before);
}

TEST_F(Soak, ThousandLevelLoadsKeepTheirMemory) {
    NewGame(g);
    long before = 0;
    for (int round = 0; round < 1000; ++round) {
        if (round == 20) {
            before = ResidentBytes();
        }
        g.levelNumber = 1u + static_cast<uint32_t>(round % 2);
        g.lives = 3;
        StartLevel(g);  // a different level number: the location is read again
        ASSERT_EQ(g.loadedLevel, g.levelNumber);
        PlaySome();
    }
    ExpectNoGrowth(before);
}

}  // namespace
