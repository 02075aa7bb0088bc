// SPDX-License-Identifier: GPL-3.0-or-later
// The particle pass from client arrays. Each quad is turned on the CPU by the same rotations
// the view undoes (yaw - 180 about y, pitch about -x, then the particle's roll about z) into
// one vertex array, and consecutive quads on the same texture are drawn by one call. The
// game's particle pictures all lie in one atlas texture (render/ParticleAtlas.h), so a pool of
// mixed effects is one bind and one call, still drawn in the pool's own order. Quads the
// frustum rejects are left out.
#include "render/ParticleDraw.h"

#include "platform/Renderer.h"
#include "render/ParticleAtlas.h"
#include "render/TextureCache.h"
#include "render/View.h"

#include <GL/gl.h>

#include <cstring>
#include <strings.h>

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

// Two triangles: (w/2, -h/2), (w/2, h/2), (-w/2, h/2), then (-w/2, h/2), (-w/2, -h/2),
// (w/2, -h/2), in the quad's own rolled axes.
void EmitQuad(const ParticleDraw& d, const FacingAxes& axes, const CellMap& m,
              ParticleVertex* out) {
    const float roll = d.rotation * kDegToRad;
    const float c = Cos(roll);
    const float s = Sin(roll);
    const Vec3 x = {c * axes.right.x + s * axes.up.x, c * axes.right.y + s * axes.up.y,
                    c * axes.right.z + s * axes.up.z};
    const Vec3 y = {c * axes.up.x - s * axes.right.x, c * axes.up.y - s * axes.right.y,
                    c * axes.up.z - s * axes.right.z};
    const float w = d.width * 0.5f;
    const float h = d.height * 0.5f;
    const Vec3 rightBottom = Corner(d.position, x, y, w, -h);
    const Vec3 rightTop = Corner(d.position, x, y, w, h);
    const Vec3 leftTop = Corner(d.position, x, y, -w, h);
    const Vec3 leftBottom = Corner(d.position, x, y, -w, -h);
    Put(out + 0, rightBottom, d.u1, 0.0f, m, d.colour);
    Put(out + 1, rightTop, d.u1, 1.0f, m, d.colour);
    Put(out + 2, leftTop, d.u0, 1.0f, m, d.colour);
    Put(out + 3, leftTop, d.u0, 1.0f, m, d.colour);
    Put(out + 4, leftBottom, d.u0, 0.0f, m, d.colour);
    Put(out + 5, rightBottom, d.u1, 0.0f, m, d.colour);
}

bool SameTexture(const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// The texture a record is drawn with: the atlas for the game's pictures while the atlas is
// loaded, else the picture named.
const char* DrawnTexture(const char* texture, bool atlas, CellMap* m) {
    const ParticleAtlasEntry* e = atlas ? FindParticleAtlasEntry(texture) : nullptr;
    if (e == nullptr) {
        *m = CellMap();
        return texture;
    }
    *m = AtlasCell(*e);
    return kParticleAtlasTexture;
}

bool AtlasLoaded() {
    textureCache.Bind(kParticleAtlasTexture);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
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
    const int first = count < kMaxQuads ? count - 1 : kMaxQuads - 1;
    for (int i = first; i >= 0; --i) {
        const ParticleDraw& d = draws[i];
        const float reach = (d.width > d.height ? d.width : d.height) * 0.71f;
        if (!SphereInFrustum(d.position.x, d.position.y, d.position.z, reach)) {
            continue;
        }
        CellMap cell;
        const char* texture = DrawnTexture(d.texture, atlas, &cell);
        if (used > runStart && !SameTexture(texture, runTexture)) {
            DrawRun(runTexture, runStart, used - runStart);
            runStart = used;
        }
        runTexture = texture;
        EmitQuad(d, axes, cell, vertices + used);
        used += kQuadVertices;
    }
    DrawRun(runTexture, runStart, used - runStart);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}
