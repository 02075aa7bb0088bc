// SPDX-License-Identifier: GPL-3.0-or-later
// The installed game's desktop icons: the life icon (the hero's head) painted at each size of
// the hicolor theme, as <folder>/<size>x<size>/apps/halvek2.png.
#pragma once

#include <string>

constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Paints and writes every size; false (with a line on standard error) when one fails.
bool WriteAppIcons(const std::string& folder);
