// SPDX-License-Identifier: GPL-3.0-or-later
// The editor session's operations.
#include "editor/EditorSession.h"

#include "base/BoundedRead.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "editor/LevelBuild.h"
#include "game/CustomLevels.h"
#include "resources/DataFiles.h"
#include "resources/PackageSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// Runs the operations on the one level open in the editor, held with its name, clipboard,
// play-test and last completed run in this shared object. A level comes in as a new, shipped,
// custom or autosaved document, and each way in ends in the same reset of the session. Edits then
// pass through the document's steps, and saving writes it under the session's name. A proof needs
// a fixed order: play from the start to completion, stop the play-test, have the level saved and
// unchanged, then prove. Failures are printed to the console and, where there is a result,
// returned as false.
EditorSession editorSession;

namespace {

// True means the caller must stop, because going on would lose edits. With no level open, nothing
// unsaved, or force given, it prints nothing and lets the caller go on.
bool KeepsUnsaved(bool force) {
    if (editorSession.open != 0 && editorSession.doc.Unsaved() && !force) {
        console.Printf("Editor: %s has unsaved changes: EDIT_SAVE them or EDIT_DISCARD them",
                       editorSession.name.c_str());
        return true;
    }
    return false;
}

// Call this only once the new document is in the session, as the checks run on it. The play-test
// is stopped before the completed run is cleared: stopping can record a finished run of the
// previous level, which must not stay to be proved against this one. The clipboard is left alone,
// so copied items outlast a change of level.
void Opened(const std::string& name, uint32_t copiedFrom) {
    EditorSession& e = editorSession;
    if (e.playing != 0) {
        EditStopPlayTest();
    }
    e.open = 1;
    e.name = name;
    e.copiedFrom = copiedFrom;
    e.problems = CheckLevel(e.doc);
    e.hasCompletedPlay = 0;
    e.completedPlay.Clear();
    e.completedLevel.clear();
}

// lstat does not follow links, so a symbolic link counts as absent, as do a directory and an empty
// path.
bool FileThere(const std::string& path) {
    struct stat st {};
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool OpenShipped(uint32_t level) {
    char dataName[32];
    // Two digits at least: level 7 reads levels\07.json, level 12 levels\12.json.
    std::snprintf(dataName, sizeof dataName, "levels\\%02u.json", level);
    const uint8_t* bytes = packageSystem.ReadFile(dataName, kMaxLevelSourceFileBytes);
    if (bytes == nullptr) {
        console.Printf("Editor: level %u has no source %s in the data", level, dataName);
        return false;
    }
    // Loaded into a local document first, so a source that fails to parse leaves the session's
    // level as it was.
    LevelDocument doc;
    std::string error;
    if (!doc.Load(std::string(reinterpret_cast<const char*>(bytes), packageSystem.size), &error)) {
        console.Printf("Editor: %s %s", dataName, error.c_str());
        return false;
    }
    editorSession.doc = std::move(doc);
    // A copy: it is a custom level of its own, never the shipped file.
    editorSession.doc.savedRevision = editorSession.doc.revision + 1;
    // A name of its own among the custom levels: a copy never replaces an earlier one.
    char name[32];
    std::snprintf(name, sizeof name, "level%02u", level);
    // For level 3 the first try is level03; if that has a level.json, level03-2 is tried, then
    // level03-3. The name is only chosen here; nothing is written until a save or an autosave.
    for (int n = 2; FileThere(CustomLevelFile(name, "level.json")) && n < 1000; ++n) {
        std::snprintf(name, sizeof name, "level%02u-%d", level, n);
    }
    Opened(name, level);
    console.Printf("Editor: a copy of level %u, saved as custom level %s", level, name);
    return true;
}

}  // namespace

bool OpenEditor(const char* level, bool force) {
    if (KeepsUnsaved(force)) {
        return false;
    }
    uint32_t number = 0;
    // A number up to 999 means a shipped level, so "12" opens a copy of level 12 and never a
    // custom level of that name. This path returns before the name check and the autosave notice
    // below.
    if (CommandCount(level, 999, &number)) {
        return OpenShipped(number);
    }
    if (const char* fault = CustomLevelNameFault(level)) {
        console.Printf("Editor: the level name \"%s\" %s", level, fault);
        return false;
    }
    // A valid name without a level file starts a new level, so a mistyped name gives an empty
    // document rather than an error.
    if (!FileThere(CustomLevelFile(level, "level.json"))) {
        editorSession.doc.New(level);
        Opened(level, 0);
        console.Printf("Editor: new level %s", level);
    } else {
        LevelDocument doc;
        std::string error;
        if (!LoadCustomLevel(doc, level, false, &error)) {
            console.Printf("Editor: %s", error.c_str());
            return false;
        }
        editorSession.doc = std::move(doc);
        Opened(level, 0);
        console.Printf("Editor: custom level %s", level);
    }
    // Reached by new and loaded levels alike. It only tells the user: the autosave is read by
    // OpenAutosave, not here.
    if (AutosaveWaiting(level)) {
        console.Printf("Editor: %s has an autosave newer than its file: EDIT_RECOVER %s", level, level);
    }
    return true;
}

// There is no force here: unsaved changes in the open level must be saved or discarded first. The
// session's document is replaced only after the autosave has loaded.
bool OpenAutosave(const char* name) {
    if (KeepsUnsaved(false)) {
        return false;
    }
    LevelDocument doc;
    std::string error;
    if (!LoadCustomLevel(doc, name, true, &error)) {
        console.Printf("Editor: %s", error.c_str());
        return false;
    }
    editorSession.doc = std::move(doc);
    editorSession.doc.savedRevision = editorSession.doc.revision + 1;  // not saved yet
    Opened(name, 0);
    console.Printf("Editor: custom level %s as autosaved", name);
    return true;
}

bool CloseEditor(bool force) {
    if (editorSession.open == 0) {
        console.Print("Editor: no level is open");
        return false;
    }
    if (KeepsUnsaved(force)) {
        return false;
    }
    if (editorSession.playing != 0) {
        EditStopPlayTest();
    }
    // Unsaved changes can only get this far with force, since KeepsUnsaved has stopped every other
    // case.
    if (editorSession.doc.Unsaved()) {
        // Dropped on purpose: its autosave goes too, so it is not offered again.
        std::remove(CustomLevelFile(editorSession.name.c_str(), "level.json.autosave").c_str());
    }
    editorSession.open = 0;
    console.Printf("Editor: closed %s", editorSession.name.c_str());
    return true;
}

bool EditApply(EditStep step) {
    if (editorSession.open == 0) {
        console.Print("Editor: no level is open (EDIT <level>)");
        return false;
    }
    // The label and count are taken before the step is moved into the document, because the
    // messages below still need them.
    const std::string what = step.what;
    const size_t changes = step.changes.size();
    if (!editorSession.doc.Apply(std::move(step))) {
        console.Printf("Editor: %s: nothing to change", what.c_str());
        return false;
    }
    console.Printf("Editor: %s (%zu change%s)", what.c_str(), changes, changes == 1 ? "" : "s");
    return true;
}

bool EditUndo() {
    if (editorSession.open == 0 || editorSession.doc.undo.empty()) {
        console.Print("Editor: nothing to undo");
        return false;
    }
    // Copied rather than referenced, as Undo works on the list that holds this entry.
    const std::string what = editorSession.doc.undo.back().what;
    editorSession.doc.Undo();
    console.Printf("Editor: undid %s", what.c_str());
    return true;
}

bool EditRedo() {
    if (editorSession.open == 0 || editorSession.doc.redo.empty()) {
        console.Print("Editor: nothing to redo");
        return false;
    }
    const std::string what = editorSession.doc.redo.back().what;
    editorSession.doc.Redo();
    console.Printf("Editor: redid %s", what.c_str());
    return true;
}

void EditCopy() {
    EditorSession& e = editorSession;
    // The selection holds indexes, which must be within the lists before they are used below. The
    // clipboard gets copies of the items, so later edits do not alter it; an empty selection
    // empties it.
    e.doc.ClampSelection();
    e.clipObjects.clear();
    e.clipEntities.clear();
    for (int i : e.doc.selection.objects) {
        e.clipObjects.push_back(e.doc.Objects()[static_cast<size_t>(i)]);
    }
    for (int i : e.doc.selection.entities) {
        e.clipEntities.push_back(e.doc.Entities()[static_cast<size_t>(i)]);
    }
    console.Printf("Editor: copied %zu objects and %zu entities", e.clipObjects.size(), e.clipEntities.size());
}

bool EditSave(const char* name) {
    EditorSession& e = editorSession;
    if (e.open == 0) {
        console.Print("Editor: no level is open");
        return false;
    }
    // A null or empty name saves under the session's own name. Any other name saves there and,
    // once that succeeds, becomes the session's name, so later saves and autosaves follow it.
    const std::string target = name != nullptr && name[0] != '\0' ? name : e.name;
    std::string error;
    if (!SaveCustomLevel(e.doc, target.c_str(), &error)) {
        console.Printf("Editor: not saved: %s", error.c_str());
        return false;
    }
    e.name = target;
    // The checks run after the write and only report: a level with problems is still saved.
    e.problems = CheckLevel(e.doc);
    console.Printf("Editor: saved %s", CustomLevelFile(target.c_str(), "level.json").c_str());
    for (const std::string& problem : e.problems) {
        console.Printf("Editor: check: %s", problem.c_str());
    }
    return true;
}

bool EditPlayTest(const Vec3* from) {
    EditorSession& e = editorSession;
    if (e.open == 0) {
        console.Print("Editor: no level is open");
        return false;
    }
    std::string error;
    // Built from the document in memory, so unsaved edits are played too. If the build gives no
    // bytes the play-test is not started, and the message shows the build's error.
    const std::vector<uint8_t> bytes = BuildLevelFile(e.doc, true, &error);
    if (bytes.empty() || !StartPlayTest(e.play, bytes, &packageSystem, nullptr, from, &error)) {
        console.Printf("Editor: cannot play-test: %s", error.c_str());
        return false;
    }
    e.playing = 1;
    console.Printf("Editor: play-test %s", from == nullptr ? "from the start" : "from here");
    return true;
}

void EditStopPlayTest() {
    EditorSession& e = editorSession;
    if (e.playing == 0) {
        return;
    }
    e.playing = 0;
    // Only a run from the level's start to its completion can become a proof. A run from the
    // camera or one broken off leaves an earlier completed run in place.
    if (e.play.end == PLAYTEST_COMPLETED && e.play.fromStart != 0) {
        e.hasCompletedPlay = 1;
        e.completedPlay = FinishedPlayDemo(e.play);
        e.completedLevel = e.play.levelBytes;
        // Ties the run to the document as it stands now: a run recorded at revision 12 is refused
        // by EditProve once the revision is 13.
        e.completedRevision = e.doc.revision;
        console.Printf("Editor: play-test completed in %u ticks; EDIT_PROVE keeps it as the proof",
                       e.completedPlay.end);
    } else {
        console.Print("Editor: play-test ended");
    }
    // Released last, after the demo and level bytes have been taken from the play-test.
    e.play.state.reset();
}

bool EditProve() {
    EditorSession& e = editorSession;
    if (e.open == 0 || e.hasCompletedPlay == 0 || e.completedRevision != e.doc.revision) {
        console.Print("Editor: no completed play-test of the level as it is (F5, then finish it)");
        return false;
    }
    if (e.doc.Unsaved()) {
        console.Print("Editor: save the level first (EDIT_SAVE); the proof is of the saved level");
        return false;
    }
    // The proof is checked against the very file saved, played again headless.
    std::vector<uint8_t> saved;
    const std::string levelPath = CustomLevelFile(e.name.c_str(), "level.hlc");
    ReadBoundedFile(levelPath.c_str(), kMaxLocationFileBytes, FILE_NO_LINKS, &saved);
    std::string error;
    // The bytes played must equal the bytes on disk, so a run of one build cannot prove another.
    // The read's result is not tested: a file that gave no bytes fails this comparison.
    if (saved != e.completedLevel) {
        console.Print("Editor: not proved: the saved level is not the one played");
        return false;
    }
    // The demo is replayed on the saved bytes before anything is written, so a failed check leaves
    // an existing proof file untouched.
    if (!CheckCustomLevelDemo(e.completedPlay, saved, &packageSystem, &error)) {
        console.Printf("Editor: not proved: %s", error.c_str());
        return false;
    }
    const std::string proofPath = CustomLevelFile(e.name.c_str(), "proof.hdm");
    int fault = 0;
    if (!SaveDemo(proofPath.c_str(), e.completedPlay, &fault)) {
        console.Printf("Editor: not proved: %s cannot be written: %s", proofPath.c_str(), std::strerror(fault));
        return false;
    }
    console.Printf("Editor: proved %s (%u ticks)", e.name.c_str(), e.completedPlay.end);
    return true;
}

bool AutosaveWaiting(const char* name) {
    return CustomLevelHasAutosave(name);
}

// Does nothing, and prints nothing, when no level is open or there are no unsaved changes, so it
// can be called regularly. A failure is reported but does not interrupt editing.
void EditAutosave() {
    EditorSession& e = editorSession;
    if (e.open == 0 || !e.doc.Unsaved()) {
        return;
    }
    std::string error;
    if (!AutosaveCustomLevel(e.doc, e.name.c_str(), &error)) {
        console.Printf("Editor: autosave failed: %s", error.c_str());
    }
}
