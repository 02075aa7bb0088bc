// SPDX-License-Identifier: GPL-3.0-or-later
// Game pads with SDL's virtual joysticks: a pad plugged in and pulled out while running (with
// its console lines), the next pad taking over, a controller's stick, buttons and D-pad read
// as the game expects them, a raw joystick's hat, a mapping from "gamecontrollerdb.txt"
// beside the game or from SDL_GAMECONTROLLERCONFIG, and the main loop's tick turning the pad
// into the stick and key flags the play tick reads.
#include "platform/Pads.h"

#include "base/Console.h"
#include "core/MainLoop.h"
#include "platform/Renderer.h"
#include "screens/LiveGame.h"
#include "screens/Menus.h"
#include "screens/Progress.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

#if SDL_VERSION_ATLEAST(2, 0, 14)

namespace fs = std::filesystem;

// A plugged-in virtual pad: its device index while attached and a handle to move it.
struct VirtualPad {
    int index = -1;
    SDL_Joystick* handle = nullptr;
    SDL_JoystickID id = -1;
};

class Pads : public ::testing::Test {
protected:
    InputState input;
    std::vector<VirtualPad> attached;

    void SetUp() override {
        console.Clear();
        OpenPads(&input);
        Pump();
        console.Clear();
    }

    void TearDown() override {
        while (!attached.empty()) {
            Unplug(0);
        }
        ClosePads();
        Pump();
    }

    static void Pump() {
        while (PumpMessage() != PUMP_EMPTY) {
        }
    }

    VirtualPad& Plug(SDL_JoystickType type, int axes, int buttons, int hats) {
        VirtualPad pad;
        pad.index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        EXPECT_GE(pad.index, 0) << SDL_GetError();
        pad.handle = SDL_JoystickOpen(pad.index);
        EXPECT_NE(pad.handle, nullptr) << SDL_GetError();
        pad.id = SDL_JoystickInstanceID(pad.handle);
        attached.push_back(pad);
        Pump();
        return attached.back();
    }

    void Unplug(size_t which) {
        VirtualPad pad = attached[which];
        attached.erase(attached.begin() + static_cast<long>(which));
        SDL_JoystickClose(pad.handle);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == pad.id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        Pump();
    }

    JoystickReading Read() {
        JoystickReading r;
        EXPECT_TRUE(ReadPad(&r));
        return r;
    }

    // Console lines, oldest first.
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (int i = kConsoleLines - 1; i >= 0; --i) {
            if (console.log[i][0] != '\0') {
                lines.push_back(console.log[i]);
            }
        }
        return lines;
    }
};

TEST_F(Pads, APadIsPickedUpAndLetGoWhileRunning) {
    JoystickReading r;
    EXPECT_FALSE(ReadPad(&r));
    EXPECT_EQ(input.joystickPresent, 0);
    Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    EXPECT_EQ(input.joystickPresent, 1);
    EXPECT_TRUE(ReadPad(&r));
    Unplug(0);
    EXPECT_EQ(input.joystickPresent, 0);
    EXPECT_FALSE(ReadPad(&r));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Pad connected: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Pad disconnected: ", 0), 0u) << lines[1];
}

TEST_F(Pads, TheNextPadTakesOverWhenTheFirstIsPulledOut) {
    Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    EXPECT_EQ(Lines().size(), 1u) << "the second pad waits";
    SDL_JoystickSetVirtualButton(attached[1].handle, 0, 1);
    EXPECT_EQ(Read().buttons & 1u, 0u) << "the first pad is the one read";
    Unplug(0);
    EXPECT_EQ(input.joystickPresent, 1);
    EXPECT_EQ(Read().buttons & 1u, 1u) << "now the second one is";
    EXPECT_EQ(Lines().size(), 3u);
}

// A controller's inputs and what the reading makes of them.
struct ControlCase {
    const char* name;
    int axis;         // -1: none
    int16_t value;
    int button;       // SDL controller button, -1: none
    uint32_t x;
    uint32_t y;
    uint32_t bits;
};

void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.name;
}

class ControllerInput : public Pads, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControllerInput, ReadsAsTheGameExpects) {
    const ControlCase& c = GetParam();
    VirtualPad& pad = Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                           SDL_CONTROLLER_BUTTON_MAX, 0);
    if (c.axis >= 0) {
        SDL_JoystickSetVirtualAxis(pad.handle, c.axis, c.value);
    }
    if (c.button >= 0) {
        SDL_JoystickSetVirtualButton(pad.handle, c.button, 1);
    }
    const JoystickReading r = Read();
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.buttons, c.bits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerInput,
    ::testing::Values(
        ControlCase{"Centred", -1, 0, -1, 32768, 32768, 0},
        ControlCase{"StickRight", SDL_CONTROLLER_AXIS_LEFTX, 32767, -1, 65535, 32768, 0},
        ControlCase{"StickForward", SDL_CONTROLLER_AXIS_LEFTY, -32768, -1, 32768, 0, 0},
        ControlCase{"SouthButtonIsButton1", -1, 0, SDL_CONTROLLER_BUTTON_A, 32768, 32768, 1u},
        ControlCase{"StartIsButton12", -1, 0, SDL_CONTROLLER_BUTTON_START, 32768, 32768,
                    1u << 11},
        ControlCase{"RightTriggerIsButton8", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, -1,
                    32768, 32768, 1u << 7},
        ControlCase{"DpadUp", -1, 0, SDL_CONTROLLER_BUTTON_DPAD_UP, 32768, 32768, kPadDpadUp},
        ControlCase{"DpadDown", -1, 0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 32768, 32768,
                    kPadDpadDown},
        ControlCase{"DpadLeft", -1, 0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 32768, 32768,
                    kPadDpadLeft},
        ControlCase{"DpadRight", -1, 0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 32768, 32768,
                    kPadDpadRight}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pads, ARawJoystickGivesItsButtonsAndHat) {
    VirtualPad& pad = Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 1);
    SDL_JoystickSetVirtualButton(pad.handle, 2, 1);
    SDL_JoystickSetVirtualHat(pad.handle, 0, SDL_HAT_LEFTUP);
    SDL_JoystickSetVirtualAxis(pad.handle, 0, -32768);
    const JoystickReading r = Read();
    EXPECT_EQ(r.x, 0u);
    EXPECT_EQ(r.buttons, (1u << 2) | kPadDpadUp | kPadDpadLeft);
}

// The GUID SDL gives a raw virtual joystick of six buttons, as a mapping line names it: with
// the name's checksum (characters 4 to 7) zeroed, as the lines of the public database have
// it, so that the line matches the device whatever its name.
std::string RawPadGuid() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 6, 0);
    char guid[64] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    SDL_JoystickDetachVirtual(index);
    std::string text = guid;
    if (text.size() == 32) {
        text.replace(4, 4, "0000");
    }
    return text;
}

// A mapping that makes raw button 5 the south button.
std::string MappingLine(const std::string& guid) {
    return guid + ",Halvek Test Pad,a:b5,b:b1,leftx:a0,lefty:a1,platform:Linux,";
}

TEST_F(Pads, AMappingFileBesideTheGameIsHonoured) {
    const std::string guid = RawPadGuid();
    Pump();
    const fs::path folder = fs::temp_directory_path() / ("halvek_pads_" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / kPadMappingFile) << MappingLine(guid) << "\n";
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    ClosePads();
    console.Clear();
    OpenPads(&input);
    fs::current_path(before);
    fs::remove_all(folder);
    EXPECT_EQ(Lines().at(0).rfind("Pad mappings: 1 from", 0), 0u) << Lines().at(0);
    VirtualPad& pad = Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 6, 0);
    SDL_JoystickSetVirtualButton(pad.handle, 5, 1);
    EXPECT_EQ(Read().buttons, 1u) << "raw button 5 reads as the south button";
    EXPECT_NE(Lines().back().find("Halvek Test Pad"), std::string::npos) << Lines().back();
}

TEST_F(Pads, TheUsersOwnMappingFileIsReadToo) {
    const std::string guid = RawPadGuid();
    Pump();
    const fs::path folder = fs::temp_directory_path() / ("halvek_userpads_" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / kPadMappingFile) << MappingLine(guid) << "\n";
    std::snprintf(padMappingFolder, sizeof padMappingFolder, "%s/", folder.c_str());
    ClosePads();
    console.Clear();
    OpenPads(&input);
    padMappingFolder[0] = '\0';
    fs::remove_all(folder);
    // (A mapping an earlier test added already counts as updated, not added.)
    const std::string expected = " from " + (folder / kPadMappingFile).string();
    std::string joined;  // the console wraps a long line
    for (const std::string& line : Lines()) {
        joined += line;
    }
    EXPECT_NE(joined.find(expected), std::string::npos) << joined;
    VirtualPad& pad = Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 6, 0);
    SDL_JoystickSetVirtualButton(pad.handle, 5, 1);
    EXPECT_EQ(Read().buttons, 1u) << "the user's mapping is honoured";
}

// A mapping file that is not a regular file (a FIFO nobody writes, a link to /dev/zero, a
// folder) neither stalls the start-up nor is read: one line says so, and the pads still open.
TEST_F(Pads, AMappingFileOfTheWrongKindIsRefusedWithALine) {
    const fs::path folder = fs::temp_directory_path() / ("halvek_padfile_" + std::to_string(getpid()));
    const fs::path before = fs::current_path();
    struct Restore {
        fs::path before;
        fs::path folder;
        ~Restore() {
            fs::current_path(before);
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } restore{before, folder};
    const struct {
        const char* label;
        void (*make)(const fs::path& file);
    } cases[] = {
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(folder / kPadMappingFile);
        fs::current_path(folder);
        ClosePads();
        console.Clear();
        OpenPads(&input);
        fs::current_path(before);
        bool said = false;
        for (const std::string& line : Lines()) {
            said = said || line == std::string("Pad mappings: ") + kPadMappingFile +
                                       " is not a regular file";
        }
        EXPECT_TRUE(said) << c.label;
    }
}

TEST_F(Pads, TheConfigVariableIsHonoured) {
    const std::string guid = RawPadGuid();
    Pump();
    ClosePads();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    setenv("SDL_GAMECONTROLLERCONFIG", MappingLine(guid).c_str(), 1);
    OpenPads(&input);
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    VirtualPad& pad = Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 6, 0);
    SDL_JoystickSetVirtualButton(pad.handle, 5, 1);
    EXPECT_EQ(Read().buttons, 1u);
}

// The menus by the pad alone, through the main loop's tick: the D-pad moves, the south button
// picks, the east button goes back; a button held down acts once.
TEST_F(Pads, ThePadAloneDrivesTheMainMenu) {
    const uint8_t state = liveGame.gameState;
    const Progress saved = progress;
    progress = Progress();
    liveGame.gameState = GAME_TITLE;
    inputState = InputState();
    ClosePads();
    OpenPads(&inputState);
    VirtualPad& pad = Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                           SDL_CONTROLLER_BUTTON_MAX, 0);
    OpenMenu(MENU_MAIN);
    const auto press = [&pad](int button) {
        SDL_JoystickSetVirtualButton(pad.handle, button, 1);
        GameTick();
        GameTick();  // still held: nothing more
        SDL_JoystickSetVirtualButton(pad.handle, button, 0);
        GameTick();
    };
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(menus.highlight, 1) << "one step for one press";
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(menus.page, MENU_LEVELS);
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(menus.page, MENU_MAIN);
    CloseMenus();
    ClosePads();
    inputState = InputState();
    progress = saved;
    liveGame.gameState = state;
}

// The main loop's tick: the stick goes to the input state for the play tick, the south button
// holds Space and the D-pad the arrows, and a pad pulled out lets go of them.
TEST_F(Pads, TheTickTurnsThePadIntoTheStickAndKeys) {
    // In play with no level the flags stay as the pad left them (no jump takes Space).
    const uint8_t state = liveGame.gameState;
    liveGame.gameState = GAME_PLAY;
    inputState = InputState();
    ClosePads();
    OpenPads(&inputState);
    VirtualPad& pad = Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                           SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_JoystickSetVirtualAxis(pad.handle, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    GameTick();
    EXPECT_EQ(inputState.stickRead, 1);
    EXPECT_EQ(inputState.stickX, 65535u);
    EXPECT_EQ(inputState.keys[0x20], 1);
    EXPECT_EQ(inputState.keys[0x25], 1);
    Unplug(0);
    GameTick();
    EXPECT_EQ(inputState.stickRead, 0);
    EXPECT_EQ(inputState.keys[0x20], 0);
    EXPECT_EQ(inputState.keys[0x25], 0);
    ClosePads();
    inputState = InputState();
    liveGame.gameState = state;
}

#else

TEST(Pads, NeedVirtualJoysticks) {
    GTEST_SKIP() << "this SDL has no virtual joysticks";
}

#endif

}  // namespace
