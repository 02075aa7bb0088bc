// SPDX-License-Identifier: GPL-3.0-or-later
// HIGHSCORE: sets the high score, shows it in the score panel, and is saved when non-zero.
// CONTROL_STYLE direct|classic: how the arrow keys drive the hero (screens/LiveGame.h).
#include "screens/GameCommands.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "game/GameFlow.h"
#include "screens/LiveGame.h"

#include <cstdio>
#include <strings.h>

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

const char* StyleName(uint8_t style) {
    return style == CONTROL_CLASSIC ? "classic" : "direct";
}

void UsageControlStyle() {
    console.Printf("CONTROL_STYLE <direct|classic> (%s)", StyleName(controlSettings.style));
}

void RunControlStyle(const CommandArguments& args) {
    if (strcasecmp(args.value[0], "direct") == 0) {
        controlSettings.style = CONTROL_DIRECT;
    } else if (strcasecmp(args.value[0], "classic") == 0) {
        controlSettings.style = CONTROL_CLASSIC;
    } else {
        UsageControlStyle();
    }
}

// Saved only when classic: a configuration without the line is direct.
int ArchiveControlStyle(char* text, int capacity) {
    if (controlSettings.style != CONTROL_CLASSIC) {
        return 0;
    }
    return std::snprintf(text, capacity, "%s", StyleName(controlSettings.style));
}

constexpr CommandRow kRows[] = {
    {"HIGHSCORE", {" "}, RunHighScore, UsageHighScore, ArchiveHighScore, 0},
    {"CONTROL_STYLE", {" "}, RunControlStyle, UsageControlStyle, ArchiveControlStyle, 0},
};

}  // namespace

const CommandTable gameCommands = TableOf(kRows);
