// SPDX-License-Identifier: GPL-3.0-or-later
// Screen-capture texture: size rule, creation as a black RGB texture, copy and bind.
#include "platform/ScreenCapture.h"

#include "platform/Renderer.h"

#include <GL/gl.h>

#include <cstddef>
#include <vector>

// Keeps a power-of-two texture matched to the renderer's picture rectangle and fills it from the
// framebuffer. A capture runs BeginPass, the drawing, CopyFramebuffer, then EndPass, and Bind
// later selects the result for drawing. SizeFor decides the size for both Create and BeginPass,
// and a zero texture name means there is nothing to copy or bind.
ScreenCapture screenCapture;

void ScreenCapture::SizeFor(int32_t windowWidth, int32_t windowHeight, uint32_t* outWidth,
                            uint32_t* outHeight) {
    uint32_t w = kMaxCaptureSize;
    uint32_t h = kMaxCaptureSize;
    // A window smaller than one pixel still gets a 1 x 1 texture.
    while (w > 1 && static_cast<int64_t>(w) > windowWidth) {
        // Each side halves on its own until it fits: 1920 x 1080 takes both from 2048 to 1024.
        w /= 2;
    }
    while (h > 1 && static_cast<int64_t>(h) > windowHeight) {
        h /= 2;
    }
    *outWidth = w;
    *outHeight = h;
}

void ScreenCapture::Create() {
    if (renderer.window == nullptr) {
        return;
    }
    SizeFor(renderer.layout.picture[2], renderer.layout.picture[3], &width, &height);

    GLuint name = 0;
    glGenTextures(1, &name);
    texture = name;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Black at first, so the first frames overlay nothing.
    const std::vector<uint8_t> black(static_cast<size_t>(width) * height * 3, 0);
    // Rows are packed without padding: a 1-pixel row is 3 bytes, and the default alignment of 4
    // would read past the vector.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Only level 0 exists, so the default mipmapping filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void ScreenCapture::Destroy() {
    if (texture != 0) {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
        texture = 0;
    }
}

void ScreenCapture::BeginPass() {
    uint32_t fitWidth = 0;
    uint32_t fitHeight = 0;
    SizeFor(renderer.layout.picture[2], renderer.layout.picture[3], &fitWidth, &fitHeight);
    // Without a texture none is made here, and the viewport takes the stored width and height as
    // they stand.
    if (texture != 0 && (fitWidth != width || fitHeight != height)) {
        Destroy();
        Create();
    }
    glViewport(renderer.layout.picture[0], renderer.layout.picture[1],
               static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

void ScreenCapture::EndPass() {
    renderer.UsePictureViewport();
}

void ScreenCapture::CopyFramebuffer() {
    if (texture == 0) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // This redefines level 0 at each copy, so the size passed must stay the one BeginPass used.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, renderer.layout.picture[0],
                     renderer.layout.picture[1], static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0);
}

void ScreenCapture::Bind() {
    if (texture == 0) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
}
