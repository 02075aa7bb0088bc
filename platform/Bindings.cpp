// SPDX-License-Identifier: GPL-3.0-or-later
// The bindings' table of actions, binding with swaps, SDL's key names and the commands.
#include "platform/Bindings.h"

#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "platform/Input.h"
#include "platform/KeyCodes.h"
#include "platform/Pads.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

// Holds the live table of keys and pad buttons for the game's actions, and changes it through
// binding calls and console commands. A fixed table of defaults, indexed by action number, gives
// each row its name, group and starting keys; it fills the live table during static initialisation
// and again on a reset. The commands turn names into numbers, call the binding functions on the
// live table and print a line when a swap took place. Saving compares the live table with the
// defaults and writes the differences as those same commands, so the text can be run again to
// rebuild bindings.
Bindings bindings;

namespace {

struct ActionRow {
    const char* name;   // the commands' name, stored in config.hbt
    const char* label;  // the controls page's
    BindGroup group;
    // Zero marks an empty slot. Slot 0 is the older key, the one BindKey gives up first.
    uint8_t keys[kKeysPerAction];
    int8_t padButton;   // reading bit (platform/Pads.h)
};

// Reading bits of the default pad buttons.
constexpr int8_t kPadSouth = 0;
constexpr int8_t kPadEast = 1;
constexpr int8_t kPadStart = 11;
constexpr int8_t kPadUp = 12;
constexpr int8_t kPadDown = 13;
constexpr int8_t kPadLeft = 14;
constexpr int8_t kPadRight = 15;

// The index of a row is its action number, so rows must stand in the order of the action enum. The
// same key may appear in both groups, as 0x26 does for RUN_UP and MENU_UP, because conflicts are
// looked for only within a group.
constexpr ActionRow kActions[] = {
    {"RUN_UP", "Run up", BIND_GROUP_PLAY, {0x26, 0}, kPadUp},
    {"RUN_DOWN", "Run down", BIND_GROUP_PLAY, {0x28, 0}, kPadDown},
    {"RUN_LEFT", "Run left", BIND_GROUP_PLAY, {0x25, 0}, kPadLeft},
    {"RUN_RIGHT", "Run right", BIND_GROUP_PLAY, {0x27, 0}, kPadRight},
    {"JUMP", "Jump", BIND_GROUP_PLAY, {0x20, 0}, kPadSouth},
    {"PAUSE", "Pause", BIND_GROUP_PLAY, {0x50, 0x1B}, kPadStart},
    {"MENU_UP", "Menu up", BIND_GROUP_MENU, {0x26, 0}, kPadUp},
    {"MENU_DOWN", "Menu down", BIND_GROUP_MENU, {0x28, 0}, kPadDown},
    {"MENU_LEFT", "Menu left", BIND_GROUP_MENU, {0x25, 0}, kPadLeft},
    {"MENU_RIGHT", "Menu right", BIND_GROUP_MENU, {0x27, 0}, kPadRight},
    {"MENU_SELECT", "Menu select", BIND_GROUP_MENU, {0x0D, 0x20}, kPadSouth},
    {"MENU_BACK", "Menu back", BIND_GROUP_MENU, {0x1B, 0x08}, kPadEast},
    {"RETRY", "Retry run", BIND_GROUP_PLAY, {0x52, 0}, kNoPadButton},
    {"SUBMIT", "Submit record", BIND_GROUP_PLAY, {0x53, 0}, kNoPadButton},
};
// Catches a missing or extra row only; two rows in the wrong order still compile.
static_assert(sizeof(kActions) / sizeof(kActions[0]) == ACTION_COUNT, "one row per action");

// An action left at its defaults saves no line.
bool AtDefault(int action) {
    // Slot order counts: PAUSE with 0x1B first and 0x50 second differs from its default and is
    // saved.
    const ActionBinding& b = bindings.actions[action];
    return b.keys[0] == kActions[action].keys[0] && b.keys[1] == kActions[action].keys[1] &&
           b.padButton == kActions[action].padButton;
}

bool ValidAction(int action) {
    return action >= 0 && action < ACTION_COUNT;
}

// The other action of the group holding the key, and the slot it holds it in.
int HolderOf(const Bindings& b, int action, uint8_t key, int* slot) {
    for (int other = 0; other < ACTION_COUNT; ++other) {
        if (other == action || kActions[other].group != kActions[action].group) {
            continue;
        }
        for (int s = 0; s < kKeysPerAction; ++s) {
            if (b.actions[other].keys[s] == key) {
                *slot = s;
                return other;
            }
        }
    }
    // Here *slot is left as it was, so the caller must look at the result before using it.
    return -1;
}

}  // namespace

const char* ActionName(int action) {
    return ValidAction(action) ? kActions[action].name : "";
}

const char* ActionLabel(int action) {
    return ValidAction(action) ? kActions[action].label : "";
}

int ActionFromName(const char* name) {
    for (int action = 0; name != nullptr && action < ACTION_COUNT; ++action) {
        // Case is ignored, so "jump" finds JUMP. A null name skips the loop through its condition
        // and gives -1.
        if (SDL_strcasecmp(kActions[action].name, name) == 0) {
            return action;
        }
    }
    return -1;
}

BindGroup GroupOfAction(int action) {
    // An action out of range is reported as the play group, so a caller that must tell the two
    // apart has to check the number itself.
    return ValidAction(action) ? kActions[action].group : BIND_GROUP_PLAY;
}

void ResetBindings(Bindings* b) {
    for (int action = 0; action < ACTION_COUNT; ++action) {
        for (int s = 0; s < kKeysPerAction; ++s) {
            b->actions[action].keys[s] = kActions[action].keys[s];
        }
        b->actions[action].padButton = kActions[action].padButton;
    }
}

namespace {

struct DefaultBindings {
    // Runs before main. It has to stay below the definition of bindings, since objects in one file
    // are initialised in the order they are defined.
    DefaultBindings() { ResetBindings(&bindings); }
};
const DefaultBindings defaultBindings;

}  // namespace

bool KeyIsBound(const Bindings& b, int action, uint8_t key) {
    // Zero is refused because it would match an empty slot and make an action with a free slot
    // look bound.
    if (!ValidAction(action) || key == 0) {
        return false;
    }
    for (uint8_t k : b.actions[action].keys) {
        if (k == key) {
            return true;
        }
    }
    return false;
}

int BindKey(Bindings* b, int action, uint8_t key) {
    // The result -1 means that no other action was changed; it covers a refused call, a key the
    // action already has and a plain bind alike. Stopping on a key already held also keeps one key
    // from filling both slots.
    if (!ValidAction(action) || key == 0 || KeyIsBound(*b, action, key)) {
        return -1;
    }
    ActionBinding& own = b->actions[action];
    int otherSlot = 0;
    // Looked up before the action's own slots change, because the swap below depends on whether
    // there is a holder.
    const int other = HolderOf(*b, action, key, &otherSlot);
    // A free key takes a free slot, or replaces the older of the two. A key another action
    // has is swapped: it replaces the older (or only) key, which the other action gets in its
    // place, so neither is left without a key it had.
    int slot = own.keys[0] == 0 ? 0 : (own.keys[1] == 0 ? 1 : -1);
    uint8_t replaced = 0;
    // A held key forces a replacement even when slot 1 is free, so that there is a key to hand
    // over. With the defaults, binding 0x50 to JUMP takes out 0x20, leaves JUMP with {0x50, 0} and
    // gives PAUSE {0x20, 0x1B}. A free key bound to PAUSE instead drops 0x50 and gives {0x1B,
    // key}.
    if (slot < 0 || (other >= 0 && own.keys[0] != 0)) {
        replaced = own.keys[0];
        // Moving the newer key down keeps slot 0 the older one, so repeated binds replace keys in
        // turn.
        own.keys[0] = own.keys[1];
        own.keys[1] = 0;
        slot = own.keys[0] == 0 ? 0 : 1;
    }
    own.keys[slot] = key;
    if (other >= 0) {
        // When slot 0 of the action was empty, replaced is still 0 and the holder's slot is simply
        // cleared: after JUMP is unbound, binding 0x50 to it leaves PAUSE with {0, 0x1B}.
        b->actions[other].keys[otherSlot] = replaced;
    }
    return other;
}

int BindPadButton(Bindings* b, int action, int8_t button) {
    // Buttons are reading bits 0 to 15, so kNoPadButton cannot be set here; UnbindAction does
    // that.
    if (!ValidAction(action) || button < 0 || button > 15) {
        return -1;
    }
    ActionBinding& own = b->actions[action];
    if (own.padButton == button) {
        return -1;
    }
    const int8_t replaced = own.padButton;
    own.padButton = button;
    for (int other = 0; other < ACTION_COUNT; ++other) {
        if (other != action && kActions[other].group == kActions[action].group &&
            b->actions[other].padButton == button) {
            // The old button may be kNoPadButton. Binding button 0 to RETRY at the defaults
            // therefore leaves JUMP with no pad button.
            b->actions[other].padButton = replaced;
            return other;
        }
    }
    return -1;
}

void UnbindAction(Bindings* b, int action) {
    if (!ValidAction(action)) {
        return;
    }
    for (uint8_t& k : b->actions[action].keys) {
        k = 0;
    }
    // The cleared state differs from the defaults, whose rows all have a key, so an unbound action
    // is saved and stays distinct from an untouched one.
    b->actions[action].padButton = kNoPadButton;
}

// ---- key names -------------------------------------------------------------------------------

const char* KeyName(uint8_t key) {
    if (key == 0) {
        return "";
    }
    for (int i = 0; i < kKeyCodeCount; ++i) {
        const SDL_Scancode code = static_cast<SDL_Scancode>(keyCodeTable[i].scancode);
        // Searches backwards: each table row is translated under the current layout flag until one
        // yields the key. If several scancodes give the same key, the first row names it.
        if (TranslateScancode(code, inputState.nonUkLayout) != key) {
            continue;
        }
        // The layout's own name of the key; before the keymap is known, the key's place.
        const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(code));
        if (name == nullptr || name[0] == '\0') {
            name = SDL_GetScancodeName(code);
        }
        return name != nullptr ? name : "";
    }
    return "";
}

uint8_t KeyFromName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
    const SDL_Keycode keycode = SDL_GetKeyFromName(name);
    // The layout's names are tried first, matching the order in KeyName, so a name written there
    // is read back the same way under the same keymap.
    if (keycode != SDLK_UNKNOWN) {
        code = SDL_GetScancodeFromKey(keycode);  // where the layout puts it
    }
    if (code == SDL_SCANCODE_UNKNOWN) {
        code = SDL_GetScancodeFromName(name);    // no keymap yet: the key's own place
    }
    if (code == SDL_SCANCODE_UNKNOWN) {
        return 0;
    }
    // Bindings store the translated code, not the scancode, so the result depends on the layout
    // flag at the time of the call. Zero means no key to the callers.
    return TranslateScancode(code, inputState.nonUkLayout);
}

// ---- commands --------------------------------------------------------------------------------

namespace {

void PrintActions() {
    char list[256] = "";
    for (int action = 0; action < ACTION_COUNT; ++action) {
        const size_t used = std::strlen(list);
        // Each name is appended at the current end, with the space left as the limit, so a longer
        // table would cut the list short instead of overrunning it. The present names and spaces
        // take 119 characters.
        std::snprintf(list + used, sizeof list - used, "%s%s", action == 0 ? "" : " ",
                      kActions[action].name);
    }
    console.Printf("actions: %s", list);
}

void BindUsage() {
    console.Printf("BIND <action> <key> (SDL's key names: W, Space, Left Shift)");
}

void BindPadUsage() {
    console.Printf("BIND_PAD <action> <button> (a, b, x, y, back, start, dpup)");
}

void UnbindUsage() {
    console.Printf("UNBIND <action>");
}

void SaySwapped(const char* what, int action, int other) {
    if (other >= 0) {
        console.Printf("%s was bound to %s: swapped with %s", what, kActions[other].name,
                       kActions[action].name);
    }
}

void RunBind(const CommandArguments& args) {
    const int action = ActionFromName(args.value[0]);
    const uint8_t key = args.count >= 2 ? KeyFromName(args.value[1]) : 0;
    // A missing key argument and an unknown key name both arrive as 0 and share one message; an
    // unknown action is reported first.
    if (action < 0 || key == 0) {
        if (action < 0) {
            console.Printf("BIND: no action \"%s\"", args.value[0]);
            PrintActions();
        } else {
            console.Printf("BIND: no key \"%s\"", args.count >= 2 ? args.value[1] : "");
        }
        BindUsage();
        return;
    }
    // The bind happens while the arguments are evaluated, so it is done before anything is
    // printed. Without a swap the command stays silent.
    SaySwapped(KeyName(key), action, BindKey(&bindings, action, key));
}

void RunBindPad(const CommandArguments& args) {
    const int action = ActionFromName(args.value[0]);
    const int button = args.count >= 2 ? PadButtonFromName(args.value[1]) : -1;
    if (action < 0 || button < 0) {
        if (action < 0) {
            console.Printf("BIND_PAD: no action \"%s\"", args.value[0]);
            PrintActions();
        } else {
            console.Printf("BIND_PAD: no pad button \"%s\"", args.count >= 2 ? args.value[1] : "");
        }
        BindPadUsage();
        return;
    }
    SaySwapped(PadButtonName(button), action,
               BindPadButton(&bindings, action, static_cast<int8_t>(button)));
}

void RunUnbind(const CommandArguments& args) {
    const int action = ActionFromName(args.value[0]);
    if (action < 0) {
        console.Printf("UNBIND: no action \"%s\"", args.value[0]);
        UnbindUsage();
        PrintActions();
        return;
    }
    UnbindAction(&bindings, action);
}

void RunBindReset(const CommandArguments&) {
    ResetBindings(&bindings);
    console.Print("Bindings reset to the defaults");
}

// The last argument of BIND and BIND_PAD takes the rest of the line, which lets a key name with a
// space, such as Left Shift, arrive whole.
constexpr CommandRow bindingRows[] = {
    {"BIND", {" ", kRestOfLine, nullptr}, RunBind, BindUsage, nullptr, 0},
    {"BIND_PAD", {" ", kRestOfLine, nullptr}, RunBindPad, BindPadUsage, nullptr, 0},
    {"UNBIND", {kRestOfLine, nullptr, nullptr}, RunUnbind, UnbindUsage, nullptr, 0},
    {"BIND_RESET", {nullptr, nullptr, nullptr}, RunBindReset, nullptr, nullptr, CMD_WHOLE_LINE},
};

}  // namespace

const CommandTable bindingCommands = TableOf(bindingRows);

int FormatBindingLines(char* text, int capacity) {
    int used = 0;
    // Written before any check, so capacity must be at least 1. With every action at its defaults
    // the result is empty text and 0.
    text[0] = '\0';
    const auto line = [&](const char* format, const char* a, const char* b) {
        if (used < 0) {
            return;
        }
        const int n = std::snprintf(text + used, static_cast<size_t>(capacity - used), format, a, b);
        // A line that does not fit, terminator included, sets used to -1. Later calls then do
        // nothing and the function returns -1, in which case the text may end in a cut line and
        // must not be used.
        used = n < 0 || n >= capacity - used ? -1 : used + n;
    };
    for (int action = 0; action < ACTION_COUNT; ++action) {
        if (AtDefault(action)) {
            continue;
        }
        const ActionBinding& b = bindings.actions[action];
        // UNBIND comes first so that the first BIND after it finds both slots empty and pushes no
        // default key onto another action. It stands alone for an action with nothing bound.
        line("UNBIND %s%s\r\n", kActions[action].name, "");
        for (uint8_t key : b.keys) {
            // A key without a name cannot be written as a command, so it is left out of the text.
            if (key != 0 && KeyName(key)[0] != '\0') {
                line("BIND %s %s\r\n", kActions[action].name, KeyName(key));
            }
        }
        if (b.padButton != kNoPadButton) {
            line("BIND_PAD %s %s\r\n", kActions[action].name, PadButtonName(b.padButton));
        }
    }
    return used;
}
