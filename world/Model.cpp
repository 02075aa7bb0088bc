// SPDX-License-Identifier: GPL-3.0-or-later
// Model and Mesh: parsing of "HMDL"/"HMSH" blocks within their declared sizes, with every
// count and index checked against the bytes and arrays given, and the keyframe blend into the
// flat corner array.
#include "world/Model.h"

#include "base/ByteReader.h"
#include "resources/PackageSystem.h"

#include <cmath>
#include <cstring>

// The mapping is a pure rotation, so triangle winding survives it: stored (1, 2, 3) becomes (1, 3,
// -2). The three reads go unchecked because the reader's failed flag is tested once at the end.
// The output is written even on failure, so callers must discard it.
bool ReadStoredPoint(ByteReader* r, Vec3* out) {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    r->F32(&x);
    r->F32(&y);
    r->F32(&z);
    out->x = x;
    out->y = z;
    out->z = -y;
    return !r->failed;
}

uint32_t DeclaredBlockSize(const uint8_t* bytes, uint32_t size, const char magic[4]) {
    if (bytes == nullptr || size < kBlockHeaderBytes || std::memcmp(bytes, magic, 4) != 0) {
        // The length test has to come before memcmp, which reads four bytes.
        return 0;
    }
    ByteReader r(bytes, size);
    uint32_t declared = 0;
    r.Skip(4);
    r.U32(&declared);
    // With 100 bytes available, a declared 40 returns 40, while 120 or 7 returns 0. Exactly 8
    // passes as a block with no content.
    return !r.failed && declared >= kBlockHeaderBytes && declared <= size ? declared : 0;
}

namespace {

// The limit is exclusive, so a limit of 0 rejects the first index, while a count of 0 succeeds
// without reading. On failure the array is left partly filled and the caller clears it.
bool ReadIndices(ByteReader* r, uint16_t count, uint16_t limit, std::vector<uint16_t>* out) {
    out->resize(static_cast<size_t>(count) * 3);
    for (uint16_t& index : *out) {
        if (!r->U16(&index) || index >= limit) {
            return false;
        }
    }
    return true;
}

// Corner normals are scaled so that |x| + |y| + |z| = 1; a zero normal stays zero.
void ScaleCornerNormal(Vec3* n) {
    // This is a sum of magnitudes, not a Euclidean length: (0, 3, 4) becomes (0, 3/7, 4/7).
    const float sum = std::fabs(n->x) + std::fabs(n->y) + std::fabs(n->z);
    if (sum == 0.0f) {
        return;
    }
    n->x /= sum;
    n->y /= sum;
    n->z /= sum;
}

}  // namespace

void Mesh::Clear() {
    vertexCount = 0;
    triangleCount = 0;
    texCoordCount = 0;
    texTriangleCount = 0;
    positions.clear();
    triangles.clear();
    normals.clear();
    texCoords.clear();
    texTriangles.clear();
    // Without this reset a reused mesh would go on answering Triangles() and the other accessors
    // from the old frame 0.
    topology = nullptr;
    boundsMin = Vec3{};
    boundsMax = Vec3{};
    centre = Vec3{};
    radius = 0.0f;
}

uint32_t Mesh::Parse(const uint8_t* bytes, uint32_t size, const Mesh* frame0) {
    const uint32_t declared = DeclaredBlockSize(bytes, size, kMeshMagic);
    if (declared == 0) {
        return 0;
    }
    // Clearing waits until the header is accepted: a rejected header leaves the earlier contents
    // in place, while any later failure leaves the mesh empty.
    Clear();
    // The reader ends at the declared size, so an oversized count fails instead of running into
    // the next block.
    ByteReader r(bytes, declared);
    uint16_t nameLength = 0;
    r.Skip(kBlockHeaderBytes);
    r.U16(&nameLength);
    r.Skip(nameLength);
    r.U16(&vertexCount);
    // The bounds below start from positions[0], so at least one vertex is required.
    if (r.failed || vertexCount == 0) {
        Clear();
        return 0;
    }
    positions.resize(vertexCount);
    for (Vec3& p : positions) {
        if (!ReadStoredPoint(&r, &p)) {
            Clear();
            return 0;
        }
    }

    if (frame0 != nullptr) {
        // Frame 0's indices were checked against its own vertex count, so equal counts keep them
        // in range here. With a different count, the triangle count stays 0 and the frame draws
        // nothing.
        if (frame0->vertexCount == vertexCount) {
            triangleCount = frame0->triangleCount;
            texCoordCount = frame0->texCoordCount;
            texTriangleCount = frame0->texTriangleCount;
            topology = frame0;
        }
    } else {
        // The && chain follows the file order, and each count must be read before the array it
        // sizes.
        const bool ok = r.U16(&triangleCount) &&
                        ReadIndices(&r, triangleCount, vertexCount, &triangles) &&
                        r.U16(&texCoordCount);
        if (ok) {
            texCoords.resize(static_cast<size_t>(texCoordCount) * 3);
            for (float& c : texCoords) {
                r.F32(&c);
            }
            r.U16(&texTriangleCount);
        }
        // With texture coordinates, every triangle has its texture triangle; without them
        // there is nothing a texture triangle could index.
        const uint16_t wantTexTriangles = texCoordCount > 0 ? triangleCount : 0;
        // Equal counts let Interpolate use one corner index for both triangle arrays. With 12
        // triangles, 8 coordinates require 12 texture triangles and 0 coordinates require none.
        if (!ok || r.failed || texTriangleCount != wantTexTriangles ||
            !ReadIndices(&r, texTriangleCount, texCoordCount, &texTriangles)) {
            Clear();
            return 0;
        }
        normals.resize(static_cast<size_t>(triangleCount) * 4);
        for (size_t i = 0; i < normals.size(); ++i) {
            if (!ReadStoredPoint(&r, &normals[i])) {
                Clear();
                return 0;
            }
            // Every fourth entry is a face normal and stays as stored. For triangle 2 that is
            // entry 8, while corners 9 to 11 are scaled.
            if (i % 4 != 0) {
                ScaleCornerNormal(&normals[i]);
            }
        }
    }

    // Starting from a real vertex, not from zero, keeps the origin out of the box when the mesh
    // lies away from it.
    boundsMin = positions[0];
    boundsMax = positions[0];
    for (const Vec3& p : positions) {
        boundsMin.x = p.x < boundsMin.x ? p.x : boundsMin.x;
        boundsMin.y = p.y < boundsMin.y ? p.y : boundsMin.y;
        boundsMin.z = p.z < boundsMin.z ? p.z : boundsMin.z;
        boundsMax.x = p.x > boundsMax.x ? p.x : boundsMax.x;
        boundsMax.y = p.y > boundsMax.y ? p.y : boundsMax.y;
        boundsMax.z = p.z > boundsMax.z ? p.z : boundsMax.z;
    }
    centre.x = (boundsMax.x - boundsMin.x) * 0.5f + boundsMin.x;
    centre.y = (boundsMax.y - boundsMin.y) * 0.5f + boundsMin.y;
    centre.z = (boundsMax.z - boundsMin.z) * 0.5f + boundsMin.z;
    // A 4 x 2 x 6 box gives 3, although its corners lie about 3.74 from the centre, so this is not
    // the radius of an enclosing sphere.
    radius = boundsMax.x - centre.x;
    radius = boundsMax.y - centre.y > radius ? boundsMax.y - centre.y : radius;
    radius = boundsMax.z - centre.z > radius ? boundsMax.z - centre.z : radius;
    return declared;
}

void Model::Clear() {
    // Frame 0 goes first while later frames still point at it, which works because destroying a
    // Mesh does not follow its topology pointer.
    for (std::unique_ptr<Mesh>& frame : frames) {
        frame.reset();
    }
    vertices.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    vertices.shrink_to_fit();
    frameCount = 0;
    triangleCount = 0;
    flags = 0;
}

const Mesh* Model::Frame(uint32_t i) const {
    return i < static_cast<uint32_t>(kMaxFrames) ? frames[i].get() : nullptr;
}

bool Model::Load(PackageSystem* packages, const char* name) {
    if (packages == nullptr) {
        return false;
    }
    const uint8_t* bytes = packages->ReadFile(name, kMaxModelFileBytes);
    if (bytes == nullptr) {
        // Only a missing file is reported here; other read failures return false without a message
        // from this method.
        if (packages->lastRead.status == FILE_READ_MISSING) {
            packages->ReportUnusable(name, "is missing");
        }
        packages->Release();
        return false;
    }
    if (Parse(bytes, packages->size) == 0) {
        packages->ReportUnusable(name, "is not a model the game can read");
        return false;
    }
    return true;
}

uint32_t Model::Parse(const uint8_t* bytes, uint32_t size) {
    const uint32_t declared = DeclaredBlockSize(bytes, size, kModelMagic);
    if (declared == 0) {
        return 0;
    }
    Clear();
    ByteReader r(bytes, declared);
    r.Skip(kBlockHeaderBytes);
    r.U16(&frameCount);
    r.U8(&flags);
    // The count must be checked before it indexes the fixed frames array. Zero is accepted and
    // gives a model without frames.
    if (r.failed || frameCount > kMaxFrames) {
        Clear();
        return 0;
    }
    for (uint16_t i = 0; i < frameCount; ++i) {
        frames[i] = std::make_unique<Mesh>();
        // Frame 0 is parsed first because later frames borrow from it. Each mesh may use only what
        // remains of the model's block.
        const uint32_t used = frames[i]->Parse(bytes + r.pos, static_cast<uint32_t>(r.Remaining()),
                                               i == 0 ? nullptr : frames[0].get());
        if (used == 0) {
            Clear();  // no frame count that promises frames which were never read
            return 0;
        }
        // Advancing by the mesh's declared size also passes over any bytes its parser left unread.
        r.Skip(used);
    }
    return declared;
}

void Model::Interpolate(uint32_t a, uint32_t b, float t) {
    const Mesh* fa = Frame(a);
    // At t = 0 frame b is not looked up, so it may be absent. t is not clamped, and values outside
    // 0 to 1 extrapolate.
    const Mesh* fb = t != 0.0f ? Frame(b) : fa;
    const Mesh* f0 = Frame(0);
    if (fa == nullptr || fb == nullptr || f0 == nullptr) {
        return;
    }
    // Frame a's vertex indices and normals serve both frames, so b must match its layout.
    if (fb->vertexCount != fa->vertexCount || fb->triangleCount != fa->triangleCount) {
        fb = fa;
    }
    triangleCount = fa->triangleCount;
    // A parsed frame has either frame 0's triangle count or none, so this size fits them all. The
    // array never shrinks here, so readers must stop at triangleCount * 3.
    const size_t needed = static_cast<size_t>(f0->triangleCount) * 3;
    if (vertices.size() < needed) {
        vertices.resize(needed);
    }
    const bool blend = t != 0.0f && fb != fa;
    const bool textured = fa->texCoordCount > 0;
    const std::vector<uint16_t>& triangles = fa->Triangles();
    const std::vector<Vec3>& normalsA = fa->Normals();
    // Parsed frames that have triangles all resolve to frame 0's normals, so blending moves
    // positions but leaves normals as they were.
    const std::vector<Vec3>& normalsB = fb->Normals();
    const std::vector<uint16_t>& texTriangles = fa->TexTriangles();
    const std::vector<float>& texCoords = fa->TexCoords();
    for (uint32_t k = 0; k < triangleCount; ++k) {
        for (uint32_t j = 0; j < 3; ++j) {
            ModelVertex& out = vertices[k * 3 + j];
            const uint16_t i = triangles[k * 3 + j];
            const Vec3& pa = fa->positions[i];
            // The + 1 steps over the face normal: triangle 2, corner 1 writes vertex 7 and reads
            // normal 10.
            const Vec3& na = normalsA[k * 4 + 1 + j];
            if (blend) {
                const Vec3& pb = fb->positions[i];
                const Vec3& nb = normalsB[k * 4 + 1 + j];
                // For example, 2 blended towards 6 at t = 0.25 gives 3.
                out.position = Vec3{(pb.x - pa.x) * t + pa.x, (pb.y - pa.y) * t + pa.y,
                                    (pb.z - pa.z) * t + pa.z};
                out.normal = Vec3{(nb.x - na.x) * t + na.x, (nb.y - na.y) * t + na.y,
                                  (nb.z - na.z) * t + na.z};
            } else {
                out.position = pa;
                out.normal = na;
            }
            if (textured) {
                const uint16_t c = texTriangles[k * 3 + j];
                // Entries are three floats apart and the third is skipped: index 5 reads floats 15
                // and 16.
                out.u = texCoords[c * 3u];
                out.v = texCoords[c * 3u + 1];
            } else {
                out.u = 0.0f;
                out.v = 0.0f;
            }
        }
    }
}
