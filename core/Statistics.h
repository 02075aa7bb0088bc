// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics pages: nine lines of figures (frame rate, camera, mouse, player, lighting)
// that the main loop refreshes every 100 ms into the statistics panel, with the page title in
// label 0 of the header panel. The scene renderers draw both panels while the debug overlay is
// on; the page is chosen by DEBUG_MODE or the debug menu.
#pragma once

enum StatisticsPage : int {
    STATS_GENERAL = 0,
    STATS_CAMERA = 1,
    STATS_MOUSE = 2,
    STATS_PLAYER = 3,    // refreshed only while a player exists
    STATS_LIGHTING = 4,  // levelLocation's lightmap store
    STATS_PAGES = 5,
};

// Fills and rebuilds both panels for the current page, then resets the renderer's frame count
// and the main loop's tick count, which thus cover exactly one refresh period. A page that
// cannot be refreshed (page 3 without a player, or no such page) changes nothing, so the
// counters grow on.
void RefreshStatistics();
