// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen's models and pictures: the piano keyboard and its skin, the spinning "3D"
// of the logo and its skin, and the three logo captions ("HALVEK 2", "starring", "PRESS ANY
// KEY").
#include "tools/forge/TitleModels.h"

#include "tools/forge/Canvas.h"
#include "tools/forge/Glyphs.h"
#include "tools/forge/Lettering.h"
#include "tools/forge/ModelFile.h"
#include "tools/forge/StepKinds.h"

#include <cmath>

namespace {

constexpr float kTanHalfFov = 0.57735027f;  // tan 30 degrees
constexpr float kAspect = 4.0f / 3.0f;

// The model point that the fixed view shows at screen point (sx, sy) at model depth z.
V3 ScreenPoint(float sx, float sy, float z) {
    const float depth = -(kKeyboardZ + z);
    const float x = (sx - 400) / 400 * depth * kTanHalfFov * kAspect - kKeyboardX;
    const float y = (300 - sy) / 300 * depth * kTanHalfFov - kKeyboardY;
    return {x, y, z};
}

UvRect Kb(int x, int y, int w, int h) { return PixelRect(x, y, w, h, 256, 256); }

// A rectangle of the screen at one depth, facing the viewer.
void ScreenQuad(ForgeMesh* m, float x0, float y0, float x1, float y1, float z, UvRect uv) {
    AddQuadFace(m, ScreenPoint(x0, y1, z), ScreenPoint(x1, y1, z), ScreenPoint(x1, y0, z),
                ScreenPoint(x0, y0, z), uv, 0);
}

// The body: 39 triangles around and behind the keys.
void AddKeyboardBody(ForgeMesh* m) {
    const UvRect wood = Kb(64, 0, 128, 128);
    const UvRect felt = Kb(192, 0, 64, 32);
    const UvRect gold = Kb(192, 32, 64, 32);
    const UvRect plate = Kb(0, 128, 256, 64);
    const UvRect shadow = Kb(192, 64, 64, 64);
    ScreenQuad(m, 160, 388, 772, 462, 0.1f, shadow);       // behind the keys
    ScreenQuad(m, 160, 388, 772, 394, 0.3f, felt);         // felt under the lid
    // Lid: a front face, a top face leaning back, and its two ends.
    const float lidZ0 = 0.95f;
    const float lidZ1 = 0.35f;
    AddQuadFace(m, ScreenPoint(150, 390, lidZ0), ScreenPoint(782, 390, lidZ0), ScreenPoint(782, 372, lidZ0),
                ScreenPoint(150, 372, lidZ0), wood, 0);
    AddQuadFace(m, ScreenPoint(150, 372, lidZ0), ScreenPoint(782, 372, lidZ0), ScreenPoint(782, 366, lidZ1),
                ScreenPoint(150, 366, lidZ1), wood, 0);
    ScreenQuad(m, 150, 389, 782, 392, 0.96f, gold);        // gold trim along the lid's edge
    for (float x : {150.0f, 782.0f}) {
        const V3 a = ScreenPoint(x, 390, lidZ0);
        const V3 b = ScreenPoint(x, 372, lidZ0);
        const V3 c = ScreenPoint(x, 366, lidZ1);
        const V3 d = ScreenPoint(x, 390, lidZ1);
        const bool left = x < 400;
        const uint32_t ia = m->AddVertex(a, wood.u0, wood.v0, 0);
        const uint32_t ib = m->AddVertex(b, wood.u1, wood.v0, 0);
        const uint32_t ic = m->AddVertex(c, wood.u1, wood.v1, 0);
        const uint32_t id = m->AddVertex(d, wood.u0, wood.v1, 0);
        // The left end faces -x, the right end +x.
        if (left) {
            m->AddQuad(ia, ib, ic, id);
        } else {
            m->AddQuad(ia, id, ic, ib);
        }
    }
    ScreenQuad(m, 380, 374, 552, 388, 0.97f, plate);       // the name plate
    {
        // A small gold ornament on the plate's left.
        const uint32_t a = m->AddVertex(ScreenPoint(362, 387, 0.97f), gold.u0, gold.v0, 0);
        const uint32_t b = m->AddVertex(ScreenPoint(374, 381, 0.97f), gold.u1, gold.v0, 0);
        const uint32_t c = m->AddVertex(ScreenPoint(362, 375, 0.97f), gold.u1, gold.v1, 0);
        m->AddTriangle(a, b, c);
    }
    // Cheeks at both ends: front, top, outer and inner sides.
    for (int side = 0; side < 2; ++side) {
        const float x0 = side == 0 ? 140 : 772;
        const float x1 = side == 0 ? 160 : 792;
        const float zf = 1.0f;
        const float zb = 0.0f;
        ScreenQuad(m, x0, 370, x1, 468, zf, wood);
        AddQuadFace(m, ScreenPoint(x0, 370, zf), ScreenPoint(x1, 370, zf), ScreenPoint(x1, 370, zb),
                    ScreenPoint(x0, 370, zb), wood, 0);
        AddQuadFace(m, ScreenPoint(x0, 468, zb), ScreenPoint(x0, 468, zf), ScreenPoint(x0, 370, zf),
                    ScreenPoint(x0, 370, zb), wood, 0);
        AddQuadFace(m, ScreenPoint(x1, 468, zf), ScreenPoint(x1, 468, zb), ScreenPoint(x1, 370, zb),
                    ScreenPoint(x1, 370, zf), wood, 0);
    }
    // The rail in front of the keys: front, top and underside.
    ScreenQuad(m, 160, 462, 772, 468, 1.0f, wood);
    AddQuadFace(m, ScreenPoint(160, 462, 1.0f), ScreenPoint(772, 462, 1.0f), ScreenPoint(772, 462, 0.3f),
                ScreenPoint(160, 462, 0.3f), gold, 0);
    AddQuadFace(m, ScreenPoint(160, 468, 0.3f), ScreenPoint(772, 468, 0.3f), ScreenPoint(772, 468, 1.0f),
                ScreenPoint(160, 468, 1.0f), wood, 0);
}

// A key: four bands of one flat shape, each band showing its share of the key's picture.
void AddKey(ForgeMesh* m, float x0, float y0, float x1, float y1, float z, UvRect uv, bool black) {
    if (!black) {
        const float cuts[5] = {y0, y0 + (y1 - y0) * 0.4f, y0 + (y1 - y0) * 0.8f, y1 - 4, y1};
        for (int b = 0; b < 4; ++b) {
            const float t0 = (cuts[b] - y0) / (y1 - y0);
            const float t1 = (cuts[b + 1] - y0) / (y1 - y0);
            UvRect band = uv;
            band.v1 = uv.V(1 - t0);
            band.v0 = uv.V(1 - t1);
            ScreenQuad(m, x0, cuts[b], x1, cuts[b + 1], z, band);
        }
        return;
    }
    // Black: a glossy top framed by bevels on the left, right and front end.
    const float in = 2.5f;
    const UvRect top{uv.U(0.15f), uv.V(0.1f), uv.U(0.85f), uv.V(1)};
    const UvRect left{uv.U(0), uv.V(0.1f), uv.U(0.15f), uv.V(1)};
    const UvRect right{uv.U(0.85f), uv.V(0.1f), uv.U(1), uv.V(1)};
    const UvRect front{uv.U(0), uv.V(0), uv.U(1), uv.V(0.1f)};
    ScreenQuad(m, x0 + in, y0, x1 - in, y1 - 4, z, top);
    AddQuadFace(m, ScreenPoint(x0, y1, z), ScreenPoint(x0 + in, y1 - 4, z), ScreenPoint(x0 + in, y0, z),
                ScreenPoint(x0, y0, z), left, 0);
    AddQuadFace(m, ScreenPoint(x1 - in, y1 - 4, z), ScreenPoint(x1, y1, z), ScreenPoint(x1, y0, z),
                ScreenPoint(x1 - in, y0, z), right, 0);
    AddQuadFace(m, ScreenPoint(x0, y1, z), ScreenPoint(x1, y1, z), ScreenPoint(x1 - in, y1 - 4, z),
                ScreenPoint(x0 + in, y1 - 4, z), front, 0);
}

ForgeModel KeyboardModel() {
    ForgeModel model;
    ForgeMesh& m = model.mesh;
    AddKeyboardBody(&m);
    // Screen rectangles of every model key, found from the states that move them.
    float rect[kKeyboardKeys][4] = {};
    bool isBlack[kKeyboardKeys] = {};
    for (int s = 0; s < kKeyboardWhiteStates; ++s) {
        const int k = kKeyOfState[s];
        rect[k][0] = 164.5f + 32 * s;
        rect[k][1] = 395.5f;
        rect[k][2] = 191.5f + 32 * s;
        rect[k][3] = 459.5f;
    }
    for (int b = 0; b < 13; ++b) {
        const int k = kKeyOfState[kKeyboardWhiteStates + b];
        const int column = kBlackColumnOfState[b];
        // C sharp and F sharp sit a little left, D sharp and A sharp a little right.
        const int note = column % 7;
        const float nudge = (note == 0 || note == 3) ? -3.0f : ((note == 1 || note == 5) ? 3.0f : 0.0f);
        const float centre = 194 + 32 * column + nudge;
        rect[k][0] = centre - 10;
        rect[k][1] = 395;
        rect[k][2] = centre + 10;
        rect[k][3] = 437;
        isBlack[k] = true;
    }
    const UvRect white = Kb(0, 0, 32, 128);
    const UvRect black = Kb(32, 0, 32, 128);
    for (int k = 0; k < kKeyboardKeys; ++k) {
        AddKey(&m, rect[k][0], rect[k][1], rect[k][2], rect[k][3],
               isBlack[k] ? kKeyboardBlackUpZ : kKeyboardWhiteUpZ, isBlack[k] ? black : white,
               isBlack[k]);
    }
    return model;
}

Canvas PaintKeyboardSkin() {
    Canvas c(256, 256, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        if (y < 128 && x < 32) {  // white key: ivory, darker towards the lip at the bottom
            const float t = y / 128;
            Colour col = Mix(Rgb(0.86f, 0.84f, 0.78f), Rgb(1, 0.99f, 0.95f), std::sin(t * 2.6f));
            if (x < 1.5f || x > 30.5f) {
                col = Scale(col, 0.75f);
            }
            if (t > 0.94f) {
                col = Mix(col, Rgb(0.6f, 0.58f, 0.55f), (t - 0.94f) / 0.06f);
            }
            return col;
        }
        if (y < 128 && x < 64) {  // black key: a glossy top with a long highlight
            const float u = (x - 32) / 32;
            const float t = y / 128;
            Colour col = Rgb(0.04f, 0.04f, 0.05f);
            if (u > 0.15f && u < 0.85f && t < 0.9f) {
                const float shine = std::exp(-std::pow((u - 0.38f) * 9, 2.0f)) * (1 - t * 0.6f);
                col = Mix(Rgb(0.08f, 0.08f, 0.1f), Rgb(0.65f, 0.65f, 0.7f), shine);
            } else {
                col = Rgb(0.2f, 0.2f, 0.23f);
            }
            return col;
        }
        if (y < 128 && x < 192) {  // lacquered rosewood
            const float grain = TileFbm(x / 30.0f, y / 3.0f, 4, 4, 71);
            const float ring = std::fabs(std::sin(grain * 12));
            return Mix(Rgb(0.22f, 0.06f, 0.03f), Rgb(0.5f, 0.18f, 0.08f), ring * 0.7f + 0.15f);
        }
        if (y < 32) {  // felt
            return Mix(Rgb(0.45f, 0.02f, 0.05f), Rgb(0.65f, 0.08f, 0.1f), TileFbm(x / 3.0f, y / 3.0f, 21, 2, 72));
        }
        if (y < 64) {  // gold
            const float shine = 0.5f + 0.5f * std::cos((y - 32) / 32 * 6.2f);
            return Mix(Rgb(0.55f, 0.36f, 0.08f), Rgb(1, 0.88f, 0.45f), shine);
        }
        if (y < 128) {
            return Rgb(0.03f, 0.02f, 0.02f);
        }
        if (y < 192) {  // the plate's brass
            const float v = (y - 128) / 64;
            return Mix(Rgb(0.95f, 0.8f, 0.4f), Rgb(0.55f, 0.38f, 0.1f), v);
        }
        return Rgb(0, 0, 0);
    });
    LetterStyle style;
    style.fontFile = kFontSerifBold;
    style.emPixels = 40;
    style.tracking = 6;
    style.top = Rgb(0.25f, 0.12f, 0.03f);
    style.bottom = Rgb(0.12f, 0.05f, 0.01f);
    style.outlinePixels = 0;
    style.shadowAlpha = 0.35f;
    style.shadowOffset = -1;
    style.bevel = 0.3f;
    DrawLettering(&c, 8, 134, 240, 52, "HALVEK", style);
    return c;
}

// ---- the spinning "3D" ----

ForgeModel LogoModel() {
    ForgeModel model;
    ForgeMesh& m = model.mesh;
    const UvRect face = PixelRect(0, 0, 128, 64, 128, 128);
    const UvRect side = PixelRect(0, 64, 128, 64, 128, 128);
    const float z0 = -0.14f;
    const float z1 = 0.14f;
    // "3": two bowls, open to the left.
    AddRingSector(&m, {-0.36f, 0.21f, 0}, 0.11f, 0.25f, 160, -90, z0, z1, 14, face, side, 0);
    AddRingSector(&m, {-0.36f, -0.2f, 0}, 0.12f, 0.27f, 90, -160, z0, z1, 14, face, side, 0);
    // "D": the stem, the straight top and bottom, and the bowl.
    AddBox(&m, {0.04f, -0.47f, z0}, {0.18f, 0.46f, z1}, side, 0);
    AddBox(&m, {0.18f, 0.32f, z0}, {0.3f, 0.46f, z1}, side, 0);
    AddBox(&m, {0.18f, -0.47f, z0}, {0.3f, -0.33f, z1}, side, 0);
    AddRingSector(&m, {0.3f, -0.005f, 0}, 0.325f, 0.465f, -90, 90, z0, z1, 16, face, side, 0);
    return model;
}

Canvas PaintLogoSkin() {
    Canvas c(128, 128, Rgb(0, 0, 0));
    c.Shade([](float x, float y, Colour) {
        if (y < 64) {  // faces: hot red through orange to yellow, with a bright band
            const float t = y / 64;
            Colour col = Mix(Rgb(1, 0.85f, 0.25f), Rgb(0.85f, 0.1f, 0.05f), t);
            const float band = std::exp(-std::pow((t - 0.3f) * 8, 2.0f));
            (void)x;
            return Mix(col, Rgb(1, 1, 0.85f), band * 0.6f);
        }
        const float shine = 0.5f + 0.5f * std::cos((x / 128) * 6.28f * 2);
        return Mix(Rgb(0.5f, 0.3f, 0.05f), Rgb(1, 0.85f, 0.4f), shine);
    });
    return c;
}

// ---- captions ----

// The three logo captions: a text in its own lettering, centred in a box of a transparent
// picture.
struct Caption {
    const char* output;
    int width;
    int height;
    float boxX, boxY, boxWidth, boxHeight;
    const char* text;
    LetterStyle style;
};

LetterStyle CaptionStyle(const char* fontFile, float emPixels, float tracking, Colour top,
                         Colour bottom, Colour outline, float bevel) {
    LetterStyle style;
    style.fontFile = fontFile;
    style.emPixels = emPixels;
    style.tracking = tracking;
    style.top = top;
    style.bottom = bottom;
    style.outline = outline;
    style.outlinePixels = 3;
    style.bevel = bevel;
    return style;
}

std::vector<Caption> Captions() {
    return {
        {"logo\\logotext_main.tga", 512, 64, 4, 6, 504, 52, "HALVEK 2",
         CaptionStyle(kFontSansBold, 56, 3, Rgb(1, 0.95f, 0.55f), Rgb(0.95f, 0.45f, 0.05f),
                      Rgb(0.2f, 0.05f, 0.0f), 0.9f)},
        {"logo\\logotext_starring.tga", 256, 64, 6, 8, 244, 44, "starring",
         CaptionStyle(kFontSerifBold, 46, 1, Rgb(1, 1, 1), Rgb(0.7f, 0.85f, 1),
                      Rgb(0.05f, 0.08f, 0.25f), 0.6f)},
        {"logo\\logotext_start.tga", 512, 64, 8, 14, 496, 36, "PRESS ANY KEY",
         CaptionStyle(kFontSansBold, 34, 4, Rgb(1, 1, 1), Rgb(0.75f, 0.95f, 1),
                      Rgb(0.02f, 0.1f, 0.25f), 0.5f)},
    };
}

Canvas PaintCaption(const Caption& caption) {
    Canvas c(caption.width, caption.height, Rgb(0, 0, 0, 0));
    DrawLettering(&c, caption.boxX, caption.boxY, caption.boxWidth, caption.boxHeight,
                  caption.text, caption.style);
    return c;
}

}  // namespace

bool BuildKeyboard(StepContext& context) {
    return WriteModelOutput(context, "logo\\keyboard.hmd", KeyboardModel()) &&
           WriteTexture(context, "logo\\keyboard.tga", PaintKeyboardSkin(), false);
}

bool BuildLogo(StepContext& context) {
    return WriteModelOutput(context, "logo\\3d.hmd", LogoModel()) &&
           WriteTexture(context, "logo\\logotext_3d.tga", PaintLogoSkin(), false);
}

bool BuildCaptions(StepContext& context) {
    for (const Caption& caption : Captions()) {
        if (!WriteTexture(context, caption.output, PaintCaption(caption), true)) {
            return false;
        }
    }
    return true;
}

