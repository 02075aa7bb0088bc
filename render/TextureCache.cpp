// SPDX-License-Identifier: GPL-3.0-or-later
// Texture lookup by name (a linear scan of the filled slots with letter case ignored, no
// allocation: it runs many times per frame), loading through the package system and the Targa
// decoder, and the upload: 24-bit images with a GLU mipmap chain, 32-bit images as one level.
#include "render/TextureCache.h"

#include "base/CommandRegistry.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

#include "resources/PackageFormat.h"
#include "resources/PackageSystem.h"
#include "resources/Tga.h"

TextureCache textureCache;

namespace {

void StoreLowerCase(char* slot, const char* name) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        const char c = name[i];
        slot[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    slot[i] = '\0';
}

uint32_t Upload(const TgaPixels& image) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are tightly packed; three-byte rows are not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (image.bitsPerPixel == 32) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.pixels.data());
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
                          image.pixels.data());
    }
    return texture;
}

// A picture without alpha, or with every texel's alpha at its full 255.
bool IsOpaque(const TgaPixels& image) {
    if (image.bitsPerPixel != 32) {
        return true;
    }
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < count && 4 * i + 3 < image.pixels.size(); ++i) {
        if (image.pixels[4 * i + 3] != 255) {
            return false;
        }
    }
    return true;
}

// Binds the texture unless the active unit has it bound already: draws of one texture one
// after another (the text panels, the flare sprites) then cost one bind, not one each.
void BindOnce(GLuint texture) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (static_cast<GLuint>(bound) != texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
    }
}

}  // namespace

int TextureCache::Bind(const char* name) {
    boundOpaque = 1;
    if (packages == nullptr || name == nullptr) {
        glDisable(GL_TEXTURE_2D);
        return 1;
    }
    glEnable(GL_TEXTURE_2D);
    // Slots fill in order and are only emptied all at once, so the first free slot ends the
    // filled ones.
    int slot = 0;
    for (; slot < kMaxTextures && names[slot][0] != '\0'; ++slot) {
        if (PackageNamesEqual(names[slot], name)) {
            if (textures[slot] != 0) {
                BindOnce(textures[slot]);
                boundOpaque = opaque[slot];
            } else {
                glDisable(GL_TEXTURE_2D);
            }
            return 1;
        }
    }
    // An empty name equals the name of every free slot, whose texture is 0: texturing is
    // turned off as for a name known to be missing. Without a free slot nothing matches.
    if (name[0] == '\0' && slot < kMaxTextures) {
        glDisable(GL_TEXTURE_2D);
        return 1;
    }
    // A full cache, or a name that cannot be stored in a slot (no file name is that long).
    if (slot == kMaxTextures || std::strlen(name) >= static_cast<size_t>(kTextureNameSize)) {
        boundOpaque = 0;  // what stays bound is not known
        return 0;
    }
    const uint8_t* bytes = packages->ReadFile(name, kMaxPictureFileBytes);
    if (bytes == nullptr) {
        if (packages->lastRead.status == FILE_READ_MISSING) {
            packages->ReportUnusable(name, "is missing");
        }
        StoreLowerCase(names[slot], name);
        textures[slot] = 0;
        boundOpaque = 0;  // what stays bound is not known
        return 0;
    }
    TgaPixels image;
    const bool decoded = DecodeTga(bytes, packages->size, &image);
    packages->Release();
    if (!decoded) {
        packages->ReportUnusable(name, "is not a Targa picture the game can read");
        boundOpaque = 0;  // what stays bound is not known
        return 0;
    }
    textures[slot] = Upload(image);
    opaque[slot] = IsOpaque(image) ? 1 : 0;
    boundOpaque = opaque[slot];
    StoreLowerCase(names[slot], name);
    glBindTexture(GL_TEXTURE_2D, textures[slot]);
    return 1;
}

void TextureCache::Purge() {
    for (int slot = 0; slot < kMaxTextures; ++slot) {
        if (textures[slot] != 0) {
            const GLuint texture = textures[slot];
            glDeleteTextures(1, &texture);
        }
    }
    std::memset(names, 0, sizeof names);
    std::memset(textures, 0, sizeof textures);
    std::memset(opaque, 0, sizeof opaque);
}

// VID_PURGE: empties the cache; the textures load again at their next bind.
static void RunPurge(const CommandArguments&) {
    textureCache.Purge();
}

static constexpr CommandRow kTextureCacheRows[] = {
    {"VID_PURGE", {}, RunPurge, nullptr, nullptr, 0},
};

const CommandTable textureCacheCommands = TableOf(kTextureCacheRows);
