// SPDX-License-Identifier: GPL-3.0-or-later
// The pad: opening the first connected one (as a game controller where SDL has a mapping,
// else as a raw joystick), following pads in and out, and reading the stick and buttons.
// Only the device events are let through SDL's queue: the pad itself is read once per tick,
// so its motion and button events would only fill the queue.
#include "platform/Pads.h"

#include "base/BoundedRead.h"
#include "base/Console.h"
#include "platform/Renderer.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

const char* const kPadMappingFile = "gamecontrollerdb.txt";
char padMappingFolder[4096] = "";
// The community's whole database is under 1 MB.
constexpr uint64_t kMaxPadMappingFileBytes = 4u << 20;

namespace {

SDL_GameController* controller = nullptr;
SDL_Joystick* joystick = nullptr;       // the raw joystick, or the controller's own
SDL_JoystickID openId = -1;             // instance id of the open pad
InputState* padInput = nullptr;

// SDL axis (-32768..32767) to the 0..65535 range of the game's joystick reading.
uint32_t AxisValue(Sint16 axis) {
    return static_cast<uint32_t>(static_cast<int32_t>(axis) + 32768);
}

// Game-controller buttons in the order of the reading's bits. Buttons 7 and 8 are the
// triggers (axes on a controller, pressed past half way); 12 is Start, the pause button.
constexpr int kReadingButtons = 16;
constexpr int kTriggerLeft = -1;
constexpr int kTriggerRight = -2;
const int controllerButtonOrder[kReadingButtons] = {
    SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,            SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    kTriggerLeft,                       kTriggerRight,
    SDL_CONTROLLER_BUTTON_BACK,         SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,   SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_DPAD_UP,      SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};

// The raw joystick's hat directions, in the order of the D-pad bits.
const Uint8 hatOrder[4] = {SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT};

bool ControllerButtonDown(int button) {
    if (button == kTriggerLeft) {
        return SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384;
    }
    if (button == kTriggerRight) {
        return SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384;
    }
    return SDL_GameControllerGetButton(controller,
                                       static_cast<SDL_GameControllerButton>(button)) != 0;
}

void SetPresent() {
    if (padInput != nullptr) {
        padInput->joystickPresent = joystick != nullptr ? 1 : 0;
    }
}

// The mappings of one file, read through the bounded reader (a FIFO or a device there never
// stalls the start-up); -1 when there is no file, -2 when one is there but cannot be used
// (which has been said).
int AddMappingsFrom(const char* path) {
    std::vector<uint8_t> bytes;
    const FileReadResult read = ReadBoundedFile(path, kMaxPadMappingFileBytes, 0, &bytes);
    if (read.status == FILE_READ_MISSING) {
        return -1;
    }
    if (!read.Ok()) {
        char why[128];
        console.Printf("Pad mappings: %s %s", path, read.Text(why, sizeof why));
        return -2;
    }
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return memory != nullptr ? SDL_GameControllerAddMappingsFromRW(memory, 1) : -2;
}

// The mapping file beside the game: the working folder, else the program's folder.
void LoadMappingFile() {
    char path[4200];
    std::snprintf(path, sizeof path, "%s", kPadMappingFile);
    int added = AddMappingsFrom(path);
    char* base = SDL_GetBasePath();
    if (added == -1 && base != nullptr) {
        std::snprintf(path, sizeof path, "%s%s", base, kPadMappingFile);
        added = AddMappingsFrom(path);
    }
    SDL_free(base);
    if (added >= 0) {
        console.Printf("Pad mappings: %i from %s", added, path);
    }
    // The player's own file, read last so that its mappings win.
    if (padMappingFolder[0] != '\0' &&
        std::snprintf(path, sizeof path, "%s%s", padMappingFolder, kPadMappingFile) <
            static_cast<int>(sizeof path)) {
        added = AddMappingsFrom(path);
        if (added >= 0) {
            console.Printf("Pad mappings: %i from %s", added, path);
        }
    }
}

const char* PadName() {
    const char* name = controller != nullptr ? SDL_GameControllerName(controller)
                                             : SDL_JoystickName(joystick);
    return name != nullptr ? name : "unnamed pad";
}

// Opens the device at the index as the pad; false when it cannot be opened.
bool OpenDevice(int index) {
    if (SDL_IsGameController(index)) {
        controller = SDL_GameControllerOpen(index);
    }
    joystick = controller != nullptr ? SDL_GameControllerGetJoystick(controller)
                                     : SDL_JoystickOpen(index);
    if (joystick == nullptr) {
        controller = nullptr;
        return false;
    }
    openId = SDL_JoystickInstanceID(joystick);
    SetPresent();
    return true;
}

void CloseDevice() {
    if (controller != nullptr) {
        SDL_GameControllerClose(controller);
    } else if (joystick != nullptr) {
        SDL_JoystickClose(joystick);
    }
    controller = nullptr;
    joystick = nullptr;
    openId = -1;
    SetPresent();
}

// The first connected device that opens becomes the pad.
bool OpenFirstDevice() {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (OpenDevice(i)) {
            return true;
        }
    }
    return false;
}

void OnDeviceAdded(int index) {
    if (joystick != nullptr || !OpenDevice(index)) {
        return;
    }
    console.Printf("Pad connected: %s", PadName());
}

void OnDeviceRemoved(SDL_JoystickID id) {
    if (joystick == nullptr || id != openId) {
        return;
    }
    console.Printf("Pad disconnected: %s", PadName());
    CloseDevice();
    if (OpenFirstDevice()) {
        console.Printf("Pad connected: %s", PadName());
    }
}

void ReadControllerButtons(JoystickReading* out) {
    for (int i = 0; i < kReadingButtons; ++i) {
        if (ControllerButtonDown(controllerButtonOrder[i])) {
            out->buttons |= 1u << i;
        }
    }
}

void ReadJoystickButtons(JoystickReading* out) {
    const int count = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < count && i < 12; ++i) {
        if (SDL_JoystickGetButton(joystick, i)) {
            out->buttons |= 1u << i;
        }
    }
    if (SDL_JoystickNumHats(joystick) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(joystick, 0);
        for (int d = 0; d < 4; ++d) {
            if ((hat & hatOrder[d]) != 0) {
                out->buttons |= kPadDpadUp << d;
            }
        }
    }
}

}  // namespace

void OpenPads(InputState* input) {
    padInput = input;
    SetPresent();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 &&
        SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        return;
    }
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_EventState(SDL_JOYDEVICEADDED, SDL_ENABLE);
    SDL_EventState(SDL_JOYDEVICEREMOVED, SDL_ENABLE);
    LoadMappingFile();
    if (joystick == nullptr) {
        OpenFirstDevice();
    }
}

void ClosePads() {
    CloseDevice();
}

bool HandlePadEvent(const SDL_Event& event) {
    if (event.type == SDL_JOYDEVICEADDED) {
        OnDeviceAdded(event.jdevice.which);
        return true;
    }
    if (event.type == SDL_JOYDEVICEREMOVED) {
        OnDeviceRemoved(event.jdevice.which);
        return true;
    }
    return false;
}

bool ReadPad(JoystickReading* out) {
    if (joystick == nullptr) {
        return false;
    }
    out->buttons = 0;
    if (controller != nullptr) {
        SDL_GameControllerUpdate();
        out->x = AxisValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
        out->y = AxisValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
        ReadControllerButtons(out);
        return true;
    }
    SDL_JoystickUpdate();
    out->x = AxisValue(SDL_JoystickGetAxis(joystick, 0));
    out->y = AxisValue(SDL_JoystickGetAxis(joystick, 1));
    ReadJoystickButtons(out);
    return true;
}

const char* PadButtonName(int bit) {
    if (bit < 0 || bit >= kReadingButtons) {
        return "";
    }
    const int button = controllerButtonOrder[bit];
    if (button == kTriggerLeft) {
        return "lefttrigger";
    }
    if (button == kTriggerRight) {
        return "righttrigger";
    }
    const char* name =
        SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    return name != nullptr ? name : "";
}

int PadButtonFromName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return -1;
    }
    for (int bit = 0; bit < kReadingButtons; ++bit) {
        if (SDL_strcasecmp(PadButtonName(bit), name) == 0) {
            return bit;
        }
    }
    return -1;
}
