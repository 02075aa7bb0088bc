// The start screen's tick and frame.
#include "screens/StartScreen.h"

#include "base/TextPanel.h"
#include "game/GameFlow.h"
#include "platform/Renderer.h"
#include "resources/TextureCache.h"
#include "screens/GameScenes.h"

#include <GL/gl.h>

namespace {

constexpr uint8_t kKeyEnter = 0x0D;
constexpr uint8_t kKeySpace = 0x20;

// The label is added and the mesh built only while the panel has no labels, so later frames reuse
// the same static panel.
TextPanel& PromptPanel() {
    static TextPanel panel;
    if (panel.labelCount == 0) {
        panel.AddLabel("Press Space to play", 0, 284, 800, 24, 1, TEXT_ALIGN_CENTRE);
        panel.Build();
    }
    return panel;
}

}  // namespace

void StartScreenTick() {
    uint8_t* keys = renderer.input.keys;
    if (keys[kKeySpace] == 0 && keys[kKeyEnter] == 0) {
        return;
    }
    // Both keys are cleared before the game starts, whichever was down, so the same press is not
    // taken again by a later reader of the key table.
    keys[kKeySpace] = 0;
    keys[kKeyEnter] = 0;
    NewGame();
}

void StartScreenRender() {
    renderer.Begin2D();
    TextPanel& panel = PromptPanel();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    textureCache.Bind("gui_font.tga");
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    renderer.DrawMesh(panel.vertices, panel.triangleCount, 0, 0, 0, 0, 0, 0, 1, 1, 1);
    // Blending was turned on for the glyphs' alpha and goes off before the overlays draw.
    glDisable(GL_BLEND);
    DrawScreenOverlays();
}
