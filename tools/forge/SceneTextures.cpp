// SPDX-License-Identifier: GPL-3.0-or-later
// The scenes' textures: the first level's stone, grass, conveyor and finish portal, each later
// level's stone, ground and sky, the title scene's sky, clouds, hills, grass, bark, leaves,
// fern, rock and campfire, and the skies of the two end scenes. Surfaces tile; pictures that
// are cut out by the alpha test (clouds, hills, fern) keep their colour under transparent
// texels so filtered edges stay clean.
#include "tools/forge/Canvas.h"
#include "tools/forge/StepKinds.h"

#include <cmath>
#include <vector>

namespace {

// Paints every scene texture from arithmetic and seeded noise, so no image files are read. Each
// painter makes a Canvas and fills it through Shade, whose callback works out one texel's colour
// from its x and y. Small wrapper functions bind sizes, colours and seeds to the shared stone,
// grass and sky painters. The kTextures table ties a step name to an output path, a painter and an
// alpha flag. SceneTextureSteps lists the steps from that table, and BuildSceneTexture later finds
// the row for the running step, paints it and writes it.
constexpr float kPi = 3.14159265f;

// Tiling stone blocks in courses, with mortar, chipped edges and a little moss.
Canvas PaintStone(int size, int courses, Colour light, Colour dark, uint32_t seed, float moss) {
    Canvas c(size, size, Rgb(0, 0, 0));
    // Height of one course in texels. It is kept as a float because the courses need not divide
    // the size evenly: 128 texels in 5 courses gives 25.6.
    const float h = static_cast<float>(size) / courses;
    c.Shade([&](float x, float y, Colour) {
        const int row = static_cast<int>(y / h);
        // A block is 2h wide, so shifting odd rows by h staggers them by half a block. With size
        // 128 and 4 courses, h is 32; the texel at x 100, y 40 lies in row 1, offset 32, giving bx
        // = 132 mod 64 = 4, by = 8 and block = 7 + 2 = 9.
        const float offset = (row % 2) * h;
        const float bx = std::fmod(x + offset, 2 * h);
        const float by = std::fmod(y, h);
        const int block = row * 7 + static_cast<int>((x + offset) / (2 * h));
        // Sampled by block number alone, so a whole block shares one tone. The factor 7 in the
        // number keeps rows apart as long as a row holds no more than seven blocks.
        const float tone = TileNoise(block * 1.7f, 0.5f, 64, seed);
        // Dividing by size ties the grain to the picture, not to the texel: 8 cells span the
        // canvas whether it is 128 or 256 wide.
        const float grain = TileFbm(x * 8.0f / size, y * 8.0f / size, 8, 4, seed + 1);
        Colour col = Mix(dark, light, 0.35f + 0.4f * tone + 0.35f * (grain - 0.5f));
        // Distance in texels from the nearest side of the block, which selects mortar, worn rim or
        // plain face below.
        const float edge = std::fmin(std::fmin(bx, 2 * h - bx), std::fmin(by, h - by));
        if (edge < 2.0f) {
            // Mortar brightens from 0.35 at the very joint to 0.85 at 2 texels. Both neighbouring
            // blocks darken their own side, so a joint is about 4 texels wide, whatever the block
            // size.
            col = Scale(col, 0.35f + 0.25f * edge);
        } else if (edge < 5) {
            // Falls from 1.06 at 2 texels to exactly 1.0 at 5, so the rim runs into the face
            // without a visible step.
            col = Scale(col, 1.1f - 0.02f * edge);  // worn, lighter edges
        }
        const float green = TileFbm(x * 4.0f / size, y * 4.0f / size, 4, 3, seed + 2);
        // A larger moss value lowers the bar the noise must pass: 0.12 needs more than 0.88, 0.35
        // only more than 0.65. The blend starts at zero at the bar, which keeps patch borders
        // soft, and it comes after the edge shading, so moss grows over mortar too.
        if (green > 1 - moss) {
            col = Mix(col, Rgb(0.25f, 0.42f, 0.12f), Clamp01((green - (1 - moss)) * 6));
        }
        return col;
    });
    return c;
}

// Mixes two colours by wide patches plus fine streaks, then adds sparse pale specks. Nothing but
// the two colours makes it grass, so the wrappers below also use it for snow, dirt and dust.
Canvas PaintGrass(int size, Colour light, Colour dark, uint32_t seed) {
    Canvas c(size, size, Rgb(0, 0, 0));
    c.Shade([&](float x, float y, Colour) {
        const float broad = TileFbm(x * 3.0f / size, y * 3.0f / size, 3, 3, seed);
        // 32 cells across but only 12 down: on a 128 canvas a cell is 4 texels wide and nearly 11
        // high, which draws the noise out into upright blades.
        const float blades = TileFbm(x * 32.0f / size, y * 12.0f / size, 32, 2, seed + 1);
        Colour col = Mix(dark, light, 0.3f + 0.5f * broad + 0.3f * (blades - 0.5f));
        const float flower = TileNoise(x * 24.0f / size, y * 24.0f / size, 24, seed + 2);
        // Only the peaks of the noise become flowers. The blend grows from 0 at 0.93 to 0.7 at a
        // noise value of 1, so specks have soft rims.
        if (flower > 0.93f) {
            col = Mix(col, Rgb(1, 0.95f, 0.6f), (flower - 0.93f) * 10);
        }
        return col;
    });
    return c;
}

Canvas PaintConveyor() {
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        // Dark rubber belt with yellow chevrons pointing along v (the belt's travel).
        const float rubber = TileFbm(x / 8, y / 8, 16, 2, 81);
        Colour col = Mix(Rgb(0.1f, 0.1f, 0.11f), Rgb(0.22f, 0.22f, 0.24f), rubber);
        // The offset grows away from the middle, so each stripe bends into a V with its tip at the
        // larger y: a stripe starting at y 32 in the centre starts at y 20 where x is 84. Changing
        // the sign of 0.6 would turn the arrows round. The period of 32 fits 128 four times, so
        // stripes meet when the belt repeats along v.
        const float chevron = std::fmod(y + std::fabs(x - 64) * 0.6f, 32.0f);
        // The first 9 texels of each 32 are painted, fading to a darker yellow, and the stripe
        // stops short of the metal rails at both sides.
        if (chevron < 9 && x > 12 && x < 116) {
            col = Mix(Rgb(0.95f, 0.75f, 0.1f), Rgb(0.7f, 0.5f, 0.05f), chevron / 9);
        }
        // Metal rails along both sides, shaded in bands of 16 texels: brightest at the middle of a
        // band, darkest where two bands meet.
        if (x < 8 || x > 120) {
            col = Mix(Rgb(0.5f, 0.5f, 0.55f), Rgb(0.25f, 0.25f, 0.28f), std::fabs(std::fmod(y, 16.0f) - 8) / 8);
        }
        return col;
    });
    return c;
}

Canvas PaintFinish() {
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        const float dx = x - 64;
        const float dy = y - 64;
        const float r = std::hypot(dx, dy) / 64;
        // Three spiral arms: the angle sets the arm and r * 10 twists it outwards. The angle's
        // factor must stay a whole number, because atan2 jumps by a full turn at the left side and
        // only whole multiples hide that jump inside the sine.
        const float swirl = std::sin(std::atan2(dy, dx) * 3 + r * 10);
        const float glow = Clamp01(1 - r * 0.9f);
        Colour col = Mix(Rgb(0.1f, 0.2f, 0.6f), Rgb(0.5f, 0.95f, 1), glow * (0.6f + 0.4f * swirl));
        // The fourth power keeps the white to the core: halfway out glow is 0.55, but the white
        // share is only about 0.09.
        return Mix(col, Rgb(1, 1, 1), std::pow(glow, 4.0f));
    });
    return c;
}

// An evening sky: deep blue overhead to a warm glow at the horizon (the bottom third), the glow
// strongest left of the middle where the title's flare sits.
Canvas PaintSky(Colour top, Colour middle, Colour horizon, float glowX) {
    Canvas c(256, 256, Rgb(0, 0, 0));
    c.Shade([&](float x, float y, Colour) {
        const float t = y / 256;
        // Two ramps that both give the middle colour at t = 0.55, about y 141, so they join
        // without a seam. A change to one 0.55 must be made to all of them.
        Colour col = t < 0.55f ? Mix(top, middle, t / 0.55f) : Mix(middle, horizon, (t - 0.55f) / 0.45f);
        // A soft oval glow centred on (glowX, 190), down to about 37% of its strength 70 texels
        // sideways or 60 texels up or down. The next line mixes in at most half of it.
        const float glow = std::exp(-std::pow((x - glowX) / 70, 2.0f) - std::pow((y - 190) / 60, 2.0f));
        col = Mix(col, Rgb(1, 0.9f, 0.6f), glow * 0.5f);
        // The seed is fixed, so every sky has the same haze pattern. It changes brightness by no
        // more than about 4% either way for noise between 0 and 1.
        const float haze = TileFbm(x / 64, y / 24, 4, 3, 91) - 0.5f;
        return Scale(col, 1 + haze * 0.08f);
    });
    return c;
}

// Fluffy clouds cut out by alpha, lit from below by the sinking sun; tiles along x. Each cloud
// is a row of round puffs over a flat base.
Canvas PaintClouds() {
    Canvas c(512, 128, Rgb(1, 0.85f, 0.75f, 0));
    // One generator feeds all the clouds in turn, so adding, removing or reordering a draw changes
    // every puff that comes after it.
    ForgeRandom random(93);
    struct Puff {
        float x, y, r;
    };
    std::vector<Puff> puffs;
    for (int cloud = 0; cloud < 5; ++cloud) {
        // The spacing of 102.4 is 512 / 5, an even share of the width for each cloud, before a
        // random shift of up to 40.
        const float cx = cloud * 102.4f + random.Range(0, 40);
        const float width = random.Range(50, 80);
        for (int k = 0; k < 6; ++k) {
            const float t = k / 5.0f - 0.5f;
            // Puffs at the ends (t = ±0.5) are lifted half as much and have 0.7 of the drawn
            // radius, which rounds the cloud off. The braces matter: they guarantee that the lift
            // is drawn before the radius, an order that function arguments would not promise.
            puffs.push_back({cx + t * width * 1.6f, 84 - random.Range(4, 22) * (1 - std::fabs(t)),
                             random.Range(12, 22) * (1 - 0.6f * std::fabs(t))});
        }
    }
    c.Shade([&](float x, float y, Colour) {
        // Starts far below any real distance, so the first puff tested always replaces it.
        float inside = -1e9f;
        float nearestTop = 128;
        for (const Puff& p : puffs) {
            // Each puff is also tested one picture width to either side, since a cloud can
            // overhang the edge: a centre at 440 with width 80 puts its last puff at x 504, and
            // the part beyond 512 must reappear at the left.
            for (float shift : {-512.0f, 0.0f, 512.0f}) {
                // Positive inside the puff, negative outside. Keeping the largest value joins all
                // the circles into one outline and remembers the top of the puff that holds the
                // texel most deeply, for shading.
                const float d = p.r - std::hypot(x - p.x - shift, y - p.y);
                if (d > inside) {
                    inside = d;
                    nearestTop = p.y - p.r;
                }
            }
        }
        // True where the cloud is cut away: below y 96, which gives the flat underside, and above
        // y 20.
        const bool base = y > 96 || y < 20;
        // Noise moves the outline by up to 3 texels in or out, so the circles do not show as
        // circles.
        const float edge = inside + (TileFbm(x / 8, y / 8, 64, 3, 95) - 0.5f) * 6;
        // Grows from 0 at the puff's top to 1 at 40 texels below it, and the mix runs from cream
        // to mauve, so a higher value means more shade.
        const float lit = Clamp01((y - nearestTop) / 40);
        Colour col = Mix(Rgb(1, 0.93f, 0.85f), Rgb(0.62f, 0.5f, 0.62f), lit);
        col = Mix(col, Rgb(1, 0.7f, 0.5f), Clamp01((y - 80) / 20) * 0.5f);
        col.a = (!base && edge > 0) ? 1.0f : 0.0f;
        return col;
    });
    return c;
}

// Far hills: a ragged dark blue-green silhouette in the lower part, sky-clear above.
Canvas PaintHills() {
    Canvas c(512, 128, Rgb(0.18f, 0.22f, 0.3f, 0));
    c.Shade([](float x, float y, Colour) {
        // The noise is sampled at a fixed second coordinate, so each column has a single ridge
        // height. The sine makes two whole waves over 512 texels and therefore ends where it
        // began.
        const float ridge = 40 + 28 * TileFbm(x / 96, 0.5f, 6, 4, 97) + 10 * std::sin(x / 512 * 2 * kPi * 2);
        // Trees are subtracted from the ridge, and smaller y is higher, so they only ever stick up
        // above it, by at most 4 texels for noise up to 1.
        const float treeline = ridge - 4 * std::fabs(std::sin(x * 0.9f)) * TileNoise(x / 6, 1, 86, 98);
        Colour col = Mix(Rgb(0.28f, 0.3f, 0.42f), Rgb(0.12f, 0.16f, 0.2f), Clamp01((y - treeline) / 60));
        col.a = y > treeline ? 1.0f : 0.0f;
        return col;
    });
    return c;
}

Canvas PaintBark() {
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        // Features are four times longer along y than across x, so the grain runs up the trunk.
        const float ridges = TileFbm(x / 10, y / 40, 13, 4, 101);
        // Six sine waves folded by fabs give twelve dark grooves, bent by the ridge noise. The
        // power of 0.4 narrows them: a sine of 0.1 already counts as about 0.4.
        const float cracks = std::pow(std::fabs(std::sin(x / 128 * 2 * kPi * 6 + ridges * 5)), 0.4f);
        return Mix(Rgb(0.18f, 0.11f, 0.06f), Rgb(0.48f, 0.34f, 0.2f), cracks * 0.7f + ridges * 0.3f);
    });
    return c;
}

Canvas PaintLeaves() {
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        const float clumps = TileFbm(x / 16, y / 16, 8, 4, 103);
        const float leaf = TileNoise(x / 3, y / 3, 43, 104);
        Colour col = Mix(Rgb(0.1f, 0.28f, 0.06f), Rgb(0.42f, 0.68f, 0.18f), clumps);
        // Noise cells of 3 texels pick out single sunlit leaves over the broader clumps. Values
        // below 0.7 clamp to no highlight.
        col = Mix(col, Rgb(0.7f, 0.85f, 0.3f), Clamp01(leaf - 0.7f) * 2);
        return col;
    });
    return c;
}

// A fern blade along v, pinnate: the leaflets cut out by alpha.
Canvas PaintFern() {
    Canvas c(64, 128, Rgb(0.2f, 0.5f, 0.1f, 0));
    c.Shade([](float x, float y, Colour) {
        const float t = 1 - y / 128;  // 0 at the base, 1 at the tip
        const float u = std::fabs(x - 32) / 32;
        // Zero at the base, widest near t = 0.45, and back to about zero from t = 0.91 on; fmin
        // holds it there so the sine does not turn negative. Only the stem remains at the tip.
        const float halfWidth = std::sin(std::fmin(1.0f, t * 1.1f) * kPi) * 0.95f;
        // Adding u * 14 slants the leaflets: further from the stem the same phase is met at a
        // smaller y, so they rise towards the tip. They repeat every 10 texels.
        const float leaflet = std::fmod(y + u * 14, 10.0f);
        Colour col = Mix(Rgb(0.12f, 0.35f, 0.06f), Rgb(0.4f, 0.7f, 0.15f), 1 - u);
        // The stem is kept at every height; beside it, 7.5 of every 10 texels are leaflet and the
        // rest is gap.
        const bool inside = u < 0.08f || (u < halfWidth && leaflet < 7.5f);
        col.a = inside ? 1.0f : 0.0f;
        return col;
    });
    return c;
}

Canvas PaintRock() {
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        const float n = TileFbm(x / 20, y / 20, 6, 5, 107);
        const float lichen = TileFbm(x / 10, y / 10, 13, 3, 108);
        Colour col = Mix(Rgb(0.3f, 0.28f, 0.27f), Rgb(0.62f, 0.6f, 0.55f), n);
        // The blend starts from zero at the threshold, so lichen patches fade into the rock.
        if (lichen > 0.66f) {
            col = Mix(col, Rgb(0.55f, 0.6f, 0.3f), (lichen - 0.66f) * 3);
        }
        return col;
    });
    return c;
}

// Stones in the lower half, charred logs in the upper half.
Canvas PaintCampfire() {
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        if (y >= 64) {
            const float n = TileFbm(x / 12, y / 12, 10, 4, 111);
            return Mix(Rgb(0.25f, 0.23f, 0.22f), Rgb(0.55f, 0.52f, 0.48f), n);
        }
        // Stretched along x and tight along y, so the wood grain runs sideways, along the logs.
        const float rings = TileFbm(x / 40, y / 3, 3, 3, 112);
        // No charring within about 8.5 texels of the middle, full charring from about 51 texels
        // outwards. The ember glow below fills the middle 10 texels either side instead.
        const float char_ = Clamp01((std::fabs(x - 64) / 64) * 1.5f - 0.2f);
        Colour col = Mix(Rgb(0.35f, 0.2f, 0.1f), Rgb(0.6f, 0.4f, 0.22f), rings);
        col = Mix(col, Rgb(0.05f, 0.04f, 0.03f), char_ * 0.7f);
        return Mix(col, Rgb(1, 0.45f, 0.1f), Clamp01(1 - std::fabs(x - 64) / 10) * 0.6f);
    });
    return c;
}

// The campfire's flames, 64 x 128 with alpha: three tongues of fire, white-yellow at the heart,
// orange, then red at the ragged tips; cut out by the alpha test.
Canvas PaintFlames() {
    Canvas c(64, 128, Rgb(1, 0.5f, 0.1f, 0));
    c.Shade([](float x, float y, Colour) {
        const float v = y / 128.0f;  // 0 at the top, 1 at the base
        float heat = 0.0f;
        // Each row holds a tongue's centre x, its height as a share of the picture, and its half
        // width in texels before shaping.
        const float tongues[3][3] = {{32, 1.0f, 11}, {20, 0.7f, 7}, {45, 0.78f, 8}};
        for (const auto& t : tongues) {
            const float reach = t[1];            // the tongue's height, a share of the picture
            const float top = 1.0f - reach;
            // Besides saving work, this keeps along from going negative, which would make the
            // square root below invalid.
            if (v < top) {
                continue;
            }
            const float along = (v - top) / reach;  // 0 at its tip, 1 at the base
            // The sway reaches about 4 texels near the tip and shrinks to nothing at the base, so
            // the tongues stay rooted.
            const float flicker = (TileFbm(x / 9, y / 14, 7, 3, 171) - 0.5f) * 8 * (1 - along);
            const float half = t[2] * std::sqrt(along) * (1.2f - 0.35f * along);
            // Distance from the tongue's axis in half widths. The floor of 0.5 prevents a division
            // by zero at the tip, where half is 0.
            const float d = std::fabs(x - t[0] - flicker) / std::fmax(half, 0.5f);
            // The hottest tongue wins, so overlapping ones merge without adding up. The second
            // factor cools the top third of each tongue, which turns its tip red.
            heat = std::fmax(heat, Clamp01(1.15f - d) * Clamp01(along * 3));
        }
        Colour col = Mix(Rgb(0.85f, 0.12f, 0.02f), Rgb(1, 0.62f, 0.12f), Clamp01(heat * 1.6f));
        // White-yellow begins at a heat of about 0.55 and is complete at 1, while the orange of
        // the line above is already complete at 0.625.
        col = Mix(col, Rgb(1, 0.97f, 0.75f), Clamp01(heat * 2.2f - 1.2f));
        col.a = heat > 0.12f ? 1.0f : 0.0f;
        return col;
    });
    return c;
}

// One texture to build. The painter is a plain function pointer without parameters, so a painter
// that takes arguments needs a wrapper such as those below; alpha is handed to WriteTexture.
struct TextureRecipe {
    const char* stepName;
    const char* output;
    Canvas (*paint)();
    bool alpha;
};

Canvas LevelStone() { return PaintStone(128, 4, Rgb(0.72f, 0.68f, 0.6f), Rgb(0.38f, 0.34f, 0.3f), 121, 0.12f); }
// Four courses on 256 texels give blocks 64 high and 128 wide, twice those of LevelStone, while
// the mortar keeps its width in texels and so looks finer.
Canvas LevelColumn() { return PaintStone(256, 4, Rgb(0.62f, 0.6f, 0.66f), Rgb(0.3f, 0.3f, 0.36f), 131, 0.25f); }
Canvas LevelGrass() { return PaintGrass(128, Rgb(0.5f, 0.58f, 0.26f), Rgb(0.2f, 0.3f, 0.1f), 141); }
Canvas TitleGrass() { return PaintGrass(128, Rgb(0.56f, 0.6f, 0.28f), Rgb(0.22f, 0.3f, 0.12f), 151); }
Canvas TitleSky() { return PaintSky(Rgb(0.12f, 0.2f, 0.45f), Rgb(0.55f, 0.45f, 0.7f), Rgb(1, 0.62f, 0.35f), 70); }
Canvas EndSky() { return PaintSky(Rgb(0.05f, 0.02f, 0.05f), Rgb(0.35f, 0.06f, 0.08f), Rgb(0.8f, 0.3f, 0.1f), 128); }
Canvas DoneSky() { return PaintSky(Rgb(0.2f, 0.45f, 0.9f), Rgb(0.5f, 0.72f, 1), Rgb(1, 0.95f, 0.8f), 128); }

// Levels 4 to 10: each its own stone, ground and sky.
Canvas Stone04() { return PaintStone(128, 5, Rgb(0.58f, 0.63f, 0.72f), Rgb(0.24f, 0.27f, 0.36f), 241, 0.05f); }
Canvas Ground04() { return PaintGrass(128, Rgb(0.96f, 0.97f, 1), Rgb(0.68f, 0.74f, 0.84f), 242); }
Canvas Sky04() { return PaintSky(Rgb(0.3f, 0.4f, 0.58f), Rgb(0.68f, 0.76f, 0.86f), Rgb(0.92f, 0.93f, 0.96f), 200); }
// Eight courses on 128 texels give bricks 16 high and 32 wide.
Canvas Brick05() { return PaintStone(128, 8, Rgb(0.72f, 0.36f, 0.25f), Rgb(0.4f, 0.15f, 0.1f), 251, 0.04f); }
Canvas Ground05() { return PaintGrass(128, Rgb(0.46f, 0.37f, 0.25f), Rgb(0.24f, 0.17f, 0.11f), 252); }
Canvas Sky05() { return PaintSky(Rgb(0.34f, 0.37f, 0.42f), Rgb(0.56f, 0.58f, 0.62f), Rgb(0.78f, 0.74f, 0.66f), 60); }
Canvas Stone06() { return PaintStone(128, 4, Rgb(0.52f, 0.5f, 0.55f), Rgb(0.2f, 0.2f, 0.25f), 261, 0.3f); }
Canvas Ground06() { return PaintGrass(128, Rgb(0.28f, 0.36f, 0.22f), Rgb(0.1f, 0.16f, 0.1f), 262); }
Canvas Sky06() { return PaintSky(Rgb(0.07f, 0.05f, 0.2f), Rgb(0.36f, 0.2f, 0.46f), Rgb(0.82f, 0.42f, 0.35f), 120); }
Canvas Stone07() { return PaintStone(128, 4, Rgb(0.52f, 0.6f, 0.45f), Rgb(0.25f, 0.32f, 0.2f), 271, 0.35f); }
Canvas Ground07() { return PaintGrass(128, Rgb(0.4f, 0.66f, 0.24f), Rgb(0.14f, 0.36f, 0.1f), 272); }
Canvas Sky07() { return PaintSky(Rgb(0.35f, 0.6f, 0.9f), Rgb(0.7f, 0.85f, 0.96f), Rgb(1, 0.95f, 0.8f), 210); }
Canvas Rock08() { return PaintStone(128, 3, Rgb(0.72f, 0.56f, 0.36f), Rgb(0.38f, 0.28f, 0.16f), 281, 0.0f); }
Canvas Ground08() { return PaintGrass(128, Rgb(0.62f, 0.52f, 0.36f), Rgb(0.4f, 0.3f, 0.2f), 282); }
Canvas Sky08() { return PaintSky(Rgb(0.5f, 0.45f, 0.36f), Rgb(0.76f, 0.66f, 0.46f), Rgb(0.96f, 0.8f, 0.5f), 140); }
Canvas Stone09() { return PaintStone(128, 4, Rgb(0.36f, 0.36f, 0.42f), Rgb(0.12f, 0.12f, 0.16f), 291, 0.1f); }
Canvas Ground09() { return PaintGrass(128, Rgb(0.16f, 0.22f, 0.16f), Rgb(0.05f, 0.08f, 0.06f), 292); }
Canvas Sky09() { return PaintSky(Rgb(0.01f, 0.01f, 0.04f), Rgb(0.04f, 0.05f, 0.13f), Rgb(0.16f, 0.12f, 0.22f), 180); }
// With two courses a block is 64 high and as wide as the whole picture. A moss of 0 puts the bar
// at 1, which noise up to 1 never passes.
Canvas Marble10() { return PaintStone(128, 2, Rgb(0.94f, 0.92f, 0.88f), Rgb(0.66f, 0.63f, 0.6f), 301, 0.0f); }
Canvas Gold10() { return PaintStone(64, 2, Rgb(1, 0.85f, 0.4f), Rgb(0.6f, 0.42f, 0.12f), 302, 0.0f); }
Canvas Sky10() { return PaintSky(Rgb(0.1f, 0.3f, 0.8f), Rgb(0.45f, 0.65f, 1), Rgb(1, 1, 0.9f), 100); }

// The four worlds of levels, each its own stone, accent, ground and sky: world 1 the grey
// keep on the meadow (the first level's textures), world 2 the ochre earth and red brick
// under a dusty sky, world 3 cold slate, marble and snow high in a bright sky, world 4 dark
// stone and gold on dark grass under the night sky, lit by lamps.
Canvas World2Rock() { return PaintStone(128, 3, Rgb(0.74f, 0.55f, 0.34f), Rgb(0.4f, 0.27f, 0.15f), 411, 0.0f); }
Canvas World2Brick() { return PaintStone(128, 8, Rgb(0.72f, 0.36f, 0.25f), Rgb(0.4f, 0.15f, 0.1f), 412, 0.04f); }
Canvas World2Earth() { return PaintGrass(128, Rgb(0.5f, 0.38f, 0.24f), Rgb(0.26f, 0.17f, 0.1f), 413); }
Canvas World2Sky() { return PaintSky(Rgb(0.42f, 0.36f, 0.34f), Rgb(0.78f, 0.6f, 0.42f), Rgb(0.98f, 0.78f, 0.46f), 150); }
Canvas World3Slate() { return PaintStone(128, 5, Rgb(0.62f, 0.67f, 0.76f), Rgb(0.26f, 0.29f, 0.38f), 421, 0.0f); }
Canvas World3Marble() { return PaintStone(128, 2, Rgb(0.95f, 0.94f, 0.92f), Rgb(0.68f, 0.66f, 0.66f), 422, 0.0f); }
Canvas World3Snow() { return PaintGrass(128, Rgb(0.97f, 0.98f, 1), Rgb(0.7f, 0.76f, 0.86f), 423); }
Canvas World3Sky() { return PaintSky(Rgb(0.08f, 0.28f, 0.78f), Rgb(0.42f, 0.66f, 1), Rgb(0.96f, 0.98f, 1), 90); }
Canvas World4Stone() { return PaintStone(128, 4, Rgb(0.4f, 0.38f, 0.46f), Rgb(0.13f, 0.12f, 0.17f), 431, 0.08f); }
Canvas World4Gold() { return PaintStone(64, 2, Rgb(1, 0.84f, 0.42f), Rgb(0.58f, 0.4f, 0.12f), 432, 0.0f); }
Canvas World4Grass() { return PaintGrass(128, Rgb(0.18f, 0.24f, 0.2f), Rgb(0.05f, 0.08f, 0.07f), 433); }
// PaintSky adds its warm glow whatever the colours, so even this near-black sky brightens around x
// 200 near the horizon.
Canvas World4Sky() { return PaintSky(Rgb(0.01f, 0.01f, 0.05f), Rgb(0.05f, 0.05f, 0.16f), Rgb(0.24f, 0.14f, 0.3f), 200); }

// A new texture needs a row here to get a step. The alpha flag is true for exactly the four
// painters that write transparent texels: clouds, hills, flames and fern. Keep it in step with the
// painter.
constexpr TextureRecipe kTextures[] = {
    {"tex-stone", "textures\\01\\stone.tga", LevelStone, false},
    {"tex-column", "textures\\01\\column.tga", LevelColumn, false},
    {"tex-grass", "textures\\01\\grass.tga", LevelGrass, false},
    {"tex-conveyer", "textures\\01\\conveyer.tga", PaintConveyor, false},
    {"tex-finish", "textures\\01\\finish.tga", PaintFinish, false},
    {"tex-title-sky", "logo\\sky.tga", TitleSky, false},
    {"tex-title-clouds", "logo\\clouds.tga", PaintClouds, true},
    {"tex-title-hills", "logo\\hills.tga", PaintHills, true},
    {"tex-title-grass", "logo\\grass.tga", TitleGrass, false},
    {"tex-title-bark", "logo\\bark.tga", PaintBark, false},
    {"tex-title-leaves", "logo\\leaves.tga", PaintLeaves, false},
    {"tex-title-flames", "logo\\flames.tga", PaintFlames, true},
    {"tex-title-fern", "logo\\fern.tga", PaintFern, true},
    {"tex-title-rock", "logo\\rock.tga", PaintRock, false},
    {"tex-title-campfire", "logo\\campfire.tga", PaintCampfire, false},
    {"tex-end-sky", "levels\\end_sky.tga", EndSky, false},
    {"tex-done-sky", "levels\\done_sky.tga", DoneSky, false},
    {"tex-04-slate", "textures\\04\\slate.tga", Stone04, false},
    {"tex-04-snow", "textures\\04\\snow.tga", Ground04, false},
    {"tex-sky-04", "levels\\sky_04.tga", Sky04, false},
    {"tex-05-brick", "textures\\05\\brick.tga", Brick05, false},
    {"tex-05-dirt", "textures\\05\\dirt.tga", Ground05, false},
    {"tex-sky-05", "levels\\sky_05.tga", Sky05, false},
    {"tex-06-stone", "textures\\06\\stone.tga", Stone06, false},
    {"tex-06-grass", "textures\\06\\grass.tga", Ground06, false},
    {"tex-sky-06", "levels\\sky_06.tga", Sky06, false},
    {"tex-07-stone", "textures\\07\\stone.tga", Stone07, false},
    {"tex-07-grass", "textures\\07\\grass.tga", Ground07, false},
    {"tex-sky-07", "levels\\sky_07.tga", Sky07, false},
    {"tex-08-rock", "textures\\08\\rock.tga", Rock08, false},
    {"tex-08-dust", "textures\\08\\dust.tga", Ground08, false},
    {"tex-sky-08", "levels\\sky_08.tga", Sky08, false},
    {"tex-09-stone", "textures\\09\\stone.tga", Stone09, false},
    {"tex-09-grass", "textures\\09\\grass.tga", Ground09, false},
    {"tex-sky-09", "levels\\sky_09.tga", Sky09, false},
    {"tex-10-marble", "textures\\10\\marble.tga", Marble10, false},
    {"tex-10-gold", "textures\\10\\gold.tga", Gold10, false},
    {"tex-sky-10", "levels\\sky_10.tga", Sky10, false},
    {"tex-world2-rock", "textures\\world2\\rock.tga", World2Rock, false},
    {"tex-world2-brick", "textures\\world2\\brick.tga", World2Brick, false},
    {"tex-world2-earth", "textures\\world2\\earth.tga", World2Earth, false},
    {"tex-world2-sky", "levels\\sky_world2.tga", World2Sky, false},
    {"tex-world3-slate", "textures\\world3\\slate.tga", World3Slate, false},
    {"tex-world3-marble", "textures\\world3\\marble.tga", World3Marble, false},
    {"tex-world3-snow", "textures\\world3\\snow.tga", World3Snow, false},
    {"tex-world3-sky", "levels\\sky_world3.tga", World3Sky, false},
    {"tex-world4-stone", "textures\\world4\\stone.tga", World4Stone, false},
    {"tex-world4-gold", "textures\\world4\\gold.tga", World4Gold, false},
    {"tex-world4-grass", "textures\\world4\\grass.tga", World4Grass, false},
    {"tex-world4-sky", "levels\\sky_world4.tga", World4Sky, false},
};
}  // namespace

// The source root goes unused because these steps read nothing from the source tree.
std::vector<ForgeStep> SceneTextureSteps(const std::string&) {
    return RecipeSteps(kTextures);
}

// The canvas is painted only here, when its step runs. If no recipe is found, the && stops before
// the row is touched and the step returns false.
bool BuildSceneTexture(StepContext& context) {
    const TextureRecipe* entry = StepRecipe(context, kTextures);
    return entry != nullptr && WriteTexture(context, entry->output, entry->paint(), entry->alpha);
}
