// SPDX-License-Identifier: GPL-3.0-or-later
// HIGHSCORE: sets the high score, shows it in the score panel, and is saved when non-zero.
#include "screens/GameCommands.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "game/GameFlow.h"
#include "screens/LiveGame.h"

#include <cstdio>

namespace {

void UsageHighScore() {
    console.Printf("HIGHSCORE <score> (%i)", static_cast<int>(liveGame.highScore));
}

void RunHighScore(const CommandArguments& args) {
    liveGame.highScore = static_cast<uint32_t>(CommandInteger(args.value[0]));
    ShowHighScoreLabel();
}

// The progress record keeps the high score too; config.hbt still saves it so an older copy
// of the game reading the same folder keeps it.
int ArchiveHighScore(char* text, int capacity) {
    if (liveGame.highScore == 0) {
        return 0;
    }
    return std::snprintf(text, capacity, "%i", static_cast<int>(liveGame.highScore));
}

constexpr CommandRow kRows[] = {
    {"HIGHSCORE", {" "}, RunHighScore, UsageHighScore, ArchiveHighScore, 0},
};

}  // namespace

const CommandTable gameCommands = TableOf(kRows);
