// SPDX-License-Identifier: GPL-3.0-or-later
// GL textures for the lightmap sheets.
#include "render/LightmapTextures.h"

#include "world/Lightmapper.h"

#include <GL/gl.h>

// Routes the sheet hooks to GL: upload turns an image into a texture name, release deletes it, and
// both need a current context.
void InstallSheetTextureUpload() {
    sheetTextureHooks.upload = UploadSheetTexture;
    sheetTextureHooks.release = ReleaseSheetTexture;
}

uint32_t UploadSheetTexture(const uint8_t* image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded; GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, kSheetSide, kSheetSide, 0, GL_RGB, GL_UNSIGNED_BYTE, image);
    return name;
}

void ReleaseSheetTexture(uint32_t texture) {
    GLuint name = texture;
    // GL silently ignores name 0.
    glDeleteTextures(1, &name);
}
