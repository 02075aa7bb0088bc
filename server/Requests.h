// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of what a request brings before anything is stored: the player's name and the demo
// text. Each failure is one line saying what is wrong.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kMaxPlayerNameChars = 32;
// A demo of an hour of the busiest input is about 4 MB; larger bodies are refused before they
// are read.
constexpr size_t kMaxRunBodyBytes = 4 * 1024 * 1024;

// 1 to 32 characters of UTF-8, none of them a control character (C0, DEL, C1), not starting
// or ending with a space. False with why.
bool ValidPlayerName(const std::string& name, std::string* why);
// Demo text is UTF-8 without NUL bytes (the demo format is text; both databases store text).
// False with why, naming the line of the first bad byte.
bool ValidDemoText(const std::string& text, std::string* why);
