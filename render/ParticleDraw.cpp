// SPDX-License-Identifier: GPL-3.0-or-later
// The particle pass from client arrays. Each quad is turned on the CPU by the same rotations
// the view undoes (yaw - 180 about y, pitch about -x, then the particle's roll about z) into
// one vertex array, and consecutive quads on the same texture are drawn by one call. The
// game's particle pictures all lie in one atlas texture (render/ParticleAtlas.h), so a pool of
// mixed effects is one bind and one call, still drawn in the pool's own order. Quads the
// frustum rejects are left out, and so are records too faint to change a pixel.
//
// The fill is what a full pool costs on a software rasteriser, and most of an atlas cell is
// clear: the pass reads the atlas's alpha back once per texture and context, and keeps for each
// cell the rectangle of texels above a few alpha thresholds, one texel wider on every side for
// the linear filter. A record is drawn as the part of its quad over the smallest rectangle
// whose left-out texels cannot move a pixel by half a step at the record's alpha; the sub-quad
// carries the same positions and coordinates the whole quad has there, so the picture stays.
// The alpha test drops the fragments that would add less than half a step.
#include "render/ParticleDraw.h"

#include "platform/Renderer.h"
#include "render/ParticleAtlas.h"
#include "render/TextureCache.h"
#include "render/View.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

bool particleQuadTrim = true;

namespace {

constexpr int kMaxQuads = 5000;  // the particle pool
constexpr int kQuadVertices = 6;

// The quad plane's axes in the world: right and up of a quad that faces the view.
struct FacingAxes {
    Vec3 right;
    Vec3 up;
};

FacingAxes AxesFacing(float yawDegrees, float pitchDegrees) {
    const float t = (yawDegrees - 180.0f) * kDegToRad;
    const float p = pitchDegrees * kDegToRad;
    FacingAxes a;
    a.right = {Cos(t), 0.0f, -Sin(t)};
    a.up = {-Sin(p) * Sin(t), Cos(p), -Sin(p) * Cos(t)};
    return a;
}

Vec3 Corner(const Vec3& at, const Vec3& x, const Vec3& y, float u, float v) {
    return {at.x + x.x * u + y.x * v, at.y + x.y * u + y.y * v, at.z + x.z * u + y.z * v};
}

// One corner as the pass's vertex array holds it.
struct ParticleVertex {
    float position[3];
    float uv[2];
    float colour[4];
};
ParticleVertex vertices[kMaxQuads * kQuadVertices];

// Where a record's texture coordinates land in the texture bound for it: the whole picture,
// or the picture's rectangle in the atlas.
struct CellMap {
    float u0 = 0.0f;
    float uScale = 1.0f;
    float v0 = 0.0f;
    float vScale = 1.0f;
};

CellMap AtlasCell(const ParticleAtlasEntry& e) {
    CellMap m;
    m.u0 = static_cast<float>(e.x) / kParticleAtlasWidth;
    m.uScale = static_cast<float>(e.width) / kParticleAtlasWidth;
    // The atlas's top row is v = 1, as in every picture.
    m.v0 = 1.0f - static_cast<float>(e.y + e.height) / kParticleAtlasHeight;
    m.vScale = static_cast<float>(e.height) / kParticleAtlasHeight;
    return m;
}

void Put(ParticleVertex* out, const Vec3& p, float u, float v, const CellMap& m,
         const float colour[4]) {
    out->position[0] = p.x;
    out->position[1] = p.y;
    out->position[2] = p.z;
    out->uv[0] = m.u0 + u * m.uScale;
    out->uv[1] = m.v0 + v * m.vScale;
    std::memcpy(out->colour, colour, sizeof out->colour);
}

// The part of a quad drawn, as fractions of its cell: a from the left (u0) to the right (u1),
// b from the bottom (v 0) to the top (v 1).
struct Span {
    float a0 = 0.0f;
    float a1 = 1.0f;
    float b0 = 0.0f;
    float b1 = 1.0f;
    bool empty = false;  // no texel of the cell shows at this level
};

// A texel of alpha t (0 to 255) under a record of alpha a moves a pixel by at most a * t
// steps; level k leaves out the texels of alpha up to kLevelAlpha[k].
constexpr int kLevels = 8;
constexpr int kLevelAlpha[kLevels] = {0, 1, 3, 7, 15, 31, 63, 127};
// Fragments whose alpha would move a pixel by less than half a step are not drawn.
constexpr float kFaintestAlpha = 0.5f / 255.0f;

struct CellSpans {
    int entry = -1;
    int x0 = 0;  // the cell's texel columns in the atlas, x0 to x1 - 1
    int x1 = 0;
    Span level[kLevels];
};

// The atlas's alpha, measured for one texture of one context.
struct AtlasAlpha {
    SDL_GLContext context = nullptr;
    GLint texture = 0;
    bool usable = false;
    std::vector<uint8_t> alpha;  // kParticleAtlasWidth x kParticleAtlasHeight, GL row order
    std::vector<CellSpans> cells;
    int lastCell = -1;
};
AtlasAlpha atlasAlpha;

void MeasureAtlas(GLint texture) {
    AtlasAlpha& m = atlasAlpha;
    m.context = SDL_GL_GetCurrentContext();
    m.texture = texture;
    m.cells.clear();
    m.lastCell = -1;
    m.usable = false;
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width != kParticleAtlasWidth || height != kParticleAtlasHeight) {
        return;  // not the atlas's layout: every record keeps its whole quad
    }
    m.alpha.assign(static_cast<size_t>(kParticleAtlasWidth) * kParticleAtlasHeight, 255);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, m.alpha.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    m.usable = glGetError() == GL_NO_ERROR;
}

float Clamp01(float x) {
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

CellSpans MeasureCell(int entry, int x0, int x1) {
    const ParticleAtlasEntry& e = kParticleAtlas[entry];
    const int r0 = kParticleAtlasHeight - (e.y + e.height);
    const int r1 = r0 + e.height;
    CellSpans c;
    c.entry = entry;
    c.x0 = x0;
    c.x1 = x1;
    for (int k = 0; k < kLevels; ++k) {
        int minX = x1;
        int maxX = x0 - 1;
        int minR = r1;
        int maxR = r0 - 1;
        for (int r = r0; r < r1; ++r) {
            const uint8_t* row = atlasAlpha.alpha.data() + static_cast<size_t>(r) * kParticleAtlasWidth;
            for (int x = x0; x < x1; ++x) {
                if (row[x] > kLevelAlpha[k]) {
                    minX = x < minX ? x : minX;
                    maxX = x > maxX ? x : maxX;
                    minR = r < minR ? r : minR;
                    maxR = r > maxR ? r : maxR;
                }
            }
        }
        Span& s = c.level[k];
        if (maxX < minX) {
            s.empty = true;
            continue;
        }
        // One texel more on every side: the linear filter reaches into it from the texels kept.
        const float w = static_cast<float>(x1 - x0);
        const float h = static_cast<float>(e.height);
        s.a0 = Clamp01(static_cast<float>(minX - 1 - x0) / w);
        s.a1 = Clamp01(static_cast<float>(maxX + 2 - x0) / w);
        s.b0 = Clamp01(static_cast<float>(minR - 1 - r0) / h);
        s.b1 = Clamp01(static_cast<float>(maxR + 2 - r0) / h);
    }
    return c;
}

// The span a record of the atlas entry draws at its alpha: its whole cell when the cell is not
// on whole texel columns or the atlas could not be read.
Span TrimmedSpan(const ParticleDraw& d, const ParticleAtlasEntry* e) {
    if (e == nullptr || !atlasAlpha.usable) {
        return Span();
    }
    const float left = d.u0 * static_cast<float>(e->width);
    const float right = d.u1 * static_cast<float>(e->width);
    const float x0f = std::nearbyint(left);
    const float x1f = std::nearbyint(right);
    if (!(x1f > x0f) || std::fabs(left - x0f) > 1e-3f || std::fabs(right - x1f) > 1e-3f ||
        x0f < 0.0f || x1f > static_cast<float>(e->width)) {
        return Span();
    }
    const int entry = static_cast<int>(e - kParticleAtlas);
    const int x0 = e->x + static_cast<int>(x0f);
    const int x1 = e->x + static_cast<int>(x1f);
    AtlasAlpha& m = atlasAlpha;
    int found = -1;
    if (m.lastCell >= 0 && m.cells[m.lastCell].entry == entry && m.cells[m.lastCell].x0 == x0 &&
        m.cells[m.lastCell].x1 == x1) {
        found = m.lastCell;
    } else {
        for (size_t i = 0; i < m.cells.size(); ++i) {
            if (m.cells[i].entry == entry && m.cells[i].x0 == x0 && m.cells[i].x1 == x1) {
                found = static_cast<int>(i);
                break;
            }
        }
        if (found < 0) {
            m.cells.push_back(MeasureCell(entry, x0, x1));
            found = static_cast<int>(m.cells.size()) - 1;
        }
        m.lastCell = found;
    }
    const float a = Clamp01(d.colour[3]);
    int k = 0;
    while (k + 1 < kLevels && a * static_cast<float>(kLevelAlpha[k + 1]) < 0.5f) {
        ++k;
    }
    return m.cells[found].level[k];
}

// Two triangles: (w/2, -h/2), (w/2, h/2), (-w/2, h/2), then (-w/2, h/2), (-w/2, -h/2),
// (w/2, -h/2), in the quad's own rolled axes, cut to the span.
void EmitQuad(const ParticleDraw& d, const FacingAxes& axes, const CellMap& m, const Span& span,
              ParticleVertex* out) {
    const float roll = d.rotation * kDegToRad;
    const float c = Cos(roll);
    const float s = Sin(roll);
    const Vec3 x = {c * axes.right.x + s * axes.up.x, c * axes.right.y + s * axes.up.y,
                    c * axes.right.z + s * axes.up.z};
    const Vec3 y = {c * axes.up.x - s * axes.right.x, c * axes.up.y - s * axes.right.y,
                    c * axes.up.z - s * axes.right.z};
    const float left = d.width * (span.a0 - 0.5f);
    const float right = d.width * (span.a1 - 0.5f);
    const float bottom = d.height * (span.b0 - 0.5f);
    const float top = d.height * (span.b1 - 0.5f);
    const float du = d.u1 - d.u0;
    const float uLeft = d.u0 + du * span.a0;
    const float uRight = d.u0 + du * span.a1;
    const Vec3 rightBottom = Corner(d.position, x, y, right, bottom);
    const Vec3 rightTop = Corner(d.position, x, y, right, top);
    const Vec3 leftTop = Corner(d.position, x, y, left, top);
    const Vec3 leftBottom = Corner(d.position, x, y, left, bottom);
    Put(out + 0, rightBottom, uRight, span.b0, m, d.colour);
    Put(out + 1, rightTop, uRight, span.b1, m, d.colour);
    Put(out + 2, leftTop, uLeft, span.b1, m, d.colour);
    Put(out + 3, leftTop, uLeft, span.b1, m, d.colour);
    Put(out + 4, leftBottom, uLeft, span.b0, m, d.colour);
    Put(out + 5, rightBottom, uRight, span.b0, m, d.colour);
}

bool SameTexture(const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// The texture a record is drawn with: the atlas for the game's pictures while the atlas is
// loaded, else the picture named.
const char* DrawnTexture(const ParticleAtlasEntry* e, const char* texture, CellMap* m) {
    if (e == nullptr) {
        *m = CellMap();
        return texture;
    }
    *m = AtlasCell(*e);
    return kParticleAtlasTexture;
}

// The atlas entry of a record's picture; the last name looked up is remembered for the pass
// (a pool's records share a few names, and the names do not change while it is drawn).
struct EntryMemo {
    const char* texture = nullptr;
    const ParticleAtlasEntry* entry = nullptr;
};

const ParticleAtlasEntry* EntryOf(const char* texture, bool atlas, EntryMemo* memo) {
    if (!atlas) {
        return nullptr;
    }
    if (memo->texture == nullptr || texture != memo->texture) {
        memo->texture = texture;
        memo->entry = FindParticleAtlasEntry(texture);
    }
    return memo->entry;
}

// Binds the atlas; true when it is there. Its alpha is read back the first time this texture
// of this context is bound here.
bool AtlasLoaded() {
    textureCache.Bind(kParticleAtlasTexture);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (bound != 0 && (atlasAlpha.texture != bound ||
                       atlasAlpha.context != SDL_GL_GetCurrentContext())) {
        MeasureAtlas(bound);
    }
    return bound != 0;
}

void DrawRun(const char* texture, int first, int count) {
    if (count == 0) {
        return;
    }
    textureCache.Bind(texture);
    glDrawArrays(GL_TRIANGLES, first, count);
}

}  // namespace

const ParticleAtlasEntry* FindParticleAtlasEntry(const char* texture) {
    if (texture == nullptr) {
        return nullptr;
    }
    for (const ParticleAtlasEntry& e : kParticleAtlas) {
        if (strcasecmp(e.texture, texture) == 0) {
            return &e;
        }
    }
    return nullptr;
}

void DrawParticlePass(const ParticleDraw* draws, int count) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    GLboolean alphaTest = GL_FALSE;
    GLint alphaFunc = GL_ALWAYS;
    GLfloat alphaRef = 0.0f;
    glGetBooleanv(GL_ALPHA_TEST, &alphaTest);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, kFaintestAlpha);
    const FacingAxes axes = AxesFacing(viewState.yaw, viewState.pitch);
    const bool atlas = count > 0 && AtlasLoaded();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(ParticleVertex), vertices[0].position);
    glTexCoordPointer(2, GL_FLOAT, sizeof(ParticleVertex), vertices[0].uv);
    glColorPointer(4, GL_FLOAT, sizeof(ParticleVertex), vertices[0].colour);
    // A run of quads on one texture is drawn as soon as a record needs another texture.
    const char* runTexture = nullptr;
    int runStart = 0;
    int used = 0;
    EntryMemo memo;
    const int first = count < kMaxQuads ? count - 1 : kMaxQuads - 1;
    for (int i = first; i >= 0; --i) {
        const ParticleDraw& d = draws[i];
        if (!(d.colour[3] > kFaintestAlpha)) {
            continue;
        }
        const float reach = (d.width > d.height ? d.width : d.height) * 0.71f;
        if (!SphereInFrustum(d.position.x, d.position.y, d.position.z, reach)) {
            continue;
        }
        const ParticleAtlasEntry* entry = EntryOf(d.texture, atlas, &memo);
        const Span span = particleQuadTrim ? TrimmedSpan(d, entry) : Span();
        if (span.empty) {
            continue;
        }
        CellMap cell;
        const char* texture = DrawnTexture(entry, d.texture, &cell);
        if (used > runStart && !SameTexture(texture, runTexture)) {
            DrawRun(runTexture, runStart, used - runStart);
            runStart = used;
        }
        runTexture = texture;
        EmitQuad(d, axes, cell, span, vertices + used);
        used += kQuadVertices;
    }
    DrawRun(runTexture, runStart, used - runStart);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glAlphaFunc(static_cast<GLenum>(alphaFunc), alphaRef);
    if (alphaTest == GL_FALSE) {
        glDisable(GL_ALPHA_TEST);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}
