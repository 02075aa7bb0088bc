// SPDX-License-Identifier: GPL-3.0-or-later
// The texture cache: every texture is named by its file name and bound by name at each draw.
// The first bind of a name reads the file through the package system, decodes it as a Targa
// image and uploads it; later binds only bind the stored GL texture. A name whose file is
// missing is remembered with texture 0 and draws untextured; a file that fails to decode is not
// remembered and is tried again on the next bind. Needs the GL context current.
#pragma once

#include <cstdint>

struct PackageSystem;

constexpr int kMaxTextures = 256;
constexpr int kTextureNameSize = 260;

struct TextureCache {
    char names[kMaxTextures][kTextureNameSize] = {};  // lower-cased; empty marks a free slot
    PackageSystem* packages = nullptr;                 // set at start-up; null disables binds
    uint32_t textures[kMaxTextures] = {};              // GL name; 0 = remembered as missing
    uint8_t opaque[kMaxTextures] = {};                 // every texel's alpha is 1 (or no alpha)
    // After a Bind (0 after one that returned 0): what it left to draw with has alpha 1 everywhere (an
    // opaque picture, or texturing off), so an alpha test of GREATER 0 rejects nothing.
    uint8_t boundOpaque = 0;

    // 1 when the named texture is bound, or texturing was disabled for a null name, a cache
    // without package system, a name known to be missing or an empty name (while a slot is
    // free); 0 when the load failed (the cache is full, the file is missing on this first
    // look, or it did not decode).
    int Bind(const char* name);
    // Deletes every texture the cache created and empties all slots.
    void Purge();
};

extern TextureCache textureCache;

struct CommandTable;
// VID_PURGE.
extern const CommandTable textureCacheCommands;
