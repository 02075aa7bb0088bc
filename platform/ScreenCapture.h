// SPDX-License-Identifier: GPL-3.0-or-later
// The screen-capture texture: the main loop copies the rendered scene into it when the
// renderer's screenEffect is 2, and the scene renderers draw it over the next frame for the
// glow with fading trails. Its size is the largest power of two, at most 2048, that fits inside
// the picture (the window's 4:3 part, PictureLayout) in each direction, so the capture pass
// renders the scene into the picture's lower-left corner at the texture's size and the copy
// takes it without scaling. The texture belongs to the GL context: it is destroyed and created
// again around every window recreation (VID_RESTART), and made again at the next capture pass
// when a resized window's picture calls for another size.
#pragma once

#include <cstdint>

constexpr uint32_t kMaxCaptureSize = 2048;

struct ScreenCapture {
    uint32_t texture = 0;   // GL texture name; 0 when none exists
    uint32_t width = 512;   // texture width in pixels
    uint32_t height = 512;  // texture height in pixels

    // The texture size for a window: 800 x 600 gives 512 x 512, 1024 x 768 gives 1024 x 512.
    static void SizeFor(int32_t windowWidth, int32_t windowHeight, uint32_t* outWidth,
                        uint32_t* outHeight);

    // Makes a black texture for the current window's picture; nothing without a window. An
    // existing texture is not deleted: callers destroy first.
    void Create();
    // Deletes the texture if there is one.
    void Destroy();
    // The capture pass's viewport: the texture's size at the picture's lower-left corner
    // (the texture is made again first if the picture has changed size since).
    void BeginPass();
    // Back to the picture's viewport after the capture pass.
    void EndPass();
    // Copies the framebuffer rectangle of BeginPass's viewport into the texture.
    void CopyFramebuffer();
    // Enables texturing and binds the texture; with none, disables texturing.
    void Bind();
};

extern ScreenCapture screenCapture;
