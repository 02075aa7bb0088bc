// SPDX-License-Identifier: GPL-3.0-or-later
// The particle pictures packed into one texture, "particle_atlas.tga" (1024 x 256), so that the
// particle pass binds one texture whatever mix of effects is alive and draws the pool in its
// own order in one call. Each picture keeps its size and its frames side by side; 16-pixel
// gaps keep filtering from reaching a neighbour. The forge paints the atlas from the same
// pictures it writes as single files.
#pragma once

constexpr const char* kParticleAtlasTexture = "particle_atlas.tga";
constexpr int kParticleAtlasWidth = 1024;
constexpr int kParticleAtlasHeight = 256;

// A picture's place in the atlas, in pixels from the top-left corner.
struct ParticleAtlasEntry {
    const char* texture;
    int x, y, width, height;
};

constexpr int kParticleAtlasEntries = 7;
inline constexpr ParticleAtlasEntry kParticleAtlas[kParticleAtlasEntries] = {
    {"particle_fire.tga", 0, 0, 1024, 64},      // 16 frames
    {"particle_sparkle.tga", 0, 80, 1024, 64},  // 16 frames
    {"particle_gibs.tga", 0, 160, 256, 64},     // 4 pictures
    {"particle_leaf.tga", 272, 160, 64, 64},
    {"particle_blood.tga", 352, 160, 64, 64},
    {"particle_smoke.tga", 432, 160, 64, 64},
    {"particle_star.tga", 512, 160, 64, 64},
};

// The entry of a picture (its name compared without regard to case), or null.
const ParticleAtlasEntry* FindParticleAtlasEntry(const char* texture);
