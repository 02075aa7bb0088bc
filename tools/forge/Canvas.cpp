// SPDX-License-Identifier: GPL-3.0-or-later
// Canvas painting, masks, distances and noise.
#include "tools/forge/Canvas.h"

#include "platform/Png.h"
#include "tools/forge/Steps.h"

#include <algorithm>

// Paints float colours one pixel at a time with straight (not premultiplied) alpha, and turns
// finished canvases into 8-bit TGA data and optional PNG previews. Masks taken from the alpha
// channel are blurred, grown or moved, and each of these calls returns a new mask. The distance
// functions are negative inside a shape and positive outside, and the noise functions repeat at a
// whole-number period. Over skips pixels outside the canvas, so a shape may cross its edge.
void Canvas::Over(int x, int y, Colour c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    Colour& d = At(x, y);
    const float sa = Clamp01(c.a * coverage);
    const float da = d.a;
    const float outA = sa + da * (1 - sa);
    if (outA <= 0.0f) {
        d = Colour{c.r, c.g, c.b, 0};
        return;
    }
    // Colours are weighted by alpha and divided by the result's alpha. Red at 0.5 over black at
    // 0.5 gives outA 0.75 and red 0.5 / 0.75, about 0.67.
    d.r = (c.r * sa + d.r * da * (1 - sa)) / outA;
    d.g = (c.g * sa + d.g * da * (1 - sa)) / outA;
    d.b = (c.b * sa + d.b * da * (1 - sa)) / outA;
    d.a = outA;
}

TgaImage Canvas::ToTga(bool withAlpha) const {
    TgaImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = withAlpha ? 32 : 24;
    const int channels = withAlpha ? 4 : 3;
    image.pixels.reserve(static_cast<size_t>(width) * height * channels);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    // Rows go out in reverse, so the image data begins with canvas row height - 1 and ends with
    // row 0.
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            const Colour& c = At(x, row);
            image.pixels.push_back(byte(c.r));
            image.pixels.push_back(byte(c.g));
            image.pixels.push_back(byte(c.b));
            if (withAlpha) {
                image.pixels.push_back(byte(c.a));
            }
        }
    }
    return image;
}

// Only the texture itself decides the return value; the result of writing the preview is not
// checked.
bool WriteTexture(StepContext& context, const std::string& dataName, const Canvas& canvas,
                  bool withAlpha) {
    if (!context.Write(dataName, EncodeTga(canvas.ToTga(withAlpha), true))) {
        return false;
    }
    if (!context.previewRoot.empty()) {
        // Previews are opaque: pictures with alpha are shown over a dark grey.
        std::vector<uint8_t> rgb;
        rgb.reserve(canvas.pixels.size() * 3);
        for (const Colour& c : canvas.pixels) {
            const float a = withAlpha ? Clamp01(c.a) : 1.0f;
            const Colour shown = Mix(Rgb(0.2f, 0.2f, 0.24f), c, a);
            rgb.push_back(static_cast<uint8_t>(std::lround(Clamp01(shown.r) * 255)));
            rgb.push_back(static_cast<uint8_t>(std::lround(Clamp01(shown.g) * 255)));
            rgb.push_back(static_cast<uint8_t>(std::lround(Clamp01(shown.b) * 255)));
        }
        std::string name = dataName;
        for (char& ch : name) {
            // Separators become underscores, so each preview lies directly in previewRoot and
            // needs no subfolders.
            ch = (ch == '\\' || ch == '/') ? '_' : ch;
        }
        WritePng(context.previewRoot + "/" + name + ".png", canvas.width, canvas.height, 3, rgb);
    }
    return true;
}

Mask Canvas::AlphaMask() const {
    Mask mask(width, height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        mask.values[i] = pixels[i].a;
    }
    return mask;
}

namespace {

// One box blur pass along x (horizontal) or y.
Mask BoxPass(const Mask& in, int radius, bool horizontal) {
    Mask out(in.width, in.height);
    const float scale = 1.0f / (2 * radius + 1);
    const int lines = horizontal ? in.height : in.width;
    const int length = horizontal ? in.width : in.height;
    for (int line = 0; line < lines; ++line) {
        // Reads run up to radius + 1 cells past either end of a line, so this relies on At
        // accepting coordinates outside the mask.
        auto at = [&](int i) { return horizontal ? in.At(i, line) : in.At(line, i); };
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += at(i);
        }
        for (int i = 0; i < length; ++i) {
            (horizontal ? out.Ref(i, line) : out.Ref(line, i)) = sum * scale;
            // Slides the window instead of summing it again, so the cost per cell does not depend
            // on radius. With radius 2, going from cell 0 to 1 adds cell 3 and drops cell -2.
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
    return out;
}

}  // namespace

// Three box blurs in a row come close to a Gaussian. Each one spreads by radius, so radius 2
// reaches 6 cells along each axis.
Mask Mask::Blurred(int radius) const {
    if (radius <= 0) {
        return *this;
    }
    Mask m = *this;
    for (int pass = 0; pass < 3; ++pass) {
        m = BoxPass(BoxPass(m, radius, true), radius, false);
    }
    return m;
}

// Takes the largest value within a disc around each cell. Radius 1 covers the cell and its four
// direct neighbours; diagonals fail the test, as 2 > 1. The work grows with the square of radius.
Mask Mask::Dilated(int radius) const {
    Mask out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    if (dx * dx + dy * dy <= radius * radius) {
                        best = std::max(best, At(x + dx, y + dy));
                    }
                }
            }
            out.Ref(x, y) = best;
        }
    }
    return out;
}

Mask Mask::Shifted(int dx, int dy) const {
    Mask out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Reading from x - dx moves the content by +dx.
            out.Ref(x, y) = At(x - dx, y - dy);
        }
    }
    return out;
}

// Measures to a box shrunk by radius, then subtracts radius to round the corners. With half sizes
// 10 and 5 and radius 2, a point 13 right of the centre has qx 5 and qy -3, giving 5 - 2 = 3; the
// centre gives -3 - 2 = -5.
float BoxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    const float qx = std::fabs(x - cx) - (halfW - radius);
    const float qy = std::fabs(y - cy) - (halfH - radius);
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float CircleDistance(float x, float y, float cx, float cy, float radius) {
    return std::hypot(x - cx, y - cy) - radius;
}

float SegmentDistance(float x, float y, float ax, float ay, float bx, float by, float radius) {
    const float px = x - ax;
    const float py = y - ay;
    const float vx = bx - ax;
    const float vy = by - ay;
    const float lengthSquared = vx * vx + vy * vy;
    // Clamping t keeps the nearest point between the ends, which makes the ends round. A segment
    // of zero length uses t = 0 and acts as a circle around a.
    const float t = lengthSquared > 0 ? Clamp01((px * vx + py * vy) / lengthSquared) : 0.0f;
    return std::hypot(px - vx * t, py - vy * t) - radius;
}

// Both radii must be non-zero, because the offsets are divided by them.
float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry) {
    // Scaled circle distance: exact on the axes, close enough elsewhere for anti-aliasing.
    const float nx = (x - cx) / rx;
    const float ny = (y - cy) / ry;
    const float k = std::sqrt(nx * nx + ny * ny);
    return (k - 1.0f) * std::min(rx, ry);
}

namespace {

float Lattice(int x, int y, int period, uint32_t seed) {
    // The second modulo brings negative coordinates into range: with period 8, -1 becomes 7. The
    // period must be above zero.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits fit a float exactly, and dividing by their maximum gives 0 to 1 inclusive.
    return (h & 0xFFFFFF) / 16777215.0f;
}

}  // namespace

float TileNoise(float x, float y, int period, uint32_t seed) {
    // Floor rather than a plain cast, so that -0.25 falls in cell -1 with fraction 0.75 and the
    // noise runs on evenly across zero.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    // This easing has zero slope at 0 and 1, which hides creases at cell borders; 0.25 becomes
    // 0.15625.
    const float sx = tx * tx * (3 - 2 * tx);
    const float sy = ty * ty * (3 - 2 * ty);
    const float a = Lattice(ix, iy, period, seed);
    const float b = Lattice(ix + 1, iy, period, seed);
    const float c = Lattice(ix, iy + 1, period, seed);
    const float d = Lattice(ix + 1, iy + 1, period, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Needs at least one octave, since the sum is divided by the total amplitude. That division keeps
// the result within 0 to 1: three octaves add up to 0.875.
float TileFbm(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0;
    float amplitude = 0.5f;
    float total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += TileNoise(x, y, period, seed + static_cast<uint32_t>(o) * 17u) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        // The period doubles with the coordinates, so each octave still repeats over the same
        // tile: x = 4 with period 4 becomes x = 8 with period 8.
        period *= 2;
    }
    return sum / total;
}
