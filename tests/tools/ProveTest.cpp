// SPDX-License-Identifier: GPL-3.0-or-later
// The prove tool's measures run as a program: --forgiveness over a shipped proof gives the
// same figures on every run and refuses a demo that does not finish its level; --curve prints
// the table of the level set and names each goal a level misses, with the figure.
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kProve = "tools/prove/prove";

// Keeps the files of a test in an absolute folder named by process id, so test processes running
// side by side do not disturb each other. Tests within one process share the name, and SetUp
// empties it between them.
class ProveTool : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::absolute("provetest_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path path = folder / name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before a tool is started on the returned path.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path folder;
};

// A file that cannot be opened reads as empty text, so callers have to check the content and not
// just compare two results.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ProveTool, ForgivenessGivesTheSameFiguresOnEveryRun) {
    const std::string proof = std::string(HALVEK_SOURCE_DIR) + "/content/levels/01.hdm";
    const std::string first = (folder / "first.txt").string();
    const std::string second = (folder / "second.txt").string();
    const ToolRun a = RunTool(std::string(kProve) + " --data data --forgiveness " + proof + " --figures " + first);
    const ToolRun b = RunTool(std::string(kProve) + " --data data --forgiveness " + proof + " --figures " + second);
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    EXPECT_NE(a.output.find("level 01, air "), std::string::npos) << a.output;
    EXPECT_NE(a.output.find(" at 1 tick, "), std::string::npos) << a.output;
    // The runs were given different --figures paths, so equal output also means the tool does not
    // print that path.
    EXPECT_EQ(a.output, b.output);
    const std::string figures = ReadText(first);
    // The figures file writes the level unpadded, unlike the "level 01" on the console. This check
    // also keeps the comparison below from passing on two empty files.
    EXPECT_EQ(figures.rfind("level 1 air ", 0), 0u) << figures;
    EXPECT_NE(figures.find(" of 40\n"), std::string::npos) << figures;
    EXPECT_EQ(figures, ReadText(second));
}

TEST_F(ProveTool, ForgivenessRefusesADemoThatDoesNotFinish) {
    // The 6 is the length of "input" and its line end, so the header keeps that line and the new
    // input follows straight after it.
    const std::string proof = ReadText(std::string(HALVEK_SOURCE_DIR) + "/content/levels/01.hdm");
    // The proof's header with 100 ticks of standing still.
    const std::string header = proof.substr(0, proof.find("input\n") + 6);
    const std::string standing = Write("standing.hdm", header + "100 -\nend 100\n");
    const ToolRun run = RunTool(std::string(kProve) + " --data data --forgiveness " + standing);
    // Status 1 means the demo was read but fell short; a file that cannot be used at all gives 2,
    // as in the last test.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("standing.hdm does not finish its level"), std::string::npos) << run.output;
}

// Twenty levels that meet every goal: air falling from 70 to 22.5, lengths rising in each
// world, forgiveness falling in each world and rising again at the next world's start.
struct Figures {
    // Counts from 1, while its place in the set is one less.
    unsigned level;
    double air;
    // Fifty ticks make a second: 600 are reported as 12.0 s and 1100 as 22.0 s.
    unsigned ticks;
    // Out of 40, the total written at the end of each line: 20 kept is reported as 50%.
    int kept1;
    // Stays 10 below kept1 in the good set, and the cases that lower kept1 lower this along with
    // it.
    int kept2;
};

std::vector<Figures> GoodSet() {
    std::vector<Figures> set;
    for (unsigned i = 0; i < 20; ++i) {
        // Five levels make a world. Level 5 has 2300 ticks and keeps 24 of 40, exactly the 60%
        // asked of world 1; level 6 starts the next world with 1150 ticks and 38 kept. Level 20
        // ends at 2450 ticks and 18 kept, or 45%. Changing these formulas can break goals that the
        // cases below take as met.
        const int world = static_cast<int>(i / 5);
        const int place = static_cast<int>(i % 5);
        set.push_back({i + 1, 70.0 - 2.5 * i, 1100u + 300u * place + 50u * world, 40 - 4 * place - 2 * world,
                       30 - 4 * place - 2 * world});
    }
    return set;
}

TEST_F(ProveTool, TheCurveNamesEveryGoalALevelMisses) {
    // One change to the good set and the complaint it must cause. The change is a plain function
    // pointer, so the lambdas can capture nothing.
    struct Case {
        const char* what;
        unsigned level;                  // the level changed
        void (*change)(Figures* f);
        const char* line;                // "" for none
    };
    // The neighbours' figures in these messages come from GoodSet: level 7 has 1450 ticks, hence
    // 29.0 s, and level 10 keeps 22 of 40, hence 55%. A level that opens a world is compared with
    // the one before it for forgiveness, so level 11 fails at 50%. Keeping 5 of 40 is 12.5%, shown
    // as 12%.
    const Case cases[] = {
        {"all goals met", 1, [](Figures*) {}, ""},
        {"air below 15", 7, [](Figures* f) { f->air = 14.0; }, "curve: level 07: air 14.0 at the finish, below 15\n"},
        {"level 1 not about 70", 1, [](Figures* f) { f->air = 86.4; },
         "curve: level 01: air 86.4 at the finish, not about 70 (60 to 80)\n"},
        {"last level with air to spare", 20, [](Figures* f) { f->air = 40.0; },
         "curve: level 20: air 40.0 at the finish, not within 15 to 30 as the last levels ask\n"},
        {"world 1 unforgiving", 3, [](Figures* f) { f->kept1 = 20; f->kept2 = 10; },
         "curve: level 03: forgiveness 50% at 1 tick, below world 1's 60%\n"},
        {"a level below 15%", 19, [](Figures* f) { f->kept1 = 5; f->kept2 = 0; },
         "curve: level 19: forgiveness 12% at 1 tick, below 15%\n"},
        {"a proof too short", 1, [](Figures* f) { f->ticks = 600; },
         "curve: level 01: the proof is 12.0 s long, outside 20 to 60 s\n"},
        {"lengths not rising", 8, [](Figures* f) { f->ticks = 1100; },
         "curve: level 08: the proof is 22.0 s long, not longer than the level before's 29.0 s\n"},
        {"a world's start harder", 11, [](Figures* f) { f->kept1 = 20; f->kept2 = 10; },
         "curve: level 11: forgiveness 50% at 1 tick, not easier than the level before (55%), the last of the "
         "world before\n"},
    };
    for (const Case& c : cases) {
        // Built afresh for each case, so one case's change cannot carry over into the next.
        std::vector<Figures> set = GoodSet();
        c.change(&set[c.level - 1]);
        std::string files;
        for (const Figures& f : set) {
            std::ostringstream line;
            // Fixed notation with one decimal writes 70 as "70.0"; the whole numbers on the line
            // are not affected.
            line.setf(std::ios::fixed);
            line.precision(1);
            line << "level " << f.level << " air " << f.air << " ticks " << f.ticks << " kept1 " << f.kept1
                 << " kept2 " << f.kept2 << " of 40\n";
            // Each path brings its own leading space, so the list can follow directly after the
            // last option. The files are overwritten from case to case.
            files += " " + Write(std::to_string(f.level) + ".txt", line.str());
        }
        const ToolRun run = RunTool(std::string(kProve) + " --curve" + files);
        // The row of level 20 in world 4 must be there in every case: a missed goal does not stop
        // the table from being printed.
        EXPECT_NE(run.output.find("| 20 | 4 | "), std::string::npos) << c.what << "\n" << run.output;
        if (c.line[0] == '\0') {
            EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
            EXPECT_EQ(run.output.find("curve: "), std::string::npos) << c.what << "\n" << run.output;
        } else {
            EXPECT_EQ(run.status, 1) << c.what << "\n" << run.output;
            // Looks for the expected line among the output and does not forbid others, since one
            // changed figure may miss more than one goal.
            EXPECT_NE(run.output.find(c.line), std::string::npos) << c.what << "\n" << run.output;
        }
        // The same files with --no-goals must exit with 0, even when the run above failed.
        const ToolRun reported = RunTool(std::string(kProve) + " --curve --no-goals" + files);
        EXPECT_EQ(reported.status, 0) << c.what << "\n" << reported.output;
    }
}

TEST_F(ProveTool, TheCurveRefusesAFileWithoutFigures) {
    // Has the word "level" in its place but words where the numbers belong, so the file must be
    // turned down for its values, not for being empty.
    const std::string file = Write("bad.txt", "level one air lots\n");
    const ToolRun run = RunTool(std::string(kProve) + " --curve " + file);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("bad.txt holds no level's figures"), std::string::npos) << run.output;
}

}  // namespace
