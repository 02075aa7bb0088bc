// SPDX-License-Identifier: GPL-3.0-or-later
// Particle textures and the title's lens flare. Particles are drawn with ordinary alpha
// blending, so their pictures carry their own colour and a soft alpha edge; strips hold their
// animation frames side by side. The flare's sprites are added to the picture (white with the
// strength in alpha) and coloured by the flare list.
#include "formats/FlareListWriter.h"
#include "render/ParticleAtlas.h"
#include "tools/forge/Canvas.h"
#include "tools/forge/StepKinds.h"

#include <cmath>
#include <cstring>

namespace {

// Pictures are painted by functions that take no arguments and use fixed seeds, so painting one
// again gives the same result. The kPictures table ties each painter to a step name and an output
// file: BuildParticlePicture paints the one its step asks for, while BuildParticleAtlas paints
// those the atlas lists afresh and copies them into place. BuildFlareList paints nothing, but its
// elements name flare outputs of the same table, so a file renamed in one place must be renamed in
// the other.
constexpr float kPi = 3.14159265f;

// The fire strip, 16 cells of 64 x 64. Cells 0 to 13 are a flame licking up and thinning out;
// cell 14, which the jump flames hold and the level dust shows large and faint, is a soft
// smoky ember; cell 15 is nearly spent.
Canvas PaintFireStrip() {
    Canvas c(16 * 64, 64, Rgb(1, 0.6f, 0.2f, 0));
    for (int cell = 0; cell < 16; ++cell) {
        const float ox = cell * 64.0f;
        const float t = cell / 13.0f;  // age of the flame
        // Shade runs once for each cell and hands back the old colour outside it, so cells painted
        // earlier are kept.
        c.Shade([&](float x, float y, Colour old) {
            if (x < ox || x >= ox + 64) {
                return old;
            }
            const float u = (x - ox - 32) / 32;  // -1..1 across the cell
            const float v = (y - 32) / 32;       // -1 top .. 1 bottom
            if (cell >= 14) {
                const float r = std::hypot(u, v);
                const float puff = TileFbm((x - ox) / 16, y / 16, 4, 3, 5 + cell) * 0.6f + 0.4f;
                const float a = Clamp01(1 - r) * Clamp01(1 - r) * puff * (cell == 14 ? 0.9f : 0.4f);
                return Rgb(0.85f, 0.72f, 0.6f, a);
            }
            // A teardrop: wide and round at the bottom, pointed and flickering at the top.
            const float height = 0.95f - 0.35f * t;
            const float centreY = 0.35f - 0.2f * t;
            const float dy = (v - centreY) / height;
            // dy is 0 at the widest point and negative above it. Below, the outline is rounded
            // like a half circle; above, it narrows in a straight line and closes at dy = -1.11.
            const float width = (dy > 0 ? std::sqrt(Clamp01(1 - dy * dy)) : Clamp01(1 + dy * 0.9f)) *
                                (0.62f - 0.22f * t);
            // Adding 0.7 for each cell moves the noise up by 7 pixels from one cell to the next,
            // which makes the flame lick. The factor Clamp01(-dy) below keeps the base still and
            // lets only the upper part sway.
            const float wobble = (TileFbm((x - ox) / 12, y / 10 + cell * 0.7f, 6, 3, 3) - 0.5f) * 0.5f;
            const float d = std::fabs(u + wobble * Clamp01(-dy)) / std::fmax(width, 0.01f);
            const float body = Clamp01(1.2f - d) * Clamp01(1.3f - std::fabs(dy));
            // In the middle of the flame heat is 1 in cell 0, which gives the palest yellow. In
            // cell 13 it is 1 - 0.6 = 0.4, so the colour goes 0.6 of the way from red to orange
            // and gets no pale core.
            const float heat = Clamp01(body * 1.4f - 0.25f) * (1 - 0.6f * t);
            Colour col = Mix(Rgb(0.9f, 0.2f, 0.02f), Rgb(1, 0.75f, 0.2f), Clamp01(heat * 1.5f));
            col = Mix(col, Rgb(1, 1, 0.85f), Clamp01(heat * 2 - 1));
            col.a = Clamp01(body * 1.5f) * (1 - 0.55f * t);
            return col;
        });
    }
    return c;
}

// The sparkle strip, 16 cells of 64 x 64: a four-pointed glint that flares and fades, turning.
Canvas PaintSparkleStrip() {
    Canvas c(16 * 64, 64, Rgb(1, 1, 1, 0));
    for (int cell = 0; cell < 16; ++cell) {
        const float ox = cell * 64.0f + 32;
        const float phase = cell / 16.0f;
        // Strength goes from 0.2 in cell 0 to 1 in cell 8. A step past cell 15 would be back at
        // 0.2 and turned by 90 degrees, which looks the same on four points, so the strip can loop
        // without a jump.
        const float strength = std::sin(phase * kPi) * 0.8f + 0.2f;
        const float turn = phase * kPi * 0.5f;
        c.Shade([&](float x, float y, Colour old) {
            if (x < ox - 32 || x >= ox + 32) {
                return old;
            }
            const float dx = (x - ox) / 32;
            const float dy = (y - 32) / 32;
            const float a = std::cos(turn) * dx - std::sin(turn) * dy;
            const float b = std::sin(turn) * dx + std::cos(turn) * dy;
            const float r = std::hypot(a, b);
            // Each term is a thin bar through the centre, fading out 2.3 pixels to either side (32
            // / 14) and 29 pixels along its length (32 / 1.1).
            const float rays = Clamp01(1 - std::fabs(a) * 14 - std::fabs(b) * 1.1f) +
                               Clamp01(1 - std::fabs(b) * 14 - std::fabs(a) * 1.1f);
            const float core = Clamp01(1 - r * 3.5f);
            const float glow = Clamp01(1 - r) * Clamp01(1 - r) * 0.35f;
            const float value = Clamp01((rays * 0.9f + core + glow) * strength);
            return Rgb(1, 0.95f, 0.75f + 0.25f * core, value);
        });
    }
    return c;
}

// Four chunks of a squashed hero: cartoon gibs, dark red with a wet highlight.
Canvas PaintGibs() {
    Canvas c(4 * 64, 64, Rgb(0.5f, 0, 0, 0));
    ForgeRandom random(21);
    for (int cell = 0; cell < 4; ++cell) {
        const float cx = cell * 64.0f + 32;
        float k[5];
        for (float& v : k) {
            v = random.Range(0.7f, 1.2f);
        }
        auto blob = [&](float x, float y) {
            const float angle = std::atan2(y - 32, x - cx);
            const float wobble = 1 + 0.18f * std::sin(angle * 3 + k[0] * 4) * k[1] +
                                 0.1f * std::sin(angle * 5 + k[2] * 6);
            // Negative inside the chunk. With draws of 1.2 the radius is at most 20 * 1.316 * 1.2
            // = 31.6, just within the 32 pixels to the cell's edge, so a chunk does not spill into
            // its neighbour.
            return std::hypot(x - cx, y - 32) - 20 * wobble * k[3];
        };
        c.Fill(blob, [&](float x, float y, float d) {
            const float lit = Clamp01(1 - std::hypot(x - cx + 7, y - 25) / 22);
            Colour col = Mix(Rgb(0.35f, 0.02f, 0.03f), Rgb(0.85f, 0.15f, 0.12f), lit);
            if (cell % 2 == 1 && d < -12) {
                col = Mix(col, Rgb(0.95f, 0.75f, 0.65f), 0.5f);  // a bit of bone
            }
            const float glint = Clamp01(1 - std::hypot(x - cx + 8, y - 22) / 5);
            return Mix(col, Rgb(1, 0.9f, 0.9f), glint * 0.8f);
        });
    }
    return c;
}

Canvas PaintLeaf() {
    Canvas c(64, 64, Rgb(0.4f, 0.6f, 0.1f, 0));
    // Both lambdas turn the picture by 45 degrees in the same way, u along the leaf and v across
    // it. The two must agree, or the veins would not follow the outline.
    auto leaf = [](float x, float y) {
        // A pointed oval along the diagonal.
        const float u = ((x - 32) + (y - 32)) * 0.7071f;
        const float v = ((x - 32) - (y - 32)) * 0.7071f;
        // The clamp keeps the root real beyond the tips at u = -27 and 27. In the middle the half
        // width is 26 * 0.45 = 11.7 pixels.
        const float half = 26 * std::sqrt(Clamp01(1 - (u / 27) * (u / 27)));
        return std::fabs(v) - half * 0.45f;
    };
    c.Fill(leaf, [](float x, float y, float) {
        const float u = ((x - 32) + (y - 32)) * 0.7071f;
        const float v = ((x - 32) - (y - 32)) * 0.7071f;
        Colour col = Mix(Rgb(0.85f, 0.6f, 0.12f), Rgb(0.45f, 0.55f, 0.08f), Clamp01((u + 27) / 54));
        // The first term is the midrib. The second repeats every 9 pixels along u, and the 1.3 *
        // |v| slants these side veins.
        const float vein = Clamp01(1 - std::fabs(v) * 1.2f) +
                           Clamp01(1 - std::fabs(std::fmod(std::fabs(u + std::fabs(v) * 1.3f), 9) - 4.5f) * 0.8f) * 0.4f;
        return Mix(col, Rgb(0.95f, 0.85f, 0.45f), Clamp01(vein) * 0.5f);
    });
    return c;
}

Canvas PaintStar() {
    Canvas c(64, 64, Rgb(1, 0.9f, 0.5f, 0));
    c.Shade([](float x, float y, Colour) {
        const float dx = x - 32;
        const float dy = y - 32;
        const float r = std::hypot(dx, dy) / 32;
        const float angle = std::atan2(dy, dx);
        // The cosine goes through five turns round the circle, so the outline swings five times
        // between 0.2 and 0.7 of the half width.
        const float star = 0.45f + 0.25f * std::cos(angle * 5 - kPi / 2);
        // The body reaches full strength 1/12 of the half width, about 2.7 pixels, inside the
        // outline; the glow carries on outside it and ends at r = 1.
        const float body = Clamp01((star - r) * 12);
        const float glow = Clamp01(1 - r) * Clamp01(1 - r) * 0.6f;
        return Rgb(1, 0.92f + 0.08f * body, 0.5f + 0.4f * body, Clamp01(body + glow));
    });
    return c;
}

Canvas PaintBlood() {
    Canvas c(64, 64, Rgb(0.6f, 0, 0, 0));
    ForgeRandom random(33);
    auto splat = [](float x, float y) { return CircleDistance(x, y, 32, 32, 15); };
    c.Fill(splat, [](float, float, float) { return Rgb(0.6f, 0.02f, 0.02f, 0.95f); });
    // A drop reaches at most 26 + 6 = 32 pixels from the centre, which is the picture's edge. The
    // draws share one random sequence, so adding or reordering one changes the drops that follow.
    for (int i = 0; i < 9; ++i) {
        const float angle = random.Range(0, 2 * kPi);
        const float dist = random.Range(14, 26);
        const float r = random.Range(2.5f, 6);
        const float bx = 32 + std::cos(angle) * dist;
        const float by = 32 + std::sin(angle) * dist;
        c.Fill([=](float x, float y) {
                   return std::fmin(CircleDistance(x, y, bx, by, r),
                                    SegmentDistance(x, y, 32, 32, bx, by, r * 0.5f));
               },
               [](float, float, float) { return Rgb(0.6f, 0.02f, 0.02f, 0.95f); });
    }
    c.Fill([](float x, float y) { return CircleDistance(x, y, 27, 27, 5); },
           [](float, float, float) { return Rgb(1, 0.5f, 0.5f, 0.5f); });
    return c;
}

// A soft puff, light grey so the colour it is spawned with shows.
Canvas PaintSmoke() {
    Canvas c(64, 64, Rgb(0.9f, 0.9f, 0.9f, 0));
    c.Shade([](float x, float y, Colour) {
        const float r = std::hypot(x - 32, y - 32) / 32;
        const float puff = TileFbm(x / 16, y / 16, 4, 4, 9) * 0.7f + 0.3f;
        // The squared falloff is 0 from r = 1 on, so the puff ends at the picture's border and the
        // corners stay clear. The factor 1.3 can push the middle past 1, hence the clamp.
        const float a = Clamp01(1 - r) * Clamp01(1 - r) * puff * 1.3f;
        return Rgb(0.92f, 0.92f, 0.92f, Clamp01(a));
    });
    return c;
}

// Flare sprites: strength in alpha, white colour.
Canvas PaintFlareGlow() {
    Canvas c(128, 128, Rgb(1, 1, 1, 0));
    c.Shade([](float x, float y, Colour) {
        const float r = std::hypot(x - 64, y - 64) / 64;
        // The bright core ends at r = 0.25. Beyond it only the cubic falloff is left, 0.8 * 0.125
        // = 0.1 at r = 0.5.
        const float core = Clamp01(1 - r * 4);
        const float falloff = std::pow(Clamp01(1 - r), 3.0f);
        return Rgb(1, 1, 1, Clamp01(core + falloff * 0.8f));
    });
    return c;
}

Canvas PaintFlareRing() {
    Canvas c(128, 128, Rgb(1, 1, 1, 0));
    c.Shade([](float x, float y, Colour) {
        const float r = std::hypot(x - 64, y - 64) / 64;
        // A band centred on r = 0.8 that fades out 1/12 to either side; the inside keeps a faint
        // fill, 0.12 at the centre.
        const float ring = Clamp01(1 - std::fabs(r - 0.8f) * 12);
        const float inner = Clamp01(0.8f - r) * 0.15f;
        return Rgb(1, 1, 1, Clamp01(ring * 0.8f + inner));
    });
    return c;
}

Canvas PaintFlareHex() {
    Canvas c(128, 128, Rgb(1, 1, 1, 0));
    auto hex = [](float x, float y) {
        const float dx = std::fabs(x - 64);
        const float dy = std::fabs(y - 64);
        // The absolute values fold the four quarters onto one, so two edges describe the whole
        // hexagon: a slanted and a flat one, each 56 pixels from the centre. The result is
        // negative inside, and the alpha below drops from 0.85 at the rim to 0.35 from 6 pixels
        // inwards.
        return std::fmax(dx * 0.866f + dy * 0.5f, dy) - 56;
    };
    c.Fill(hex, [](float, float, float d) { return Rgb(1, 1, 1, 0.35f + Clamp01(1 + d / 6) * 0.5f); });
    return c;
}

Canvas PaintFlareStreak() {
    Canvas c(256, 64, Rgb(1, 1, 1, 0));
    c.Shade([](float x, float y, Colour) {
        const float u = std::fabs(x - 128) / 128;
        const float v = std::fabs(y - 32) / 32;
        // The factor 4 on v ends the streak 8 pixels above and below the middle row, while along x
        // it fades over the full 128 pixels.
        const float a = std::pow(Clamp01(1 - u), 2.0f) * std::pow(Clamp01(1 - v * 4), 2.0f);
        return Rgb(1, 1, 1, a);
    });
    return c;
}

Canvas PaintFlareRays() {
    Canvas c(128, 128, Rgb(1, 1, 1, 0));
    c.Shade([](float x, float y, Colour) {
        const float dx = x - 64;
        const float dy = y - 64;
        const float r = std::hypot(dx, dy) / 64;
        const float angle = std::atan2(dy, dx);
        // The cosine peaks every 30 degrees, and the high power narrows the peaks to twelve rays.
        // The second set is thinner, half as strong and sits 0.26 / 6 radians, about 2.5 degrees,
        // beside the first.
        const float rays = std::pow(std::fabs(std::cos(angle * 6)), 24.0f) +
                           0.5f * std::pow(std::fabs(std::cos(angle * 6 + 0.26f)), 40.0f);
        return Rgb(1, 1, 1, Clamp01(rays * std::pow(Clamp01(1 - r), 1.5f)));
    });
    return c;
}

}  // namespace

// The title's flare: a warm glow and rays on the source, a streak through it, and a row of
// rings and iris shapes towards and past the screen centre. The title places the source
// itself; the stored position is the same.
bool BuildFlareList(StepContext& context) {
    FlareListDescription list;
    list.source[0] = -80;
    list.source[1] = 50;
    list.source[2] = -288;
    // f is the place on the flare's axis, 1 for the elements on the source and down to -1.1 at the
    // far end. Only the elements away from the source get centreFade.
    auto add = [&](const char* texture, float f, float halfSize, float alpha, Colour colour,
                   bool rotate, bool centreFade) {
        FlareElement e;
        e.textureName = texture;
        e.axisPosition = f;
        e.halfSize = halfSize;
        e.alpha = alpha;
        e.red = colour.r;
        e.green = colour.g;
        e.blue = colour.b;
        e.rotate = rotate;
        e.centreFade = centreFade;
        list.elements.push_back(e);
    };
    add("flare\\glow.tga", 1.0f, 90, 0.55f, Rgb(1, 0.75f, 0.45f), false, false);
    add("flare\\rays.tga", 1.0f, 110, 0.5f, Rgb(1, 0.85f, 0.6f), true, false);
    add("flare\\streak.tga", 1.0f, 140, 0.35f, Rgb(1, 0.7f, 0.5f), false, false);
    add("flare\\glow.tga", 1.0f, 24, 0.9f, Rgb(1, 1, 0.9f), false, false);
    add("flare\\ring.tga", 0.7f, 30, 0.25f, Rgb(1, 0.6f, 0.3f), false, true);
    add("flare\\hex.tga", 0.45f, 14, 0.25f, Rgb(0.6f, 1, 0.5f), false, true);
    add("flare\\hex.tga", 0.25f, 22, 0.2f, Rgb(0.5f, 0.7f, 1), false, true);
    add("flare\\glow.tga", 0.0f, 12, 0.25f, Rgb(1, 0.9f, 0.6f), false, true);
    add("flare\\hex.tga", -0.3f, 34, 0.18f, Rgb(1, 0.5f, 0.7f), false, true);
    add("flare\\ring.tga", -0.55f, 60, 0.2f, Rgb(0.6f, 0.8f, 1), false, true);
    add("flare\\hex.tga", -0.8f, 18, 0.22f, Rgb(1, 0.8f, 0.4f), false, true);
    add("flare\\glow.tga", -1.1f, 44, 0.15f, Rgb(0.7f, 0.5f, 1), false, true);
    return context.Write("test.hfl", EncodeFlareList(list));
}

namespace {

// The output name is also the key by which BuildParticleAtlas finds the painter, so it must match
// the atlas entry's text exactly.
struct PictureRecipe {
    const char* stepName;
    const char* output;
    Canvas (*paint)();
};

constexpr PictureRecipe kPictures[] = {
    {"particle-fire", "particle_fire.tga", PaintFireStrip},
    {"particle-sparkle", "particle_sparkle.tga", PaintSparkleStrip},
    {"particle-gibs", "particle_gibs.tga", PaintGibs},
    {"particle-leaf", "particle_leaf.tga", PaintLeaf},
    {"particle-star", "particle_star.tga", PaintStar},
    {"particle-blood", "particle_blood.tga", PaintBlood},
    {"particle-smoke", "particle_smoke.tga", PaintSmoke},
    {"flare-glow", "flare\\glow.tga", PaintFlareGlow},
    {"flare-ring", "flare\\ring.tga", PaintFlareRing},
    {"flare-hex", "flare\\hex.tga", PaintFlareHex},
    {"flare-streak", "flare\\streak.tga", PaintFlareStreak},
    {"flare-rays", "flare\\rays.tga", PaintFlareRays},
};

}  // namespace

// Every particle picture in its place in the atlas, painted as for its own file.
bool BuildParticleAtlas(StepContext& context) {
    Canvas atlas(kParticleAtlasWidth, kParticleAtlasHeight, Rgb(0, 0, 0, 0));
    for (const ParticleAtlasEntry& entry : kParticleAtlas) {
        const PictureRecipe* picture = nullptr;
        for (const PictureRecipe& p : kPictures) {
            picture = std::strcmp(p.output, entry.texture) == 0 ? &p : picture;
        }
        if (picture == nullptr) {
            return context.Fail(std::string("no picture for atlas entry ") + entry.texture);
        }
        const Canvas c = picture->paint();
        // Checked before the copy, so a painter whose size has changed fails the step and does not
        // paint over its neighbours in the atlas.
        if (c.width != entry.width || c.height != entry.height) {
            return context.Fail(std::string("atlas entry ") + entry.texture + " has another size");
        }
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                atlas.At(entry.x + x, entry.y + y) = c.At(x, y);
            }
        }
    }
    return WriteTexture(context, kParticleAtlasTexture, atlas, true);
}

// The steps come from the table in which BuildParticlePicture looks up its recipe, so a new
// picture needs one new row there.
std::vector<ForgeStep> ParticlePictureSteps(const std::string&) {
    return RecipeSteps(kPictures);
}

bool BuildParticlePicture(StepContext& context) {
    const PictureRecipe* entry = StepRecipe(context, kPictures);
    return entry != nullptr && WriteTexture(context, entry->output, entry->paint(), true);
}
