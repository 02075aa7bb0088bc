// SPDX-License-Identifier: GPL-3.0-or-later
// The text panels made at start-up: the loading caption (drawn by the loading screen), the
// nine-line statistics panel and the header panel (page title, name and build), which the
// statistics refresh fills and the scene renderers draw with the debug overlay.
#pragma once

#include "base/TextPanel.h"

constexpr int kStatisticsLines = 9;

extern TextPanel loadingPanel;
extern TextPanel statisticsPanel;
extern TextPanel headerPanel;

// Adds the start-up labels to the three panels and builds each once.
void BuildStartUpPanels();
