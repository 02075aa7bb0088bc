// SPDX-License-Identifier: GPL-3.0-or-later
// Key and pad bindings: every action of play and of the menus is bound to up to two keys
// (virtual-key codes, the engine's key flags) and one pad button (a bit of the pad's reading,
// platform/Pads.h). The live game's tick input and the menus read the actions, never fixed
// keys; a demo stores the actions, so a rebound key plays a demo as it was recorded.
//
// Commands (names from SDL's key names as the keyboard layout shows them, so "W", "Z" or "Q"
// are what the player sees; pad buttons by SDL's game-controller names: a, b, x, y, back,
// start, leftshoulder, dpup, ...):
//   BIND <action> <key>        adds the key to the action (the older of two is replaced); a
//                              key bound to another action of the same group is swapped
//   BIND_PAD <action> <button> the action's pad button, swapped the same way
//   UNBIND <action>            the action has no key and no pad button
//   BIND_RESET                 every action back to its default keys
// config.hbt saves each action as UNBIND then its BIND lines, so a loaded file gives exactly
// the saved bindings whatever the defaults are.
#pragma once

#include <cstdint>

struct CommandTable;

// Stored in config.hbt by name; the order is the menu's.
enum BindAction : int {
    ACTION_RUN_UP = 0,
    ACTION_RUN_DOWN,
    ACTION_RUN_LEFT,
    ACTION_RUN_RIGHT,
    ACTION_JUMP,
    ACTION_PAUSE,
    ACTION_MENU_UP,
    ACTION_MENU_DOWN,
    ACTION_MENU_LEFT,
    ACTION_MENU_RIGHT,
    ACTION_MENU_SELECT,
    ACTION_MENU_BACK,
    ACTION_RETRY,   // a time-attack run again from its start (R)
    ACTION_SUBMIT,  // a new record sent to the board (S)
    ACTION_COUNT
};

// Play's actions and the menus' act at different times, so one key may serve one of each;
// within a group a key serves one action.
enum BindGroup : int { BIND_GROUP_PLAY = 0, BIND_GROUP_MENU = 1 };

constexpr int kKeysPerAction = 2;
constexpr int8_t kNoPadButton = -1;

struct ActionBinding {
    uint8_t keys[kKeysPerAction];  // virtual-key codes, 0 for none; keys[0] the older
    int8_t padButton;              // bit of the pad's reading, kNoPadButton for none
};

struct Bindings {
    ActionBinding actions[ACTION_COUNT];
};

extern Bindings bindings;

// "RUN_UP", "JUMP", "MENU_SELECT", ...: the command's name of an action; the menu's label.
const char* ActionName(int action);
const char* ActionLabel(int action);
// The action of a name (letter case ignored), or -1.
int ActionFromName(const char* name);
BindGroup GroupOfAction(int action);

// The defaults: arrows, Space to jump, P or Escape to pause, R to retry a time-attack run and S
// to submit its record; in menus the arrows, Return and Escape or Backspace; on the pad the
// D-pad, south to jump and pick, east back, Start pause.
void ResetBindings(Bindings* b);

// Binds a key to an action; another action of its group that had the key gets the key it
// replaces (or none). Returns that other action, or -1 when there was none. A key already the
// action's own changes nothing.
int BindKey(Bindings* b, int action, uint8_t key);
// The same for the pad button (a bit 0 to 15).
int BindPadButton(Bindings* b, int action, int8_t button);
void UnbindAction(Bindings* b, int action);

// True when the key is one of the action's.
bool KeyIsBound(const Bindings& b, int action, uint8_t key);

// SDL's name of a key (virtual-key code) as the layout shows it, or "" for none; the code of a
// name ("W", "Space", "Left Shift", "Keypad 1"), or 0 when SDL knows no such key or the engine
// has no code for it.
const char* KeyName(uint8_t key);
uint8_t KeyFromName(const char* name);

extern const CommandTable bindingCommands;

// The lines config.hbt saves for the bindings (each "...\r\n"), after the settings: their
// length, or -1 when they do not fit.
int FormatBindingLines(char* text, int capacity);
