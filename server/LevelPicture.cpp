// SPDX-License-Identifier: GPL-3.0-or-later
// The level picture's rasteriser. Sections: the camera - textures - triangles - PNG.
#include "server/LevelPicture.h"

#include "resources/PackageSystem.h"
#include "resources/Tga.h"
#include "world/Location.h"
#include "world/Model.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr int W = kPictureWidth;
constexpr int H = kPictureHeight;
constexpr float kFieldOfView = 40.0f * 3.14159265f / 180.0f;  // vertical
constexpr float kNear = 1.0f;
constexpr float kPitch = 28.0f * 3.14159265f / 180.0f;   // looking down
constexpr float kYaw = 35.0f * 3.14159265f / 180.0f;     // from the +z side, turned towards +x
// Below 1 on purpose: the radius shrinks to 80 percent, which brings the eye closer, so entities
// at the far corners of the box may touch or cross the picture's edge.
constexpr float kMargin = 0.8f;                           // the entities' box, a little cut

struct V3 {
    float x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Mul(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A vector of length zero comes back unchanged instead of being divided by zero, so normals that
// cancel out stay zero.
V3 Unit(V3 a) {
    const float l = std::sqrt(Dot(a, a));
    return l > 0.0f ? Mul(a, 1.0f / l) : a;
}
V3 Of(const Vec3& v) { return {v.x, v.y, v.z}; }

// ---- the camera ----

struct Camera {
    V3 eye, right, up, forward;
    float focal = 1.0f;  // pixels per unit at distance 1
};

// Looks at the middle of the level's entities (the player, keys, door, enemies' routes) from
// far enough that all of them fit; the whole location when it has no entity.
Camera FitCamera(const Location& location) {
    // The box starts inside out, so the first point given to grow becomes both its lowest and its
    // highest corner.
    V3 low{1e30f, 1e30f, 1e30f};
    V3 high{-1e30f, -1e30f, -1e30f};
    const auto grow = [&](V3 p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    };
    for (int e = 0; e < location.entityCount; ++e) {
        grow(Of(location.entities[e]->position));
    }
    if (location.entityCount == 0) {
        for (int o = 0; o < location.objectCount; ++o) {
            for (const ModelVertex& v : location.objects[o]->model.vertices) {
                grow(Of(v.position));
            }
        }
    }
    const V3 centre = Mul(Add(low, high), 0.5f);
    // Half the box's diagonal, the radius of the sphere around it. The floor of 10 applies before
    // the margin, so the result is never under 8; a level with a single entity would otherwise put
    // the eye on top of it.
    const float radius = std::max(10.0f, std::sqrt(Dot(Sub(high, low), Sub(high, low))) * 0.5f) * kMargin;
    Camera c;
    c.forward = Unit({-std::sin(kYaw) * std::cos(kPitch), -std::sin(kPitch), -std::cos(kYaw) * std::cos(kPitch)});
    // At this distance a sphere of the given radius just touches the upper and lower edges of the
    // view. With radius 8 and half the angle at 20 degrees the eye stands 8 / 0.342, about 23.4
    // units, back.
    c.eye = Sub(centre, Mul(c.forward, radius / std::sin(kFieldOfView * 0.5f)));
    // The pitch keeps the view direction away from straight down, so the cross product with the
    // world's up is never zero.
    c.right = Unit(Cross(c.forward, {0.0f, 1.0f, 0.0f}));
    c.up = Cross(c.right, c.forward);
    c.focal = (H * 0.5f) / std::tan(kFieldOfView * 0.5f);
    return c;
}

// ---- textures ----

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3; empty: a plain stone grey
};

// Any failure, whether a missing file, a bad image or an empty size, returns a texture without
// pixels, which Sample draws in plain grey; a lost texture does not lose the picture.
Texture LoadTexture(PackageSystem* packages, const char* name) {
    Texture t;
    const uint8_t* bytes = packages->ReadFile(name);
    if (bytes == nullptr) {
        return t;
    }
    TgaPixels image;
    // The package's buffer and size belong to the file just read, so decoding has to finish before
    // Release.
    const bool decoded = DecodeTga(bytes, packages->size, &image);
    packages->Release();
    if (!decoded || image.width <= 0 || image.height <= 0) {
        return t;
    }
    // Pixels are stepped by their own size but only three bytes are copied, so a fourth byte in
    // 32-bit images is dropped.
    const int stride = image.bitsPerPixel / 8;
    t.width = image.width;
    t.height = image.height;
    t.rgb.resize(static_cast<size_t>(t.width) * t.height * 3);
    for (size_t i = 0; i < static_cast<size_t>(t.width) * t.height; ++i) {
        for (int k = 0; k < 3; ++k) {
            t.rgb[i * 3 + k] = image.pixels[i * stride + k];
        }
    }
    return t;
}

void Sample(const Texture& t, float u, float v, float* rgb) {
    if (t.rgb.empty()) {
        rgb[0] = rgb[1] = rgb[2] = 150.0f;
        return;
    }
    // Coordinates repeat beyond 0 to 1: with a width of 64, u = 1.25 gives column 16 and u = -0.25
    // gives column 48. A tiny negative u can round up to exactly 1, and the min below then keeps
    // the index inside the row.
    const float fu = u - std::floor(u);
    const float fv = v - std::floor(v);
    const int x = std::min(t.width - 1, static_cast<int>(fu * t.width));
    const int y = std::min(t.height - 1, static_cast<int>(fv * t.height));
    const uint8_t* p = &t.rgb[(static_cast<size_t>(y) * t.width + x) * 3];
    rgb[0] = p[0];
    rgb[1] = p[1];
    rgb[2] = p[2];
}

// ---- triangles ----

struct Corner {
    V3 view;  // x right, y up, z forward (distance)
    float u, v;
};

struct Frame {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(static_cast<size_t>(W) * H * 3);
    std::vector<float> depth = std::vector<float>(static_cast<size_t>(W) * H, 1e30f);
};

// Paints the background from a deeper blue at the top to a paler one at the bottom. The depth
// buffer is left alone, so everything drawn later covers it.
void Sky(Frame* f) {
    for (int y = 0; y < H; ++y) {
        const float t = static_cast<float>(y) / H;
        const uint8_t r = static_cast<uint8_t>(70 + 110 * t);
        const uint8_t g = static_cast<uint8_t>(130 + 90 * t);
        const uint8_t b = static_cast<uint8_t>(220 + 30 * t);
        for (int x = 0; x < W; ++x) {
            uint8_t* p = &f->rgb[(static_cast<size_t>(y) * W + x) * 3];
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
}

// One triangle in front of the near plane, filled with perspective-correct texture
// coordinates and shaded by `light`.
void Fill(Frame* f, const Camera& c, const Corner (&t)[3], const Texture& texture, float light) {
    float sx[3], sy[3], iz[3];
    for (int i = 0; i < 3; ++i) {
        // Each corner is divided by its distance, so z must be above zero; Draw ensures that by
        // cutting at the near plane first. Screen y grows downwards, hence the minus for sy.
        iz[i] = 1.0f / t[i].view.z;
        sx[i] = W * 0.5f + t[i].view.x * c.focal * iz[i];
        sy[i] = H * 0.5f - t[i].view.y * c.focal * iz[i];
    }
    // Twice the signed area on the screen. The weights below are divided by it with its sign, so
    // both windings fill alike. A triangle seen edge on is skipped before that division.
    const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (std::fabs(area) < 1e-6f) {
        return;
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    const int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    const int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
            const float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
            const float w2 = 1.0f - w0 - w1;
            // A pixel belongs to the triangle when its centre has no negative weight. Centres
            // exactly on an edge count for both neighbours, so no gap opens between them.
            if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) {
                continue;
            }
            // Across the screen 1/z changes evenly, z itself does not. Halfway between corners at
            // distances 10 and 30 the inverse is about 0.0667, so z is 15 and not 20. Texture
            // coordinates are blended as u/z and v/z for the same reason, then multiplied by z.
            const float inverse = w0 * iz[0] + w1 * iz[1] + w2 * iz[2];
            const float z = 1.0f / inverse;
            const size_t at = static_cast<size_t>(y) * W + x;
            if (z >= f->depth[at]) {
                continue;
            }
            f->depth[at] = z;
            const float u = (w0 * t[0].u * iz[0] + w1 * t[1].u * iz[1] + w2 * t[2].u * iz[2]) * z;
            const float v = (w0 * t[0].v * iz[0] + w1 * t[1].v * iz[1] + w2 * t[2].v * iz[2]) * z;
            float rgb[3];
            Sample(texture, u, v, rgb);
            for (int k = 0; k < 3; ++k) {
                // The light can reach 1.15, so the product is capped before it goes into a byte,
                // where it would not fit.
                f->rgb[at * 3 + k] = static_cast<uint8_t>(std::min(255.0f, rgb[k] * light));
            }
        }
    }
}

// The point where an edge crosses the near plane. Draw calls it only when the ends lie on
// different sides, so the divisor is not zero. From z = 0 to z = 4 the share is 0.25.
Corner Between(const Corner& a, const Corner& b) {
    const float s = (kNear - a.view.z) / (b.view.z - a.view.z);
    return Corner{Add(a.view, Mul(Sub(b.view, a.view), s)), a.u + (b.u - a.u) * s, a.v + (b.v - a.v) * s};
}

// The triangle cut at the near plane: none, one or two triangles in front of it.
void Draw(Frame* f, const Camera& c, const Corner (&t)[3], const Texture& texture, float light) {
    // Cutting a triangle with one plane leaves at most four corners. They are collected in order
    // around the outline, so the fan from the first one below covers the shape with one or two
    // triangles.
    Corner kept[4];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const Corner& a = t[i];
        const Corner& b = t[(i + 1) % 3];
        const bool inA = a.view.z >= kNear;
        const bool inB = b.view.z >= kNear;
        if (inA) {
            kept[count++] = a;
        }
        if (inA != inB) {
            kept[count++] = Between(a, b);
        }
    }
    for (int i = 1; i + 1 < count; ++i) {
        const Corner piece[3] = {kept[0], kept[i], kept[i + 1]};
        Fill(f, c, piece, texture, light);
    }
}

// ---- PNG ----

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

std::string EncodePng(const Frame& f) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero. Every
    // later failure thus lands in this branch, which frees both structures and returns an empty
    // string.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "";
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < H; ++y) {
        png_write_row(png, const_cast<png_bytep>(&f.rgb[static_cast<size_t>(y) * W * 3]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

// Returns the PNG bytes, or an empty string when no object qualified or encoding failed. The depth
// buffer sorts out what hides what, so objects are drawn in their stored order.
std::string DrawLevelPicture(const Location& location, PackageSystem* packages) {
    const Camera camera = FitCamera(location);
    const V3 sun = Unit({0.4f, 0.8f, 0.45f});
    Frame frame;
    Sky(&frame);
    std::map<std::string, Texture> textures;
    int drawn = 0;
    for (int o = 0; o < location.objectCount; ++o) {
        const LocationObject& object = *location.objects[o];
        if ((object.model.flags & MF_HIDDEN) != 0 || object.model.vertices.size() < 3) {
            continue;
        }
        auto found = textures.find(object.textureName);
        // Each texture name is loaded once per picture. Failed loads are kept as well, so a
        // missing file is not looked for again with every object.
        if (found == textures.end()) {
            found = textures.emplace(object.textureName, LoadTexture(packages, object.textureName)).first;
        }
        const std::vector<ModelVertex>& v = object.model.vertices;
        const bool twoSided = (object.model.flags & MF_TWO_SIDED) != 0;
        const bool unlit = (object.model.flags & MF_NO_LIGHTMAP) != 0;
        // Vertices come in threes, with no index list; one or two left over at the end are
        // ignored.
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            Corner t[3];
            for (int k = 0; k < 3; ++k) {
                // The corner is expressed along the camera's three axes, measured from the eye.
                // Its third value is the distance ahead that clipping and depth work with.
                const V3 rel = Sub(Of(v[i + k].position), camera.eye);
                t[k] = Corner{{Dot(rel, camera.right), Dot(rel, camera.up), Dot(rel, camera.forward)}, v[i + k].u,
                              v[i + k].v};
            }
            // Faces turned away are not drawn, as the game culls them: so the sky box, seen
            // from outside, shows only its far walls behind the level.
            const V3 normal = Unit(Add(Add(Of(v[i].normal), Of(v[i + 1].normal)), Of(v[i + 2].normal)));
            if (!twoSided && Dot(normal, Sub(Of(v[i].position), camera.eye)) > 0.0f) {
                continue;
            }
            // The normal's angle to the sun adds to a base of 0.55, so faces turned away from it
            // stay visible; a face turned straight to it gets 1.15.
            const float light = unlit ? 1.0f : 0.55f + 0.6f * std::max(0.0f, Dot(normal, sun));
            Draw(&frame, camera, t, found->second, light);
        }
        ++drawn;
    }
    return drawn == 0 ? std::string() : EncodePng(frame);
}
