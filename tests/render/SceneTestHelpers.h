// SPDX-License-Identifier: GPL-3.0-or-later
// Small geometry for the drawing tests: flat quads as ModelVertex triangle lists and location
// objects with a frame-0 box, built in memory.
#pragma once

#include "world/Location.h"
#include "world/Model.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// A quad facing +z at depth z, corners (x0, y0)-(x1, y1), texture coordinates 0 to 1,
// wound counter-clockwise seen from +z.
inline std::vector<ModelVertex> QuadFacingZ(float x0, float y0, float x1, float y1, float z) {
    auto v = [z](float x, float y, float u, float t) {
        ModelVertex m;
        m.position = {x, y, z};
        m.normal = {0, 0, 1};
        m.u = u;
        m.v = t;
        return m;
    };
    return {v(x0, y0, 0, 0), v(x1, y0, 1, 0), v(x1, y1, 1, 1),
            v(x1, y1, 1, 1), v(x0, y1, 0, 1), v(x0, y0, 0, 0)};
}

// Fills a model with the triangles (its interpolated array) and a frame 0 that holds the same
// triangles, one vertex and one texture coordinate per corner, so interpolating frame 0 (as
// the actors' drawing does) gives the array back; its box is the triangles' bounds, radius the
// largest half-extent.
inline void SetModel(Model* model, const std::vector<ModelVertex>& vertices, uint8_t flags) {
    model->vertices = vertices;
    model->triangleCount = static_cast<uint32_t>(vertices.size() / 3);
    model->flags = flags;
    auto mesh = std::make_unique<Mesh>();
    const uint16_t corners = static_cast<uint16_t>(vertices.size());
    mesh->vertexCount = corners;
    mesh->triangleCount = static_cast<uint16_t>(corners / 3);
    mesh->texCoordCount = corners;
    mesh->texTriangleCount = mesh->triangleCount;
    for (uint16_t i = 0; i < corners; ++i) {
        const ModelVertex& v = vertices[i];
        mesh->positions.push_back(v.position);
        mesh->triangles.push_back(i);
        mesh->texTriangles.push_back(i);
        mesh->texCoords.insert(mesh->texCoords.end(), {v.u, v.v, 0.0f});
        if (i % 3 == 0) {
            mesh->normals.push_back(v.normal);  // the face's normal: its first corner's
        }
        mesh->normals.push_back(v.normal);
    }
    Vec3 lo = vertices[0].position, hi = vertices[0].position;
    for (const ModelVertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
    }
    mesh->boundsMin = lo;
    mesh->boundsMax = hi;
    mesh->centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    mesh->radius = std::max({(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2});
    model->frames[0] = std::move(mesh);
    model->frameCount = 1;
}

// n copies of a quad (2n triangles) stacked at the same place.
inline std::vector<ModelVertex> RepeatedQuad(int n, float x0, float y0, float x1, float y1,
                                             float z) {
    std::vector<ModelVertex> all;
    for (int i = 0; i < n; ++i) {
        const auto q = QuadFacingZ(x0, y0, x1, y1, z);
        all.insert(all.end(), q.begin(), q.end());
    }
    return all;
}

inline LocationObject* AddObject(Location* location, const std::vector<ModelVertex>& vertices,
                                 uint8_t flags, const char* texture = "none.tga") {
    const int i = location->objectCount;
    location->objects[i] = std::make_unique<LocationObject>();
    LocationObject* object = location->objects[i].get();
    std::snprintf(object->textureName, sizeof object->textureName, "%s", texture);
    SetModel(&object->model, vertices, flags);
    location->objectCount = static_cast<uint16_t>(i + 1);
    return object;
}
