// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up text panels and their fixed layout.
#include "render/Panels.h"

TextPanel loadingPanel;
TextPanel statisticsPanel;
TextPanel headerPanel;

void BuildStartUpPanels() {
    loadingPanel.AddLabel("LOADING", 0, 320, 800, 10, 1, TEXT_ALIGN_CENTRE);
    loadingPanel.Build();

    for (int i = 0; i < kStatisticsLines; ++i) {
        statisticsPanel.AddLabel("", 12, 32.0f + 16.0f * static_cast<float>(i), 800, 12, 1,
                                 TEXT_ALIGN_LEFT);
    }
    statisticsPanel.Build();

    // Label 0 later carries the statistics page title.
    headerPanel.AddLabel("Preparing...", 8, 8, 800, 20, 1, TEXT_ALIGN_LEFT);
    // The build watermark sits over the scene's bottom-right corner, just above the level
    // bar: never over the HUD (the air bar below was hidden by it).
    headerPanel.AddLabel("Halvek", 680, 436, 800, 20, 1, TEXT_ALIGN_LEFT);
    headerPanel.AddLabel("2", 776, 436, 800, 18, 1, TEXT_ALIGN_LEFT);
    headerPanel.AddLabel("Build 1010", 710, 8, 80, 8, 1, TEXT_ALIGN_RIGHT);
    headerPanel.AddLabel("Z-Adazevoz", 710, 16, 80, 8, 1, TEXT_ALIGN_RIGHT);
    headerPanel.Build();
}
