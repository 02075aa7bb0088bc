// SPDX-License-Identifier: GPL-3.0-or-later
// The saved progress: its text round trip, damaged and newer files kept aside with a line, a
// kill -9 in the middle of a write leaving the old file or the new one, a folder that cannot
// be written named, the records' rules, the watcher of the live game (demos record nothing)
// and the high score moving out of config.hbt.
#include "base/Console.h"
#include "core/Commands.h"
#include "core/ConfigWriter.h"
#include "game/GameState.h"
#include "screens/LiveGame.h"
#include "screens/Progress.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool SameProgress(const Progress& a, const Progress& b) {
    char ta[kMaxProgressFileBytes];
    char tb[kMaxProgressFileBytes];
    return FormatProgress(a, ta, sizeof ta) >= 0 && FormatProgress(b, tb, sizeof tb) >= 0 &&
           std::strcmp(ta, tb) == 0;
}

Progress SampleProgress(uint32_t seed) {
    Progress p;
    p.furthestLevel = 3 + seed % 5;
    p.highScore = 1000 * (seed + 1);
    NoteLevelFinished(&p, 1, 2811 + seed, 4370, 41.25f, "2026-12-18");
    NoteLevelFinished(&p, 2, 1500, 900 + seed, 12.5f, "2026-12-19");
    NoteLevelFinished(&p, 100, 99, 1, 100.0f, "2027-01-01");
    return p;
}

class ProgressFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/halvek2-progress-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        path = (root / "progress.txt").string();
        console.Clear();
        savedProgress = progress;
        std::snprintf(savedFile, sizeof savedFile, "%s", progressFile);
        savedHighScore = liveGame.highScore;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
        progress = savedProgress;
        std::snprintf(progressFile, sizeof progressFile, "%s", savedFile);
        liveGame.highScore = savedHighScore;
        ResetProgressWatch();
    }
    // The newest console lines joined (the console wraps long lines).
    bool ConsoleSays(const std::string& words) const {
        std::string joined;
        for (int i = 7; i >= 0; --i) {
            joined += console.log[i];
        }
        return joined.find(words) != std::string::npos;
    }

    fs::path root;
    std::string path;
    Progress savedProgress;
    char savedFile[sizeof progressFile] = {};
    uint32_t savedHighScore = 0;
};

// ---- text and file round trip ----------------------------------------------------------------

TEST_F(ProgressFiles, WrittenAndReadBack) {
    const Progress written = SampleProgress(7);
    ASSERT_TRUE(WriteProgress(path.c_str(), written));
    Progress read;
    ASSERT_EQ(LoadProgress(path.c_str(), &read), PROGRESS_READ);
    EXPECT_TRUE(SameProgress(read, written));
    EXPECT_EQ(read.furthestLevel, written.furthestLevel);
    EXPECT_EQ(LevelRecordOf(read, 1)->bestTicks, 2818u);
    EXPECT_STREQ(LevelRecordOf(read, 2)->airDate, "2026-12-19");
    EXPECT_FLOAT_EQ(LevelRecordOf(read, 100)->mostAir, 100.0f);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ProgressFiles, NoFileIsAFreshRecord) {
    Progress read = SampleProgress(1);
    EXPECT_EQ(LoadProgress(path.c_str(), &read), PROGRESS_NONE);
    EXPECT_EQ(read.furthestLevel, 0u);
    EXPECT_EQ(std::string(console.log[0]), "");
}

struct BadText {
    const char* label;
    std::string text;
    int result;
    const char* asideWord;  // the kept file's name part
};

void PrintTo(const BadText& c, std::ostream* os) {
    *os << c.label;
}

class BadProgressFiles : public ProgressFiles, public ::testing::WithParamInterface<BadText> {};

TEST_P(BadProgressFiles, AreKeptAsideWithALineAndAFreshRecordStarts) {
    const BadText& c = GetParam();
    WriteAll(path, c.text);
    Progress read = SampleProgress(2);
    EXPECT_EQ(LoadProgress(path.c_str(), &read), c.result);
    EXPECT_EQ(read.furthestLevel, 0u) << "a fresh record";
    const fs::path aside = root / (std::string("progress.txt.") + c.asideWord + "-1");
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadAll(aside), c.text) << "kept as it was";
    EXPECT_TRUE(ConsoleSays("kept as " + aside.string())) << console.log[0];
    // A second bad file does not replace the first one kept.
    WriteAll(path, c.text);
    LoadProgress(path.c_str(), &read);
    EXPECT_TRUE(fs::exists(root / (std::string("progress.txt.") + c.asideWord + "-2")));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadProgressFiles,
    ::testing::Values(
        BadText{"Empty", "", PROGRESS_DAMAGED, "damaged"},
        BadText{"NotOurs", "hello\n", PROGRESS_DAMAGED, "damaged"},
        BadText{"CutInALine", "HALVEK2-PROGRESS 1\nfurthest 3\nhighsc", PROGRESS_DAMAGED,
                "damaged"},
        BadText{"UnknownLine", "HALVEK2-PROGRESS 1\nlives 9\n", PROGRESS_DAMAGED, "damaged"},
        BadText{"BadNumber", "HALVEK2-PROGRESS 1\nfurthest -3\n", PROGRESS_DAMAGED, "damaged"},
        BadText{"LevelOutOfRange", "HALVEK2-PROGRESS 1\ntime 101 5 2026-12-18\n",
                PROGRESS_DAMAGED, "damaged"},
        BadText{"BadDate", "HALVEK2-PROGRESS 1\nscore 1 5 yesterday\n", PROGRESS_DAMAGED,
                "damaged"},
        BadText{"AirAboveFull", "HALVEK2-PROGRESS 1\nair 1 250 2026-12-18\n", PROGRESS_DAMAGED,
                "damaged"},
        BadText{"NulByte", std::string("HALVEK2-PROGRESS 1\nfurthest 3\0\n", 32),
                PROGRESS_DAMAGED, "damaged"},
        BadText{"NewerVersion", "HALVEK2-PROGRESS 3\nfurthest 3\nstars 1 3\n", PROGRESS_FUTURE,
                "newer"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProgressFiles, AFolderAtTheNameIsNamedAndLeftAlone) {
    fs::create_directory(path);
    Progress read;
    EXPECT_EQ(LoadProgress(path.c_str(), &read), PROGRESS_UNREADABLE);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(ConsoleSays("is not a regular file")) << console.log[0];
}

TEST_F(ProgressFiles, AFolderThatCannotBeWrittenIsReported) {
    // A folder no one may make files in, whoever runs the test (root passes file modes by).
    const std::string unwritable = "/proc/1/progress.txt";
    EXPECT_FALSE(WriteProgress(unwritable.c_str(), SampleProgress(0)));
    EXPECT_TRUE(ConsoleSays("Could not save the progress to " + unwritable)) << console.log[0];
    std::snprintf(progressFile, sizeof progressFile, "%s", "");
    EXPECT_FALSE(SaveProgress()) << "no file: nothing written";
}

// A writer killed at any moment leaves the old file or the new one, whole.
TEST_F(ProgressFiles, KillNineDuringTheWriteLosesNothing) {
    const Progress records[2] = {SampleProgress(10), SampleProgress(20)};
    ASSERT_TRUE(WriteProgress(path.c_str(), records[0]));
    std::srand(25);
    for (int round = 0; round < 200; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                WriteProgress(path.c_str(), records[(round + i) % 2]);
            }
        }
        usleep(static_cast<useconds_t>(std::rand() % 3000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        Progress read;
        ASSERT_EQ(LoadProgress(path.c_str(), &read), PROGRESS_READ) << "round " << round;
        EXPECT_TRUE(SameProgress(read, records[0]) || SameProgress(read, records[1]));
    }
}

// ---- records -----------------------------------------------------------------------------------

TEST(ProgressRecords, OnlyBetterResultsReplaceARecord) {
    Progress p;
    EXPECT_TRUE(NoteLevelFinished(&p, 4, 3000, 500, 20.0f, "2026-01-01"));
    EXPECT_FALSE(NoteLevelFinished(&p, 4, 3100, 400, 10.0f, "2026-01-02"));
    EXPECT_TRUE(NoteLevelFinished(&p, 4, 2900, 400, 10.0f, "2026-01-03"));
    const LevelRecord* r = LevelRecordOf(p, 4);
    EXPECT_EQ(r->bestTicks, 2900u);
    EXPECT_STREQ(r->ticksDate, "2026-01-03");
    EXPECT_EQ(r->bestScore, 500u);
    EXPECT_STREQ(r->scoreDate, "2026-01-01");
    EXPECT_FALSE(NoteLevelFinished(&p, 0, 1, 1, 1.0f, "2026-01-01"));
    EXPECT_FALSE(NoteLevelFinished(&p, kProgressLevels + 1, 1, 1, 1.0f, "2026-01-01"));
    EXPECT_TRUE(NoteLevelReached(&p, 2));
    EXPECT_FALSE(NoteLevelReached(&p, 1));
    EXPECT_EQ(p.furthestLevel, 2u);
}

// ---- the live watcher --------------------------------------------------------------------------

class ProgressWatcher : public ProgressFiles {
protected:
    void SetUp() override {
        ProgressFiles::SetUp();
        progress = Progress();
        std::snprintf(progressFile, sizeof progressFile, "%s", path.c_str());
        ResetProgressWatch();
    }
    // Level one played for 120 ticks, its finish touched with 60 air, then the next level.
    void PlayLevelOne(bool record) {
        g.gameState = GAME_PLAY;
        g.levelNumber = 1;
        g.levelStarts = 1;
        NoteLiveProgress(g, record);
        for (int t = 0; t < 119; ++t) {
            NoteLiveProgress(g, record);
        }
        g.levelComplete = 1;
        g.air = 60.0f;
        NoteLiveProgress(g, record);
        g.score = 750;
        g.highScore = 750;
        NoteLiveProgress(g, record);  // the count-down
        g.levelComplete = 0;
        g.levelNumber = 2;
        g.levelStarts = 2;
        NoteLiveProgress(g, record);
    }
    GameState g;
};

TEST_F(ProgressWatcher, AFinishedLevelIsRecordedAndSaved) {
    PlayLevelOne(true);
    Progress read;
    ASSERT_EQ(LoadProgress(path.c_str(), &read), PROGRESS_READ);
    EXPECT_EQ(read.furthestLevel, 2u);
    EXPECT_EQ(read.highScore, 750u);
    const LevelRecord* r = LevelRecordOf(read, 1);
    EXPECT_EQ(r->bestTicks, 121u);
    EXPECT_EQ(r->bestScore, 750u);
    EXPECT_FLOAT_EQ(r->mostAir, 60.0f);
    EXPECT_EQ(std::strlen(r->ticksDate), 10u);
}

TEST_F(ProgressWatcher, ADemoPlayingRecordsNothing) {
    PlayLevelOne(false);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(progress.furthestLevel, 0u);
    EXPECT_EQ(progress.highScore, 0u);
    // The player takes over afterwards: what the demo did is not credited.
    g.levelNumber = 3;
    NoteLiveProgress(g, true);
    EXPECT_EQ(LevelRecordOf(progress, 2)->bestTicks, 0u);
}

TEST_F(ProgressWatcher, TheHighScoreOfAnOldConfigMovesIntoTheRecord) {
    RegisterCommands();
    RunCommand("HIGHSCORE 4321");  // as an old config.hbt has it
    OpenLiveProgress(path.c_str());
    EXPECT_EQ(progress.highScore, 4321u);
    EXPECT_NE(ReadAll(path).find("highscore 4321\n"), std::string::npos);
    // A lower one from a config left behind does not lower the record.
    RunCommand("HIGHSCORE 10");
    OpenLiveProgress(path.c_str());
    EXPECT_EQ(liveGame.highScore, 4321u);
}

// The high score is on disk the moment it is beaten (a kill -9 after it loses nothing); while it
// rises tick by tick it is written at most once a second, and the last rise is not lost.
TEST_F(ProgressWatcher, TheHighScoreIsWrittenTheMomentItIsBeaten) {
    progress.highScore = 500;
    g.gameState = GAME_PLAY;
    g.levelNumber = 1;
    g.levelStarts = 1;
    g.highScore = 500;
    NoteLiveProgress(g, true);  // the level's start is written
    ASSERT_NE(ReadAll(path).find("highscore 500\n"), std::string::npos);
    g.score = g.highScore = 510;
    NoteLiveProgress(g, true);
    EXPECT_NE(ReadAll(path).find("highscore 510\n"), std::string::npos) << "at once";
    for (uint32_t t = 1; t < kHighScoreSaveTicks; ++t) {
        g.score = g.highScore = 510 + t;
        NoteLiveProgress(g, true);
        ASSERT_NE(ReadAll(path).find("highscore 510\n"), std::string::npos) << "not every tick: " << t;
    }
    NoteLiveProgress(g, true);  // a second after the last write: the last rise
    EXPECT_NE(ReadAll(path).find("highscore " + std::to_string(509 + kHighScoreSaveTicks) + "\n"),
              std::string::npos)
        << ReadAll(path);
}

// Two copies of the game writing the same record: each write keeps the better of what it
// holds and what the file holds, field by field, so neither loses the other's bests.
TEST_F(ProgressWatcher, TwoGamesKeepEachOthersBests) {
    Progress other;
    other.furthestLevel = 5;
    other.highScore = 9000;
    NoteLevelFinished(&other, 1, 3000, 100, 10.0f, "2026-12-01");  // slower, less, less
    NoteLevelFinished(&other, 2, 1400, 2000, 70.0f, "2026-12-02");  // faster, more, more
    NoteLevelFinished(&other, 3, 999, 1, 1.0f, "2026-12-03");       // only the other has it
    ASSERT_TRUE(WriteProgress(path.c_str(), other));

    progress = Progress();
    progress.furthestLevel = 3;
    progress.highScore = 8000;
    NoteLevelFinished(&progress, 1, 2800, 400, 40.0f, "2026-12-18");
    NoteLevelFinished(&progress, 2, 1500, 900, 12.5f, "2026-12-18");
    ASSERT_TRUE(SaveProgress());

    Progress read;
    ASSERT_EQ(LoadProgress(path.c_str(), &read), PROGRESS_READ);
    EXPECT_EQ(read.furthestLevel, 5u);
    EXPECT_EQ(read.highScore, 9000u);
    struct Expected {
        uint32_t level;
        uint32_t ticks;
        const char* ticksDate;
        uint32_t score;
        float air;
        const char* airDate;
    };
    const Expected expected[] = {
        {1, 2800, "2026-12-18", 400, 40.0f, "2026-12-18"},
        {2, 1400, "2026-12-02", 2000, 70.0f, "2026-12-02"},
        {3, 999, "2026-12-03", 1, 1.0f, "2026-12-03"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.level);
        const LevelRecord* r = LevelRecordOf(read, e.level);
        EXPECT_EQ(r->bestTicks, e.ticks);
        EXPECT_STREQ(r->ticksDate, e.ticksDate);
        EXPECT_EQ(r->bestScore, e.score);
        EXPECT_FLOAT_EQ(r->mostAir, e.air);
        EXPECT_STREQ(r->airDate, e.airDate);
    }
    EXPECT_EQ(progress.highScore, 9000u) << "the game's own record takes the other's in too";

    // A file that is no record now is written over with this game's record.
    std::ofstream(path) << "garbage";
    ASSERT_TRUE(SaveProgress());
    ASSERT_EQ(LoadProgress(path.c_str(), &read), PROGRESS_READ);
    EXPECT_EQ(read.highScore, 9000u);
}

// A level finished with an assist sets no record: the level is marked so (a version 2 file),
// and the next level is still reached. A file with no marks stays version 1.
TEST_F(ProgressWatcher, AnAssistedFinishIsMarkedAndKeepsNoRecord) {
    g.airDrain = 50;
    PlayLevelOne(true);
    g.airDrain = 100;
    Progress read;
    ASSERT_EQ(LoadProgress(path.c_str(), &read), PROGRESS_READ);
    EXPECT_EQ(read.furthestLevel, 2u);
    const LevelRecord* r = LevelRecordOf(read, 1);
    EXPECT_EQ(r->bestTicks, 0u);
    EXPECT_EQ(r->bestScore, 0u);
    EXPECT_EQ(std::strlen(r->assistedDate), 10u);
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.rfind("HALVEK2-PROGRESS 2\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nassisted 1 "), std::string::npos) << text;

    char plain[4096];
    ASSERT_GT(FormatProgress(SampleProgress(2), plain, sizeof plain), 0);
    EXPECT_EQ(std::string(plain).rfind("HALVEK2-PROGRESS 1\n", 0), 0u);
}

}  // namespace
