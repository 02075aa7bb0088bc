// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures painted in code: a floating-point RGBA canvas with anti-aliased shapes given by
// signed distance functions, coverage masks (for text, outlines, shadows and bevels), and
// smooth noise for natural surfaces. Row 0 is the top of the picture as it is seen; ToTga
// stores the rows bottom-up, so viewers show the file upright and the engine, which takes the
// first stored row as t = 0, finds the top of the picture at t = 1.
#pragma once

#include "formats/TgaWriter.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

inline Colour Rgb(float r, float g, float b, float a = 1.0f) { return Colour{r, g, b, a}; }
inline Colour Mix(Colour x, Colour y, float t) {
    return Colour{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                  x.a + (y.a - x.a) * t};
}
inline Colour Scale(Colour c, float k) { return Colour{c.r * k, c.g * k, c.b * k, c.a}; }
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// A coverage mask, one float per pixel, 0 = outside, 1 = inside.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    Mask() = default;
    Mask(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h, 0.0f) {}
    float At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0.0f;
        }
        return values[static_cast<size_t>(y) * width + x];
    }
    float& Ref(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
    // Three box blurs of the given radius, close to a Gaussian.
    Mask Blurred(int radius) const;
    // The largest value within `radius` pixels (a round brush).
    Mask Dilated(int radius) const;
    // Shifted by (dx, dy) pixels; what moves in from outside is 0.
    Mask Shifted(int dx, int dy) const;
};

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;
    // Pixels per painting unit, and the painting position at the picture's top left corner.
    // Fill and Shade give their shapes and paints positions and distances in units, so one
    // painting can be made at several sizes and framings; masks stay in pixels.
    float unit = 1.0f;
    float originX = 0.0f;
    float originY = 0.0f;

    Canvas(int w, int h, Colour fill = Colour{0, 0, 0, 0})
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

    Colour& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Colour& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Paints colour c over pixel (x, y) with the given coverage (source over destination).
    void Over(int x, int y, Colour c, float coverage);

    // Fills every pixel centre where shape(x, y) (a signed distance, negative inside) is
    // inside, anti-aliased over one pixel, with paint(x, y, distance).
    template <typename Shape, typename Paint>
    void Fill(Shape shape, Paint paint) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const float px = (x + 0.5f) / unit + originX;
                const float py = (y + 0.5f) / unit + originY;
                const float d = shape(px, py);
                const float coverage = Clamp01(0.5f - d * unit);
                if (coverage > 0.0f) {
                    Over(x, y, paint(px, py, d), coverage);
                }
            }
        }
    }
    // Paints paint(x, y) over every pixel with the mask as coverage, the mask placed at (ox, oy).
    template <typename Paint>
    void FillMask(const Mask& mask, int ox, int oy, Paint paint) {
        for (int y = 0; y < mask.height; ++y) {
            for (int x = 0; x < mask.width; ++x) {
                const float coverage = mask.values[static_cast<size_t>(y) * mask.width + x];
                const int cx = x + ox;
                const int cy = y + oy;
                if (coverage > 0.0f && cx >= 0 && cy >= 0 && cx < width && cy < height) {
                    Over(cx, cy, paint(cx + 0.5f, cy + 0.5f), coverage);
                }
            }
        }
    }
    // Replaces every pixel by paint(x, y, old colour).
    template <typename Paint>
    void Shade(Paint paint) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                At(x, y) = paint((x + 0.5f) / unit + originX, (y + 0.5f) / unit + originY, At(x, y));
            }
        }
    }

    // The picture as a Targa image, rows stored bottom-up; 32 bits with alpha, or 24 without.
    TgaImage ToTga(bool withAlpha) const;
    // The alpha channel as a mask.
    Mask AlphaMask() const;
};

struct StepContext;
// Writes a painted picture as one of the step's outputs (a Targa file, run-length encoded) and,
// when the build keeps previews, as a PNG beside them.
bool WriteTexture(StepContext& context, const std::string& dataName, const Canvas& canvas,
                  bool withAlpha);

// Signed distances (negative inside), in pixels.
float BoxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius);
float CircleDistance(float x, float y, float cx, float cy, float radius);
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by, float radius);
float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry);

// Smooth value noise in 0...1 with a period of `period` cells in x and y (so textures tile),
// and its fractal sum over `octaves` octaves.
float TileNoise(float x, float y, int period, uint32_t seed);
float TileFbm(float x, float y, int period, int octaves, uint32_t seed);

// The engine's one random sequence is the game's; the forge has its own small generator so
// the same data comes out of every build.
struct ForgeRandom {
    uint32_t state = 1;
    explicit ForgeRandom(uint32_t seed) : state(seed * 2654435761u + 1u) {
        state = state == 0 ? 1 : state;
    }
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * ((Next() >> 8) / 16777216.0f); }
};
