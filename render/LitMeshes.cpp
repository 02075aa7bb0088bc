// SPDX-License-Identifier: GPL-3.0-or-later
// Lightmapped meshes: the sheet groups, their draws on both paths, and the location pass's
// cache of them with its buffer objects.
//
// Sections: sheet groups; binding sheets within a location pass; drawing the groups; buffer
// objects (found per GL context); the cache.
#include "render/LitMeshes.h"

#include "platform/Renderer.h"
#include "render/Passes.h"
#include "render/View.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

// ---- Sheet groups --------------------------------------------------------------------------

void SheetGroups::Build(const ModelVertex* vertices, const LightmapCorner* records,
                        uint32_t triangleCount) {
    uint32_t count[kMaxSheets] = {};
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const uint32_t sheet = records[3 * t].sheet;
        if (sheet < kMaxSheets) {
            count[sheet] += 3;
        }
    }
    uint32_t next[kMaxSheets];
    start[0] = 0;
    for (int s = 0; s < kMaxSheets; ++s) {
        next[s] = start[s];
        start[s + 1] = start[s] + count[s];
    }
    corners.resize(start[kMaxSheets]);
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const uint32_t sheet = records[3 * t].sheet;
        if (sheet >= kMaxSheets) {
            continue;
        }
        for (uint32_t k = 3 * t; k < 3 * t + 3; ++k) {
            LitCorner& c = corners[next[sheet]++];
            c.position[0] = vertices[k].position.x;
            c.position[1] = vertices[k].position.y;
            c.position[2] = vertices[k].position.z;
            c.base[0] = vertices[k].u;
            c.base[1] = vertices[k].v;
            c.light[0] = records[k].u;
            c.light[1] = records[k].v;
        }
    }
    BuildRuns();
}

void SheetGroups::BuildRuns() {
    runs.clear();
    const uint32_t perRun = 3 * kRunTriangles;
    for (int s = 0; s < kMaxSheets; ++s) {
        runStart[s] = static_cast<uint32_t>(runs.size());
        for (uint32_t first = start[s]; first < start[s + 1]; first += perRun) {
            CornerRun run;
            run.first = first;
            run.count = std::min(perRun, start[s + 1] - first);
            const LitCorner* c = corners.data() + first;
            float lo[3] = {c[0].position[0], c[0].position[1], c[0].position[2]};
            float hi[3] = {lo[0], lo[1], lo[2]};
            for (uint32_t i = 1; i < run.count; ++i) {
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], c[i].position[a]);
                    hi[a] = std::max(hi[a], c[i].position[a]);
                }
            }
            for (int a = 0; a < 3; ++a) {
                run.centre[a] = 0.5f * (lo[a] + hi[a]);
            }
            float reach = 0.0f;
            for (uint32_t i = 0; i < run.count; ++i) {
                const float dx = c[i].position[0] - run.centre[0];
                const float dy = c[i].position[1] - run.centre[1];
                const float dz = c[i].position[2] - run.centre[2];
                reach = std::max(reach, dx * dx + dy * dy + dz * dz);
            }
            // A little more than the farthest corner, so rounding never leaves a corner out.
            run.radius = std::sqrt(reach) * 1.001f + 0.01f;
            runs.push_back(run);
        }
    }
    runStart[kMaxSheets] = static_cast<uint32_t>(runs.size());
}

// ---- Binding sheets within a location pass -------------------------------------------------

namespace {

// Inside one location pass nothing but the lightmapped meshes binds the second texture unit,
// so a sheet that is bound already is not bound again for the next object.
struct SheetBinding {
    bool batching = false;
    GLuint bound = 0;
};
SheetBinding sheetBinding;

void BindSheet(GLuint texture) {
    if (sheetBinding.batching && texture == sheetBinding.bound) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    sheetBinding.bound = texture;
}

}  // namespace

void BeginLightmapBatch() {
    sheetBinding.batching = true;
    sheetBinding.bound = 0;
}

void EndLightmapBatch() {
    sheetBinding.batching = false;
    sheetBinding.bound = 0;
}

// ---- Drawing the groups --------------------------------------------------------------------

namespace {

constexpr int kLitStride = sizeof(LitCorner);

// The address GL takes for one field of the corner arrays: in memory, or an offset into the
// bound buffer object (arrays at 0).
const void* Field(uintptr_t arrays, size_t offset) {
    return reinterpret_cast<const void*>(arrays + offset);
}

uint32_t trianglesSent = 0;

// The group's runs in order, those outside the view left out (when `cull`: the corners are
// in world coordinates, as the frustum's planes are) and neighbours that are both
// drawn sent as one range: the triangles that are drawn keep their order, so the picture is
// the whole group's.
void DrawGroup(const SheetGroups& g, int sheet, bool cull) {
    if (!cull) {
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(g.start[sheet]), static_cast<GLsizei>(g.Count(sheet)));
        trianglesSent += g.Count(sheet) / 3;
        return;
    }
    uint32_t first = 0;
    uint32_t count = 0;
    for (uint32_t k = g.runStart[sheet]; k < g.runStart[sheet + 1]; ++k) {
        const CornerRun& run = g.runs[k];
        if (!SphereInFrustum(run.centre[0], run.centre[1], run.centre[2], run.radius)) {
            continue;
        }
        if (count != 0 && first + count == run.first) {
            count += run.count;
            continue;
        }
        if (count != 0) {
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
            trianglesSent += count / 3;
        }
        first = run.first;
        count = run.count;
    }
    if (count != 0) {
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
        trianglesSent += count / 3;
    }
}

// Without glClientActiveTextureARB the second unit's coordinates cannot come from an array:
// one sheet's triangles are sent corner by corner instead (always from the groups' memory).
void DrawGroupImmediate(MultiTexCoord2fProc multiTexCoord2f, const SheetGroups& g, int sheet) {
    const LitCorner* c = g.corners.data() + g.start[sheet];
    const uint32_t n = g.Count(sheet);
    glBegin(GL_TRIANGLES);
    for (uint32_t i = 0; i < n; ++i) {
        multiTexCoord2f(GL_TEXTURE0, c[i].base[0], c[i].base[1]);
        multiTexCoord2f(GL_TEXTURE1, c[i].light[0], c[i].light[1]);
        glVertex3fv(c[i].position);
    }
    glEnd();
}

// Unit 1 modulates (the GL default), so the result is base times lightmap in one pass.
void DrawSheetsMultitexture(const SheetGroups& g, uintptr_t lit,
                            const uint32_t* lightmapTextures, MultiTexCoord2fProc multiTexCoord2f,
                            ActiveTextureProc clientActiveTexture, bool cull) {
    const bool arrays = clientActiveTexture != nullptr;
    if (arrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, kLitStride, Field(lit, offsetof(LitCorner, position)));
        clientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, kLitStride, Field(lit, offsetof(LitCorner, base)));
        clientActiveTexture(GL_TEXTURE1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, kLitStride, Field(lit, offsetof(LitCorner, light)));
    }
    for (int s = 0; s < kMaxSheets; ++s) {
        if (g.Count(s) == 0) {
            continue;
        }
        BindSheet(lightmapTextures[s]);
        if (arrays) {
            DrawGroup(g, s, cull);
        } else {
            DrawGroupImmediate(multiTexCoord2f, g, s);
        }
    }
    if (arrays) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        clientActiveTexture(GL_TEXTURE0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
}

// Two passes per sheet: the lightmap, then the base texture (the one the caller bound)
// multiplied onto it.
void DrawSheetsBlended(const SheetGroups& g, uintptr_t lit, const uint32_t* lightmapTextures, bool cull) {
    GLint baseTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &baseTexture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, kLitStride, Field(lit, offsetof(LitCorner, position)));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (int s = 0; s < kMaxSheets; ++s) {
        if (g.Count(s) == 0) {
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, lightmapTextures[s]);
        glTexCoordPointer(2, GL_FLOAT, kLitStride, Field(lit, offsetof(LitCorner, light)));
        DrawGroup(g, s, cull);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(baseTexture));
        glTexCoordPointer(2, GL_FLOAT, kLitStride, Field(lit, offsetof(LitCorner, base)));
        DrawGroup(g, s, cull);
        glDisable(GL_BLEND);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Whether the groups are sent as arrays (which a buffer object can hold) on this GL.
bool SentAsArrays(const Renderer& r) {
    return !(r.activeTexture != nullptr && r.multiTexCoord2f != nullptr) ||
           r.clientActiveTexture != nullptr;
}

}  // namespace

void DrawSheetGroups(Renderer& r, const SheetGroups& groups, uintptr_t corners,
                     const uint32_t* lightmapTextures, bool cullOutsideView) {
    if (r.activeTexture != nullptr && r.multiTexCoord2f != nullptr) {
        DrawSheetsMultitexture(groups, corners, lightmapTextures, r.multiTexCoord2f,
                               r.clientActiveTexture, cullOutsideView);
    } else {
        DrawSheetsBlended(groups, corners, lightmapTextures, cullOutsideView);
    }
}

// ---- Buffer objects ------------------------------------------------------------------------

namespace {

constexpr GLenum kArrayBuffer = 0x8892;  // GL_ARRAY_BUFFER
constexpr GLenum kStaticDraw = 0x88E4;   // GL_STATIC_DRAW

typedef void (*GenBuffersProc)(GLsizei n, GLuint* buffers);
typedef void (*BindBufferProc)(GLenum target, GLuint buffer);
typedef void (*BufferDataProc)(GLenum target, ptrdiff_t size, const void* data, GLenum usage);
typedef void (*DeleteBuffersProc)(GLsizei n, const GLuint* buffers);
typedef GLboolean (*IsBufferProc)(GLuint buffer);

// The buffer-object entry points of one GL context, and a buffer of its own that tells
// whether that context is still the current one: a new context (after a video restart, or in
// the next window of a test) knows no such buffer, and the old names are then forgotten.
struct BufferApi {
    GenBuffersProc gen = nullptr;
    BindBufferProc bind = nullptr;
    BufferDataProc data = nullptr;
    DeleteBuffersProc remove = nullptr;
    IsBufferProc isBuffer = nullptr;
    SDL_GLContext context = nullptr;
    GLuint sentinel = 0;

    bool Usable() const { return gen != nullptr && sentinel != 0; }
};
BufferApi buffers;

bool VersionAtLeast15() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
        return false;
    }
    return major > 1 || (major == 1 && minor >= 5);
}

template <typename Proc>
Proc Load(const char* core, const char* arb, bool useCore) {
    return reinterpret_cast<Proc>(SDL_GL_GetProcAddress(useCore ? core : arb));
}

void FindBuffers() {
    buffers = BufferApi();
    buffers.context = SDL_GL_GetCurrentContext();
    if (buffers.context == nullptr) {
        return;
    }
    const bool core = VersionAtLeast15();
    if (!core && !SDL_GL_ExtensionSupported("GL_ARB_vertex_buffer_object")) {
        return;  // a GL 1.1 to 1.4 without the extension: client arrays only
    }
    BufferApi found;
    found.context = buffers.context;
    found.gen = Load<GenBuffersProc>("glGenBuffers", "glGenBuffersARB", core);
    found.bind = Load<BindBufferProc>("glBindBuffer", "glBindBufferARB", core);
    found.data = Load<BufferDataProc>("glBufferData", "glBufferDataARB", core);
    found.remove = Load<DeleteBuffersProc>("glDeleteBuffers", "glDeleteBuffersARB", core);
    found.isBuffer = Load<IsBufferProc>("glIsBuffer", "glIsBufferARB", core);
    if (found.gen == nullptr || found.bind == nullptr || found.data == nullptr ||
        found.remove == nullptr || found.isBuffer == nullptr) {
        return;
    }
    found.gen(1, &found.sentinel);
    found.bind(kArrayBuffer, found.sentinel);
    found.bind(kArrayBuffer, 0);
    buffers = found;
}

// Whether the buffers the cache holds belong to the current context.
bool SameContext() {
    return buffers.context != nullptr && buffers.context == SDL_GL_GetCurrentContext() &&
           (buffers.sentinel == 0 || buffers.isBuffer(buffers.sentinel) == GL_TRUE);
}

// ---- The cache -----------------------------------------------------------------------------

constexpr uint32_t kUnchangedBeforeUpload = 2;  // draws a mesh stays the same before its upload
constexpr uint32_t kPassesKept = 500;            // location passes an unused mesh is kept

// A fingerprint of an array's bytes. Any single changed word changes it (each step is a
// bijection of the running value), so a mesh is rebuilt whenever it moves.
uint64_t Fingerprint(const void* data, size_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint64_t h = 0x9e3779b97f4a7c15ull ^ bytes;
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
    }
    for (; i < bytes; ++i) {
        h = (h ^ p[i]) * 0x100000001b3ull;
    }
    return h;
}

struct CachedMesh {
    const ModelVertex* vertices = nullptr;  // the key: the object's vertex array
    const LightmapCorner* records = nullptr;
    uint32_t triangleCount = 0;
    uint64_t vertexPrint = 0;
    uint64_t recordPrint = 0;
    bool built = false;
    SheetGroups groups;          // corners emptied once they are in the buffer
    GLuint buffer = 0;
    uint32_t unchangedDraws = 0;
    uint32_t lastPass = 0;
};

struct LitMeshCache {
    std::vector<std::unique_ptr<CachedMesh>> meshes;
    uint32_t pass = 0;
};
LitMeshCache cache;

void ReleaseBuffer(CachedMesh* m) {
    if (m->buffer != 0 && SameContext()) {
        buffers.remove(1, &m->buffer);
    }
    m->buffer = 0;
}

CachedMesh* Find(const ModelVertex* vertices) {
    for (const std::unique_ptr<CachedMesh>& m : cache.meshes) {
        if (m->vertices == vertices) {
            return m.get();
        }
    }
    cache.meshes.push_back(std::make_unique<CachedMesh>());
    cache.meshes.back()->vertices = vertices;
    return cache.meshes.back().get();
}

// Brings the entry up to date with the arrays it stands for.
void Refresh(CachedMesh* m, const ModelVertex* vertices, uint32_t triangleCount,
             const LightmapCorner* records) {
    const size_t corners = static_cast<size_t>(triangleCount) * 3;
    const uint64_t vertexPrint = Fingerprint(vertices, corners * sizeof(ModelVertex));
    const uint64_t recordPrint = Fingerprint(records, corners * sizeof(LightmapCorner));
    if (m->built && m->triangleCount == triangleCount && m->records == records &&
        m->vertexPrint == vertexPrint && m->recordPrint == recordPrint) {
        ++m->unchangedDraws;
        return;
    }
    ReleaseBuffer(m);
    m->groups.Build(vertices, records, triangleCount);
    m->triangleCount = triangleCount;
    m->records = records;
    m->vertexPrint = vertexPrint;
    m->recordPrint = recordPrint;
    m->built = true;
    m->unchangedDraws = 0;
}

// A mesh that stayed the same goes into a buffer object, and its memory copy is let go.
void Upload(Renderer& r, CachedMesh* m) {
    if (m->buffer != 0 || m->unchangedDraws < kUnchangedBeforeUpload || !buffers.Usable() ||
        !SentAsArrays(r) || m->groups.corners.empty()) {
        return;
    }
    buffers.gen(1, &m->buffer);
    buffers.bind(kArrayBuffer, m->buffer);
    buffers.data(kArrayBuffer,
                 static_cast<ptrdiff_t>(m->groups.corners.size() * sizeof(LitCorner)),
                 m->groups.corners.data(), kStaticDraw);
    buffers.bind(kArrayBuffer, 0);
    m->groups.corners.clear();
    m->groups.corners.shrink_to_fit();
}

}  // namespace

void DrawCachedLightmappedMesh(Renderer& r, const ModelVertex* vertices, uint32_t triangleCount,
                               const LightmapCorner* records, const uint32_t* lightmapTextures) {
    if (vertices == nullptr || records == nullptr) {
        return;
    }
    CachedMesh* m = Find(vertices);
    m->lastPass = cache.pass;
    Refresh(m, vertices, triangleCount, records);
    Upload(r, m);
    if (r.activeTexture != nullptr) {
        r.activeTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
    }
    if (m->buffer != 0) {
        buffers.bind(kArrayBuffer, m->buffer);
        DrawSheetGroups(r, m->groups, 0, lightmapTextures, true);
        buffers.bind(kArrayBuffer, 0);
    } else if (!m->groups.corners.empty()) {
        DrawSheetGroups(r, m->groups, reinterpret_cast<uintptr_t>(m->groups.corners.data()),
                        lightmapTextures, true);
    }
    if (r.activeTexture != nullptr) {
        glDisable(GL_TEXTURE_2D);
        r.activeTexture(GL_TEXTURE0);
    }
    r.polygonCount += triangleCount;
}

uint32_t LitTrianglesSent() { return trianglesSent; }

void AgeLitMeshCache() {
    ++cache.pass;
    trianglesSent = 0;
    if (!SameContext()) {
        // Another context: the old buffer names mean nothing here; the meshes are built again.
        for (const std::unique_ptr<CachedMesh>& m : cache.meshes) {
            m->buffer = 0;
            m->built = false;
        }
        FindBuffers();
    }
    for (size_t i = 0; i < cache.meshes.size();) {
        if (cache.pass - cache.meshes[i]->lastPass > kPassesKept) {
            ReleaseBuffer(cache.meshes[i].get());
            cache.meshes[i] = std::move(cache.meshes.back());
            cache.meshes.pop_back();
        } else {
            ++i;
        }
    }
}

void ClearLitMeshCache() {
    for (const std::unique_ptr<CachedMesh>& m : cache.meshes) {
        ReleaseBuffer(m.get());
    }
    cache.meshes.clear();
}

int LitMeshCacheSize() { return static_cast<int>(cache.meshes.size()); }

int LitMeshBufferCount() {
    int n = 0;
    for (const std::unique_ptr<CachedMesh>& m : cache.meshes) {
        n += m->buffer != 0 ? 1 : 0;
    }
    return n;
}
