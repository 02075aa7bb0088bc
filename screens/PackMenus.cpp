// SPDX-License-Identifier: GPL-3.0-or-later
// The level packs' menu page and playing a pack's levels in the live game.
//
// Sections: playing a pack; the background install; the page.
#include "screens/PackMenus.h"

#include "base/Console.h"
#include "game/GameState.h"
#include "platform/Folders.h"
#include "resources/PackageSystem.h"
#include "screens/LiveGame.h"
#include "screens/Menus.h"
#include "screens/Progress.h"
#include "screens/TimeAttackPlay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Lets the live game play installed level packs, and runs the menu page that lists, installs and
// removes them. ActivatePack points the package overlay, the progress file and the records folder
// at one pack, and LeavePack points all of them back to the main game. The page is a set of views
// held in page.view: PackMenuItems draws the current one and PackMenuPick moves between them. An
// install runs on its own thread; PackMenusAfterTick, called after a tick, notices its end and has
// FinishPackInstall report it and update the page.
LivePackPlaces livePackPlaces;

namespace {

namespace fs = std::filesystem;

// The id of the pack being played, "" for the main game. It changes together with the overlay, the
// progress and the records folder, so changing one of them alone would mix the two games' data.
std::string activePack;

// The folder is joined without a separator, so recordsFolder must end in one: "records/" and the
// id "dunes" give "records/packs/dunes/". With no records folder set, packs have none either.
std::string PackRecordsFolder(const std::string& id) {
    return livePackPlaces.recordsFolder.empty() ? "" : livePackPlaces.recordsFolder + "packs/" + id + "/";
}

// The live game's progress switched to the file at path ("" keeps none): the one in use is
// saved first, and the high score is the new record's own.
void SwitchProgress(const std::string& path) {
    // Must come before OpenLiveProgress, while the progress in memory still belongs to the old
    // file.
    SaveProgress();
    liveGame.highScore = 0;
    OpenLiveProgress(path.c_str());
}

}  // namespace

// ---- playing a pack ----

const std::string& ActivePack() { return activePack; }

bool ActivatePack(const std::string& id) {
    const std::string folder = livePackPlaces.places.packsFolder + "/" + id;
    PackManifest manifest;
    bool installed = false;
    // The folder is read afresh rather than taken from the page's list, so a pack removed since
    // the page opened is refused, even if it is the active one.
    for (const InstalledPack& pack : ListInstalledPacks(livePackPlaces.places.packsFolder)) {
        installed = installed || pack.manifest.id == id;
    }
    if (!installed) {
        console.Printf("Pack %s is not installed", id.c_str());
        return false;
    }
    if (activePack == id) {
        return true;
    }
    // Going from one pack to another passes through the main game: this saves the old pack's
    // progress and puts the main game's places back before the new ones are set.
    LeavePack();
    std::snprintf(packageSystem.overlay, sizeof packageSystem.overlay, "%s", folder.c_str());
    // Called after the overlay is set, here and in LeavePack, so that levels read from now on come
    // from the new place.
    ForgetLevels();
    std::string progressPath = PackProgressPath(livePackPlaces.places, id);
    // If the folder cannot be made, the pack is still playable: the path is emptied, and
    // SwitchProgress then keeps no file.
    if (!progressPath.empty() && !MakeFolders(livePackPlaces.places.progressFolder.c_str())) {
        console.Printf("Could not make %s: the pack's progress will not be saved",
                       livePackPlaces.places.progressFolder.c_str());
        progressPath.clear();
    }
    SwitchProgress(progressPath);
    timeAttack.recordsFolder = PackRecordsFolder(id);
    activePack = id;
    return true;
}

// Does nothing when no pack is active, so callers need not check. The pack's progress is saved on
// the way, by SwitchProgress, before the main game's file is opened.
void LeavePack() {
    if (activePack.empty()) {
        return;
    }
    activePack.clear();
    packageSystem.overlay[0] = '\0';
    ForgetLevels();
    SwitchProgress(livePackPlaces.progressFile);
    timeAttack.recordsFolder = livePackPlaces.recordsFolder;
}

// The pack is activated before the level starts, so the level number is looked up in the pack. It
// stays active afterwards; PackMenusAfterTick ends it once the game is no longer in play.
bool PlayPackLevel(const std::string& id, uint32_t level, bool attack) {
    if (!ActivatePack(id)) {
        return false;
    }
    CloseMenus();
    if (attack) {
        return StartTimeAttack(level);
    }
    StartGameAt(liveGame, level);
    return true;
}

// ---- the background install ----

namespace {

// What the main thread and the install's thread share. The main thread fills path, allowLower and
// progress before the thread starts; the thread writes result and only then sets finished, so
// result may be read once finished is true. Only the main thread changes running, which stays true
// after the work is done until FinishPackInstall has taken the result.
struct BackgroundInstall {
    std::thread thread;
    std::unique_ptr<PackProgress> progress;
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    std::string path;
    bool allowLower = false;
    PackInstallResult result;

    // A program that ends during an install cancels it and waits for its thread.
    ~BackgroundInstall() {
        // A thread exists only after StartPackInstall has made progress, so the pointer is set
        // whenever the thread is joinable.
        if (thread.joinable()) {
            progress->cancel = true;
            thread.join();
        }
    }
};
// Defined after livePackPlaces, which the thread reads: globals of one file are destroyed in
// reverse order, so the thread is joined before those paths go.
BackgroundInstall install;

enum PackView : uint8_t {
    VIEW_PACKS = 0,    // the installed packs
    VIEW_INCOMING,     // the files of packs/incoming/ to install
    VIEW_INSTALLING,   // the proofs playing, with the bar
    VIEW_ASK_LOWER,    // a lower version than the installed one: install it or not
    VIEW_LEVELS,       // one pack's levels
    VIEW_ASK_REMOVE,   // remove the pack or not
};

// The rows' ids are indexes into packs and incoming, so a list may only be replaced together with
// the rows built from it. packs is read again after an install or a removal, and the chosen pack
// is therefore kept by id.
struct PackMenu {
    uint8_t view = VIEW_PACKS;
    std::string pack;                 // the pack of VIEW_LEVELS and VIEW_ASK_REMOVE
    std::vector<InstalledPack> packs;  // as listed when the page opened
    std::vector<std::string> incoming;
    bool timeAttack = false;          // levels picked start a time attack
    std::string lowerPath;            // the file VIEW_ASK_LOWER is about
    Progress record;                  // the progress of VIEW_LEVELS' pack, read as it opened
};
PackMenu page;

void ReportInstall(const PackInstallResult& result, const std::string& path) {
    const std::string file = fs::path(path).filename().string();
    switch (result.status) {
    case PACK_INSTALLED:
        console.Printf("Pack %s: %s", file.c_str(), result.reason.c_str());
        std::snprintf(menus.message, sizeof menus.message, "Installed %s version %lld", result.id.c_str(),
                      static_cast<long long>(result.version));
        break;
    case PACK_SAME_VERSION:
        console.Printf("Pack %s: %s", file.c_str(), result.reason.c_str());
        std::snprintf(menus.message, sizeof menus.message, "%s: %s", result.id.c_str(), result.reason.c_str());
        break;
    case PACK_ASKS_LOWER:
        // Only the console is told here; FinishPackInstall writes the page's question along with
        // the change of view.
        console.Printf("Pack %s: %s", file.c_str(), result.reason.c_str());
        break;
    default:
        console.Printf("Pack %s refused: %s", file.c_str(), result.reason.c_str());
        std::snprintf(menus.message, sizeof menus.message, "Refused: %s", result.reason.c_str());
        break;
    }
}

}  // namespace

bool StartPackInstall(const std::string& path, bool allowLower) {
    if (install.running) {
        return false;
    }
    // Assigning to a std::thread that is still joinable ends the program, so a former thread is
    // joined first.
    FinishPackInstall();
    // A new object for each install, so the counts and the cancel flag of the last one do not
    // carry over.
    install.progress = std::make_unique<PackProgress>();
    install.path = path;
    install.allowLower = allowLower;
    // Both flags are set before the thread starts; set afterwards, finished could wipe out the
    // mark of a very quick install.
    install.finished = false;
    install.running = true;
    install.thread = std::thread([] {
        install.result = InstallPack(install.path, livePackPlaces.places, install.allowLower, install.progress.get());
        install.finished = true;
    });
    return true;
}

// When no install is running, *done and *total are left untouched, so the caller sets them
// beforehand. An install counts as running until FinishPackInstall has taken its result.
bool PackInstallRunning(uint32_t* done, uint32_t* total) {
    if (!install.running) {
        return false;
    }
    *done = install.progress->done;
    *total = install.progress->total;
    return true;
}

// Joining waits for the thread if it is still at work; PackMenusAfterTick calls this only once
// finished is set, so the game does not stall there. Clearing running makes each result reported
// once, and further calls do nothing.
void FinishPackInstall() {
    if (install.thread.joinable()) {
        install.thread.join();
    }
    if (install.running && install.finished) {
        install.running = false;
        ReportInstall(install.result, install.path);
        if (install.result.status == PACK_ASKS_LOWER) {
            // The view is set directly here and below, since Show would wipe the message that
            // tells the result. The question about a lower version comes up whatever view is open;
            // other results only move the page on from VIEW_INSTALLING.
            page.view = VIEW_ASK_LOWER;
            page.lowerPath = install.path;
            std::snprintf(menus.message, sizeof menus.message, "%s", install.result.reason.c_str());
        } else if (page.view == VIEW_INSTALLING) {
            page.view = VIEW_PACKS;
        }
        page.packs = ListInstalledPacks(livePackPlaces.places.packsFolder);
    }
}

// ---- the page ----

namespace {

// Levels use their own number, from 1, as id, so the fixed rows start at 1000, packs at 2000 and
// files at 3000; the third pack is 2002.
enum PackItemId : int {
    ITEM_BACK = 1000,
    ITEM_INSTALL,
    ITEM_TIME_ATTACK,
    ITEM_REMOVE,
    ITEM_YES,
    ITEM_NO,
    ITEM_PROGRESS,
    ITEM_FIRST_PACK = 2000,  // + the pack's index
    ITEM_FIRST_FILE = 3000,  // + the file's index
};

// A row holds about 30 of the label's characters, the value's at 0.8 of their size included: a
// longer label (a pack's own title or level name) is cut to fit beside its value.
constexpr size_t kRowCharacters = 30;

std::string Fitted(const std::string& label, const std::string& value) {
    // The value takes 0.8 of its bytes, rounded up, plus one for the gap, and the label gets the
    // rest but never less than 8. For "v3, 12 levels", 13 bytes, that is 11 + 1 = 12, leaving 18.
    // Bytes are counted, so accented letters weigh more than one.
    const size_t room = kRowCharacters - std::min(kRowCharacters - 8, (value.size() * 4 + 4) / 5 + 1);
    if (label.size() <= room) {
        return label;
    }
    // Room for the two dots is kept: with 18 left, a long label is cut at 16. The loop below moves
    // the cut back to where a character begins.
    size_t cut = room - 2;
    // Never inside a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return label.substr(0, cut) + "..";
}

// A full list drops the row silently, which is why callers stop their long lists early to leave
// places for the fixed rows. The flags come as enabled, then adjustable, the other way round from
// AddItem in OnlineMenu.cpp.
void Add(MenuList* list, int id, const std::string& label, const std::string& value = "", bool enabled = true,
         bool adjustable = false) {
    if (list->count >= kMaxMenuItems) {
        return;
    }
    MenuItem& item = list->items[list->count++];
    item.id = id;
    std::snprintf(item.label, sizeof item.label, "%s", Fitted(label, value).c_str());
    std::snprintf(item.value, sizeof item.value, "%s", value.c_str());
    item.enabled = enabled ? 1 : 0;
    item.adjustable = adjustable ? 1 : 0;
}

// The pointer goes into page.packs and holds only until that list is read again. Null means the
// chosen pack is no longer listed.
const InstalledPack* SelectedPack() {
    for (const InstalledPack& pack : page.packs) {
        if (pack.manifest.id == page.pack) {
            return &pack;
        }
    }
    return nullptr;
}

// The packs offered for install; the folder is made the first time it is asked for, so the
// player finds where to put them.
std::vector<std::string> IncomingFiles() {
    std::vector<std::string> files;
    std::error_code error;
    if (livePackPlaces.incomingFolder.empty()) {
        return files;
    }
    // A failure here is not reported: the listing below then fails as well and no files are
    // offered.
    fs::create_directories(livePackPlaces.incomingFolder, error);
    error.clear();
    for (fs::directory_iterator it(livePackPlaces.incomingFolder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The ending is compared exactly, in lower case, and a file named only ".hpk" is left out
        // by the size test.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".hpk") == 0 && it->is_regular_file(error)) {
            files.push_back(name);
        }
    }
    // A directory is read in no particular order, so the names are sorted to keep the rows steady.
    std::sort(files.begin(), files.end());
    return files;
}


std::string TimeText(uint32_t ticks) {
    // A tick is a fiftieth of a second, so two hundredths each: 3725 ticks are 7450 hundredths,
    // shown as 1:14.50.
    const uint32_t hundredths = ticks * 2;
    char text[24];
    std::snprintf(text, sizeof text, "%u:%02u.%02u", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

// The pack's progress as its own file holds it (the live record while it is played), read once
// as its page opens rather than at every frame the page is drawn.
void ReadPackRecord(const std::string& id) {
    // Starts from an empty record, so a pack never played, with no file yet, shows level 1 open
    // and nothing finished.
    page.record = Progress();
    const std::string path = PackProgressPath(livePackPlaces.places, id);
    std::error_code error;
    if (activePack == id) {
        page.record = progress;
    } else if (!path.empty() && fs::exists(path, error)) {
        LoadProgress(path.c_str(), &page.record);
    }
}

// The records of one pack's levels.
void LevelItems(MenuList* list, const InstalledPack& pack) {
    const Progress& record = page.record;
    // Level 1 is open even with nothing reached; each level up to the furthest one can be picked
    // and later ones show as locked.
    const uint32_t open = record.furthestLevel < 1 ? 1 : record.furthestLevel;
    const uint32_t count = static_cast<uint32_t>(pack.manifest.levels.size());
    // Three places are kept for the rows added after the loop, so that Back is there even for a
    // pack with many levels.
    for (uint32_t level = 1; level <= count && list->count < kMaxMenuItems - 3; ++level) {
        std::string value = "locked";
        if (level <= open) {
            const LevelRecord* r = LevelRecordOf(record, level);
            value = r != nullptr && r->bestTicks > 0 ? TimeText(r->bestTicks) + "  air " +
                                                           std::to_string(static_cast<int>(r->mostAir))
                                                     : "not finished";
        }
        Add(list, static_cast<int>(level), pack.manifest.levels[level - 1].name, value, level <= open);
    }
    Add(list, ITEM_TIME_ATTACK, "Time attack", page.timeAttack ? "On" : "Off", true, true);
    Add(list, ITEM_REMOVE, "Remove pack");
    Add(list, ITEM_BACK, "Back");
}

// Clears the message, so a text meant for the new view has to be written after this call.
void Show(uint8_t view) {
    page.view = view;
    menus.highlight = 0;
    menus.message[0] = '\0';
}

}  // namespace

void OpenPackMenu() {
    page.packs = ListInstalledPacks(livePackPlaces.places.packsFolder);
    OpenMenu(MENU_PACKS);
    // Opening the page again during an install goes back to its bar.
    Show(install.running ? VIEW_INSTALLING : VIEW_PACKS);
}

const char* PackMenuTitle() {
    // Static, because the caller gets a pointer into it; it holds until a later call sets the
    // title again.
    static std::string title;
    switch (page.view) {
    case VIEW_INCOMING:
    case VIEW_INSTALLING:
    case VIEW_ASK_LOWER:
        return "Install a pack";
    case VIEW_LEVELS:
    case VIEW_ASK_REMOVE:
        if (const InstalledPack* pack = SelectedPack()) {
            title = pack->manifest.title;  // the pack's own page says whose levels these are
            return title.c_str();
        }
        return "Level packs";
    default:
        return "Level packs";
    }
}

void PackMenuItems(MenuList* list) {
    switch (page.view) {
    case VIEW_PACKS:
        for (size_t i = 0; i < page.packs.size() && list->count < kMaxMenuItems - 2; ++i) {
            const PackManifest& m = page.packs[i].manifest;
            Add(list, ITEM_FIRST_PACK + static_cast<int>(i), m.title,
                "v" + std::to_string(m.version) + ", " + std::to_string(m.levels.size()) + " levels");
        }
        Add(list, ITEM_INSTALL, "Install a pack");
        Add(list, ITEM_BACK, "Back");
        break;
    case VIEW_INCOMING:
        for (size_t i = 0; i < page.incoming.size() && list->count < kMaxMenuItems - 1; ++i) {
            Add(list, ITEM_FIRST_FILE + static_cast<int>(i), page.incoming[i]);
        }
        if (page.incoming.empty()) {
            Add(list, ITEM_PROGRESS, livePackPlaces.incomingFolder.empty() ? "No folder for packs"
                                                                           : "No packs in packs/incoming/",
                "", false);
        }
        Add(list, ITEM_BACK, "Back");
        break;
    case VIEW_INSTALLING: {
        uint32_t done = 0;
        uint32_t total = 0;
        // If the install is no longer running both counts stay 0, which also takes the first
        // branch below and so avoids a division by zero.
        PackInstallRunning(&done, &total);
        if (total == 0) {
            Add(list, ITEM_PROGRESS, "Reading the pack", "", false);
        } else {
            // The value's room holds the bar, about a dozen characters wide.
            Add(list, ITEM_PROGRESS, "Proving " + std::to_string(done) + "/" + std::to_string(total),
                "------------", false);
            // The row just added. Its dashes only made Fitted leave room for the bar and are wiped
            // now; 30 of 120 proofs fill the bar to 0.25.
            MenuItem& bar = list->items[list->count - 1];
            bar.value[0] = '\0';
            bar.bar = static_cast<float>(done) / static_cast<float>(total);
        }
        Add(list, ITEM_BACK, "Back");
        break;
    }
    case VIEW_ASK_LOWER:
        Add(list, ITEM_YES, "Install the lower version");
        Add(list, ITEM_NO, "Keep the installed one");
        break;
    case VIEW_LEVELS:
        if (const InstalledPack* pack = SelectedPack()) {
            LevelItems(list, *pack);
        } else {
            // The pack may have gone from the list since it was chosen; the player still gets a
            // way back.
            Add(list, ITEM_BACK, "Back");
        }
        break;
    case VIEW_ASK_REMOVE:
        Add(list, ITEM_YES, "Remove " + page.pack);
        Add(list, ITEM_NO, "Keep it");
        break;
    default:
        break;
    }
}

// Back is handled before the views: it leads from the pack list to the level menu and from every
// other view to the pack list. Leaving VIEW_INSTALLING does not stop the install, which goes on in
// the background.
void PackMenuPick(int id) {
    if (id == ITEM_BACK) {
        if (page.view == VIEW_PACKS) {
            OpenMenu(MENU_LEVELS);
        } else {
            Show(VIEW_PACKS);
        }
        return;
    }
    switch (page.view) {
    case VIEW_PACKS:
        if (id == ITEM_INSTALL) {
            // Read again at each visit, so files put there in the meantime show up.
            page.incoming = IncomingFiles();
            Show(VIEW_INCOMING);
        } else if (id >= ITEM_FIRST_PACK && id < ITEM_FIRST_PACK + static_cast<int>(page.packs.size())) {
            page.pack = page.packs[static_cast<size_t>(id - ITEM_FIRST_PACK)].manifest.id;
            // Read before the view changes, because LevelItems draws from page.record and does not
            // load it.
            ReadPackRecord(page.pack);
            Show(VIEW_LEVELS);
        }
        break;
    case VIEW_INCOMING:
        if (id >= ITEM_FIRST_FILE && id < ITEM_FIRST_FILE + static_cast<int>(page.incoming.size())) {
            // Joined without a separator, so incomingFolder must end in one.
            const std::string path =
                livePackPlaces.incomingFolder + page.incoming[static_cast<size_t>(id - ITEM_FIRST_FILE)];
            if (StartPackInstall(path, false)) {
                Show(VIEW_INSTALLING);
            }
        }
        break;
    case VIEW_ASK_LOWER:
        // The same file is installed again, this time with the lower version allowed. On No, or if
        // another install is running, the page goes back to the list.
        if (id == ITEM_YES && StartPackInstall(page.lowerPath, true)) {
            Show(VIEW_INSTALLING);
        } else {
            Show(VIEW_PACKS);
        }
        break;
    case VIEW_LEVELS:
        if (id == ITEM_REMOVE) {
            Show(VIEW_ASK_REMOVE);
        } else if (id == ITEM_TIME_ATTACK) {
            page.timeAttack = !page.timeAttack;
        } else if (id >= 1 && id <= static_cast<int>(kMaxPackLevels)) {
            PlayPackLevel(page.pack, static_cast<uint32_t>(id), page.timeAttack);
        }
        break;
    case VIEW_ASK_REMOVE:
        if (id == ITEM_YES) {
            // A pack being played is left first, so the game no longer reads levels from the
            // folder about to be removed and its progress is saved.
            if (activePack == page.pack) {
                LeavePack();
            }
            std::string why;
            if (RemovePack(livePackPlaces.places.packsFolder, page.pack, &why)) {
                console.Printf("Pack %s removed", page.pack.c_str());
                page.packs = ListInstalledPacks(livePackPlaces.places.packsFolder);
                Show(VIEW_PACKS);
                // Written after Show, which empties the message; the failure branch keeps the same
                // order.
                std::snprintf(menus.message, sizeof menus.message, "Removed %s", page.pack.c_str());
            } else {
                console.Printf("Pack %s: %s", page.pack.c_str(), why.c_str());
                Show(VIEW_LEVELS);
                std::snprintf(menus.message, sizeof menus.message, "%s", why.c_str());
            }
        } else {
            Show(VIEW_LEVELS);
        }
        break;
    default:
        break;
    }
}

void PackMenuBack() { PackMenuPick(ITEM_BACK); }

// Time attack is on or off, so a step in either direction just flips it.
void PackMenuAdjust(int id, int step) {
    (void)step;
    if (page.view == VIEW_LEVELS && id == ITEM_TIME_ATTACK) {
        page.timeAttack = !page.timeAttack;
    }
}

void PackMenusAfterTick(const GameState& g) {
    if (install.running && install.finished) {
        FinishPackInstall();
    }
    // A pack lasts only as long as its game: in any state but play and end, the main game's
    // levels, progress and records are put back.
    if (!activePack.empty() && g.gameState != GAME_PLAY && g.gameState != GAME_END) {
        LeavePack();
    }
}
