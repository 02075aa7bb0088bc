// SPDX-License-Identifier: GPL-3.0-or-later
// Game pads through SDL's game-controller layer: any pad SDL knows (its own mapping database,
// the SDL_GAMECONTROLLERCONFIG variable, and a "gamecontrollerdb.txt" beside the game) gives
// the same buttons; a joystick without a mapping is read raw. The first connected pad is the
// game's joystick 0. Pads plugged in or pulled out while the game runs are picked up or let
// go at once, with a console line each time.
//
// A reading gives the stick on 0...65535 per axis (32767 centred) and buttons as bits: bits 0
// to 11 are joystick buttons 1 to 12 (1 the south button, 7 and 8 the triggers, 12 Start),
// bits 12 to 15 the D-pad's up, down, left and right.
#pragma once

#include <cstdint>

union SDL_Event;
struct InputState;
struct JoystickReading;

constexpr uint32_t kPadDpadUp = 1u << 12;
constexpr uint32_t kPadDpadDown = 1u << 13;
constexpr uint32_t kPadDpadLeft = 1u << 14;
constexpr uint32_t kPadDpadRight = 1u << 15;

// The mapping file looked for in the working folder and then in the program's own folder.
extern const char* const kPadMappingFile;  // "gamecontrollerdb.txt"
// The user's configuration folder (ending in '/'; "" for none): its mapping file is read too,
// after the others, so the player's own mappings win. Set by start-up before the window.
extern char padMappingFolder[4096];

// Starts SDL's joystick and game-controller layers, adds the mapping file's pads, and opens
// the first connected pad. input->joystickPresent follows whether a pad is open.
void OpenPads(InputState* input);
// Lets go of the pad (the layers stay started for the next window).
void ClosePads();

// A pad plugged in or pulled out: picks it up when none is open, or lets it go and takes the
// next connected one. True when the event was one of these (nothing else is taken).
bool HandlePadEvent(const SDL_Event& event);

// The open pad now; false when there is none.
bool ReadPad(JoystickReading* out);

// SDL's game-controller name of a reading's bit ("a", "start", "dpup"; the triggers
// "lefttrigger" and "righttrigger"), or "" outside 0 to 15; the bit of a name (letter case
// ignored), or -1.
const char* PadButtonName(int bit);
int PadButtonFromName(const char* name);
