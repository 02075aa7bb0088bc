// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's one session: the level open in it (a custom level by its name, or a copy of a
// shipped one), the clipboard, the grid, the checks, the play-test and the last completed
// play kept for the proof. Every operation of the editor is a function here, called by its
// console command (editor/EditorCommands.cpp) and by the editor's keys alike; each says what
// it did or why it did nothing in one console line.
#pragma once

#include "editor/LevelDocument.h"
#include "editor/PlayTest.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kGridSizes[] = {4, 8, 16, 32, 64};

struct EditorSession {
    uint8_t open = 0;
    LevelDocument doc;
    std::string name;               // the custom level it saves as
    uint32_t copiedFrom = 0;        // the shipped level it was opened from; 0: none
    std::vector<LevelJson> clipObjects;   // EDIT_COPY's items
    std::vector<LevelJson> clipEntities;
    int grid = 16;                  // the snap, one of kGridSizes
    std::vector<std::string> problems;    // the checks at the last save
    PlayTest play;                  // the play-test under way (play.state) or the last one
    uint8_t playing = 0;
    uint8_t hasCompletedPlay = 0;   // a completed play-test of the level as it is now
    Demo completedPlay;
    std::vector<uint8_t> completedLevel;  // the location file it was played on
    uint64_t completedRevision = 0;       // the document's revision then
};

extern EditorSession editorSession;

// EDIT <level>: a level number opens a copy of the shipped level (saved as "levelNN"), a name
// the custom level of that name, or a new level of that name when there is none. An open
// level with unsaved changes is kept unless force is set.
bool OpenEditor(const char* level, bool force);
// The custom level's autosave instead of its file (offered when one is there).
bool OpenAutosave(const char* name);
// Leaves the editor; with unsaved changes only when force is set.
bool CloseEditor(bool force);
// Makes the step (when it changes anything) and names it in one line.
bool EditApply(EditStep step);
bool EditUndo();
bool EditRedo();
void EditCopy();
// Saves to the custom levels' folder (under name when given: save as); runs the checks.
bool EditSave(const char* name);
// Starts the play-test on the level as it is now: from the player's start or from a point.
bool EditPlayTest(const Vec3* from);
// Ends the play-test (Escape): a completed play is kept for Prove.
void EditStopPlayTest();
// Checks the last completed play-test headless and keeps it as the level's proof.hdm.
bool EditProve();
// Whether an autosave newer than the saved level is waiting for this name.
bool AutosaveWaiting(const char* name);
// Writes the autosave when there are unsaved changes; called every 30 s by the screen.
void EditAutosave();
