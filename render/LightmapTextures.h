// SPDX-License-Identifier: GPL-3.0-or-later
// The lightmap sheets as GL textures: the upload and release the Lightmapper calls through
// its hooks. Start-up installs them once the window exists; anything that draws lightmapped
// locations without the full start-up (tools, window tests) installs them itself.
#pragma once

#include <cstdint>

// Sets sheetTextureHooks to the GL upload and release below.
void InstallSheetTextureUpload();

// One 256 x 256 RGB sheet image as a new linear-filtered texture; its GL name.
uint32_t UploadSheetTexture(const uint8_t* image);
void ReleaseSheetTexture(uint32_t texture);
