// SPDX-License-Identifier: GPL-3.0-or-later
// The HUD's pictures and the engine's screen emblems: the level bar behind the level name, the
// air bar (full and empty halves of one glass tube, so the two meet without a seam), the "AIR"
// label, the life icon (the hero's head), the debug logo and the loading pictures.
#include "tools/forge/HudPictures.h"

#include "tools/forge/Canvas.h"
#include "tools/forge/Glyphs.h"
#include "tools/forge/Lettering.h"
#include "tools/forge/StepKinds.h"

#include <cmath>

namespace {

// The level bar: 800 x 40 on screen, black text on it. A pale brass strip with a bright top
// edge, a dark bottom edge, brushed streaks and darker riveted end caps. The 512 x 64 picture
// is stretched to 800 x 40, so it is painted in screen units (a pixel is 1.5625 wide and 0.625
// high there): the rivets come out round and the edges even on screen.
Canvas PaintLevelBar() {
    constexpr float kSx = 800.0f / 512.0f;
    constexpr float kSy = 40.0f / 64.0f;
    Canvas c(512, 64, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        const float sx = x * kSx;
        const float sy = y * kSy;
        const float v = sy / 40.0f;
        Colour base = Mix(Rgb(0.98f, 0.90f, 0.66f), Rgb(0.80f, 0.64f, 0.36f), v);
        const float brushed = TileFbm(x / 64.0f, y / 2.0f, 8, 3, 11) - 0.5f;
        base = Scale(base, 1.0f + brushed * 0.10f);
        if (sy < 2.5f) {
            base = Mix(base, Rgb(1, 0.98f, 0.9f), (2.5f - sy) / 2.5f * 0.8f);
        }
        if (sy > 36.5f) {
            base = Mix(base, Rgb(0.25f, 0.16f, 0.06f), (sy - 36.5f) / 3.5f);
        }
        // End caps: the outer 40 units darker, with a groove where they meet the strip.
        const float edge = std::fmin(sx, 800 - sx);
        if (edge < 40) {
            base = Scale(base, 0.72f);
        }
        if (std::fabs(edge - 40) < 1.5f) {
            base = Scale(base, 0.55f);
        }
        return base;
    });
    for (float cx : {20.0f, 780.0f}) {
        c.Fill([cx](float x, float y) { return std::hypot(x * kSx - cx, (y - 32) * kSy) / kSy - 9.6f; },
               [cx](float x, float y, float) {
                   const float lit = Clamp01(0.5f - ((x * kSx - cx) + (y - 32) * kSy) / 8.0f);
                   return Mix(Rgb(0.35f, 0.25f, 0.1f), Rgb(1, 0.95f, 0.8f), lit);
               });
    }
    return c;
}

// The air tube: a rounded glass capsule in a dark metal rim. `full` fills it with bright air.
Canvas PaintAirBar(bool full) {
    Canvas c(512, 64, Rgb(0, 0, 0, 0));
    const float cy = 32;
    auto rim = [](float x, float y) { return BoxDistance(x, y, 256, 32, 254, 26, 26); };
    auto glass = [](float x, float y) { return BoxDistance(x, y, 256, 32, 248, 20, 20); };
    c.Fill(rim, [cy](float, float y, float) {
        return Mix(Rgb(0.55f, 0.58f, 0.62f), Rgb(0.12f, 0.13f, 0.16f), Clamp01((y - cy + 26) / 52));
    });
    c.Fill(glass, [full, cy](float x, float y, float) {
        const float v = Clamp01((y - cy + 20) / 40);
        Colour col;
        if (full) {
            col = Mix(Rgb(0.55f, 0.95f, 1.0f), Rgb(0.0f, 0.35f, 0.75f), v);
            // Slow waves of brighter air along the tube.
            const float wave = 0.5f + 0.5f * std::sin(x * 0.05f + std::sin(x * 0.013f) * 3);
            col = Mix(col, Rgb(0.7f, 1, 1), wave * 0.15f * (1 - v));
        } else {
            col = Mix(Rgb(0.16f, 0.2f, 0.26f), Rgb(0.03f, 0.04f, 0.07f), v);
        }
        return col;
    });
    if (full) {
        ForgeRandom random(7);
        for (int i = 0; i < 28; ++i) {
            const float bx = random.Range(20, 492);
            const float by = random.Range(22, 44);
            const float r = random.Range(1.5f, 4.0f);
            c.Fill([=](float x, float y) { return CircleDistance(x, y, bx, by, r); },
                   [=](float x, float y, float d) {
                       const float ring = Clamp01(1 + d / 1.2f);
                       const float glint = Clamp01(1 - std::hypot(x - bx + r * 0.4f, y - by + r * 0.4f) / (r * 0.5f));
                       return Rgb(0.85f, 1, 1, 0.25f + 0.5f * ring + glint);
                   });
        }
    }
    // The glass reflection: a soft white streak along the upper third.
    c.Fill([](float x, float y) { return BoxDistance(x, y, 256, 20, 236, 4, 4); },
           [full](float, float y, float) { return Rgb(1, 1, 1, (full ? 0.45f : 0.25f) * (1 - (y - 16) / 8)); });
    return c;
}

// "AIR" in bold cyan letters with a white outline, centred on the bar's height (the label is
// drawn at 170, 500 in 128 x 128, over the left end of the bar that starts at 278).
Canvas PaintAirLabel() {
    Canvas c(128, 128, Rgb(0, 0, 0, 0));
    LetterStyle style;
    style.fontFile = kFontSansBold;
    style.emPixels = 44;
    style.tracking = 1;
    style.top = Rgb(0.75f, 1, 1);
    style.bottom = Rgb(0.05f, 0.55f, 0.95f);
    style.outline = Rgb(0.02f, 0.06f, 0.15f);
    style.outlinePixels = 3;
    style.bevel = 0.8f;
    DrawLettering(&c, 4, 44, 100, 40, "AIR", style);
    return c;
}

}  // namespace

// The hero's head, front on: round face, big eyes, the red cap with its white badge. The head
// is 34 units wide in the middle of a 64-unit square: the HUD's 64 x 64 picture shows all of
// it, since the HUD draws the spare lives 38 apart, so neighbours never touch, even as they
// wobble; span picks a smaller centred square to show.
Canvas PaintLifeIcon(int size, float span) {
    Canvas c(size, size, Rgb(0, 0, 0, 0));
    c.unit = static_cast<float>(size) / span;
    c.originX = 32.0f - span / 2.0f;
    c.originY = c.originX;
    constexpr float k = 0.66f;  // the head was drawn for a 94-pixel picture
    auto P = [](float v) { return 32 + (v - 32) * k; };
    const Colour outline = Rgb(0.08f, 0.04f, 0.02f);
    auto face = [=](float x, float y) { return EllipseDistance(x, y, P(32), P(36), 21 * k, 20 * k); };
    c.Fill([&](float x, float y) { return face(x, y) - 1.5f; }, [&](float, float, float) { return outline; });
    c.Fill(face, [=](float x, float y, float) {
        const float lit = Clamp01(1 - std::hypot(x - P(25), y - P(30)) / (30 * k));
        return Mix(Rgb(0.78f, 0.5f, 0.32f), Rgb(1, 0.82f, 0.64f), lit);
    });
    // Cap: a dome over the top half and a peak.
    auto cap = [=](float x, float y) {
        return std::fmax(EllipseDistance(x, y, P(32), P(30), 23 * k, 20 * k), y - P(26));
    };
    c.Fill([&](float x, float y) { return cap(x, y) - 1.5f; }, [&](float, float, float) { return outline; });
    c.Fill(cap, [=](float x, float y, float) {
        const float lit = Clamp01(1 - std::hypot(x - P(24), y - P(14)) / (26 * k));
        return Mix(Rgb(0.55f, 0.04f, 0.04f), Rgb(1, 0.3f, 0.25f), lit);
    });
    c.Fill([=](float x, float y) { return BoxDistance(x, y, P(32), P(27), 25 * k, 3 * k, 3 * k); },
           [=](float, float y, float) {
               return Mix(Rgb(0.9f, 0.2f, 0.15f), Rgb(0.45f, 0.02f, 0.02f), (y - P(24)) / (6 * k));
           });
    c.Fill([=](float x, float y) { return CircleDistance(x, y, P(32), P(17), 4 * k); },
           [](float, float, float) { return Rgb(1, 1, 0.9f); });
    for (float ex : {24.0f, 40.0f}) {
        c.Fill([=](float x, float y) { return EllipseDistance(x, y, P(ex), P(38), 5 * k, 6.5f * k); },
               [](float, float, float) { return Rgb(1, 1, 1); });
        c.Fill([=](float x, float y) { return CircleDistance(x, y, P(ex + 1), P(39), 3 * k); },
               [](float, float, float) { return Rgb(0.05f, 0.05f, 0.1f); });
        c.Fill([=](float x, float y) { return CircleDistance(x, y, P(ex + 2), P(37.5f), 1 * k); },
               [](float, float, float) { return Rgb(1, 1, 1); });
    }
    // Smile.
    c.Fill([=](float x, float y) {
               const float ring = std::fabs(CircleDistance(x, y, P(32), P(42), 8 * k)) - 1.0f;
               return std::fmax(ring, P(47) - y);
           },
           [](float, float, float) { return Rgb(0.35f, 0.1f, 0.05f); });
    return c;
}

namespace {

Canvas PaintHudLifeIcon() { return PaintLifeIcon(64, 64.0f); }

// The window's icon, framed as the desktop icons are (SDL hands it to the window list).
Canvas PaintWindowIcon() { return PaintLifeIcon(64, kAppIconSpan); }

// A hexagonal badge with "H2", the engine's mark (debug overlay, loading pictures).
void PaintEmblem(Canvas* c, float cx, float cy, float r, const char* text, Colour tint) {
    auto hex = [=](float x, float y) {
        const float dx = std::fabs(x - cx);
        const float dy = std::fabs(y - cy);
        return std::fmax(dx * 0.866f + dy * 0.5f, dy) - r;
    };
    c->Fill([&](float x, float y) { return hex(x, y) - r * 0.06f; },
            [](float, float, float) { return Rgb(0.05f, 0.05f, 0.07f); });
    c->Fill(hex, [=](float, float y, float d) {
        Colour col = Mix(Scale(tint, 1.25f), Scale(tint, 0.45f), Clamp01((y - cy + r) / (2 * r)));
        if (d > -r * 0.12f) {
            col = Mix(col, Rgb(1, 1, 1), 0.35f);
        }
        return col;
    });
    LetterStyle style;
    style.fontFile = kFontSansBold;
    style.emPixels = r * 1.1f;
    style.top = Rgb(1, 1, 1);
    style.bottom = Rgb(0.8f, 0.85f, 0.9f);
    style.outline = Rgb(0, 0, 0, 0.8f);
    style.outlinePixels = std::max(1, static_cast<int>(r / 16));
    style.shadowOffset = std::max(1, static_cast<int>(r / 14));
    DrawLettering(c, cx - r, cy - r * 0.5f, 2 * r, r, text, style);
}

Canvas PaintEngineLogo() {
    Canvas c(64, 64, Rgb(0, 0, 0, 0));
    PaintEmblem(&c, 32, 32, 29, "H2", Rgb(0.2f, 0.5f, 0.85f));
    return c;
}

// Loading pictures: the emblem over a dark radial glow, with a caption underneath.
Canvas PaintScreenPicture(const char* caption, Colour tint) {
    Canvas c(256, 256, Rgb(0, 0, 0));
    c.Shade([tint](float x, float y, Colour) {
        const float glow = Clamp01(1 - std::hypot(x - 128, y - 110) / 150);
        return Mix(Rgb(0.02f, 0.02f, 0.03f), Scale(tint, 0.5f), glow * glow);
    });
    PaintEmblem(&c, 128, 110, 70, "H2", tint);
    LetterStyle style;
    style.fontFile = kFontSansBold;
    style.emPixels = 30;
    style.tracking = 4;
    style.top = Rgb(1, 1, 1);
    style.bottom = Scale(tint, 1.3f);
    style.outlinePixels = 0;
    DrawLettering(&c, 0, 200, 256, 36, caption, style);
    return c;
}

struct PictureRecipe {
    const char* stepName;
    const char* output;
    Canvas (*paint)();
    bool alpha;
};

Canvas PaintAirBarFull() { return PaintAirBar(true); }
Canvas PaintAirBarEmpty() { return PaintAirBar(false); }
Canvas PaintLoading() { return PaintScreenPicture("LOADING", Rgb(0.2f, 0.5f, 0.85f)); }
Canvas PaintLighting() { return PaintScreenPicture("LIGHTING", Rgb(0.95f, 0.7f, 0.2f)); }

constexpr PictureRecipe kPictures[] = {
    {"hud-level-bar", "gui\\level_bar.tga", PaintLevelBar, false},
    {"hud-air-full", "gui\\air_bar_full.tga", PaintAirBarFull, true},
    {"hud-air-empty", "gui\\air_bar_empty.tga", PaintAirBarEmpty, true},
    {"hud-air-label", "gui\\air.tga", PaintAirLabel, true},
    {"hud-lives", "gui\\lives.tga", PaintHudLifeIcon, true},
    {"window-icon", "gui\\window_icon.tga", PaintWindowIcon, true},
    {"screen-logo", "gui_logo.tga", PaintEngineLogo, true},
    {"screen-loading", "gui_loading.tga", PaintLoading, false},
    {"screen-lighting", "gui_lighting.tga", PaintLighting, false},
};

}  // namespace

std::vector<ForgeStep> HudPictureSteps(const std::string&) {
    return RecipeSteps(kPictures);
}

bool BuildHudPicture(StepContext& context) {
    const PictureRecipe* entry = StepRecipe(context, kPictures);
    return entry != nullptr && WriteTexture(context, entry->output, entry->paint(), entry->alpha);
}
