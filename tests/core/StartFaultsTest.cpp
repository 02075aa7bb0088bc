// SPDX-License-Identifier: GPL-3.0-or-later
// The real program started where something it needs is missing: each case ends at once with
// its own clear message on standard error and exit status 1, and writes no configuration.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct GameRun {
    int status = -1;
    std::string errors;
};

// Runs the game built beside the tests from `folder` with no display, standard error captured.
GameRun RunGame(const fs::path& folder) {
    const fs::path game = fs::current_path() / "halvek2";
    const fs::path errors = folder / "stderr.txt";
    const std::string command = "cd '" + folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" +
                                game.string() + "' >/dev/null 2>'" + errors.string() + "'";
    GameRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

TEST(StartFaults, MissingDataFolderEndsWithAMessageAndStatusOne) {
    ASSERT_TRUE(fs::exists(fs::current_path() / "halvek2"));
    const fs::path folder = fs::temp_directory_path() / ("halvek2_nodata_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const GameRun run = RunGame(folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("The data folder \"data\" was not found"), std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(folder / "config.hbt"));
    fs::remove_all(folder);
}

}  // namespace
