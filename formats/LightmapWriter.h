// SPDX-License-Identifier: GPL-3.0-or-later
// Lightmap chunk writer for tools and tests: a Lightmapper's store as the "HLLM" chunk that
// Lightmapper::ReadChunk reads: sheet and region counts, one entry per object with corner
// records (in object order), then the sheet images.
#pragma once

#include <cstdint>
#include <vector>

struct ByteWriter;
struct Lightmapper;

void WriteLightmapChunk(ByteWriter* out, const Lightmapper& store);
std::vector<uint8_t> EncodeLightmapChunk(const Lightmapper& store);
