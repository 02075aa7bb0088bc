// SPDX-License-Identifier: GPL-3.0-or-later
// PNG writing through libpng's simplified API.
#include "platform/Png.h"

#include "base/AsideWriter.h"

#include <png.h>

#include <cstring>

namespace {

bool Valid(int width, int height, int channels) {
    return width > 0 && height > 0 && (channels == 3 || channels == 4);
}

// Zeroing comes first because libpng expects the opaque pointer to be null and unused fields to be
// 0 in a new image.
png_image ImageFor(int width, int height, int channels) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    return image;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels) {
    // Valid runs first, so no negative size reaches the product. The cast makes the multiplication
    // run in size_t: 800 x 600 RGB needs exactly 1440000 bytes, and a longer buffer is refused as
    // well as a shorter one.
    if (!Valid(width, height, channels) ||
        pixels.size() != static_cast<size_t>(width) * height * channels) {
        return false;
    }
    std::vector<uint8_t> png;
    // The file is touched only after encoding has succeeded.
    return EncodePng(width, height, channels, pixels.data(), false, &png) &&
           WriteFileAside(path.c_str(), png.data(), png.size(), kSharedFileMode);
}

bool EncodePng(int width, int height, int channels, const uint8_t* pixels, bool bottomUp,
               std::vector<uint8_t>* png) {
    // Cleared before the checks, so every failure leaves png empty. For the same reason pixels
    // must not point into png.
    png->clear();
    if (pixels == nullptr || !Valid(width, height, channels)) {
        return false;
    }
    png_image image = ImageFor(width, height, channels);
    const png_int_32 stride = bottomUp ? -(width * channels) : width * channels;
    // The first call measures, the second writes into a buffer of that size.
    png_alloc_size_t bytes = 0;
    if (png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels, stride, nullptr) == 0 ||
        bytes == 0) {
        png_image_free(&image);
        return false;
    }
    png->resize(bytes);
    // bytes goes in as the buffer's capacity and comes back as the length written, which the last
    // resize applies.
    const int ok = png_image_write_to_memory(&image, png->data(), &bytes, 0, pixels, stride,
                                             nullptr);
    png_image_free(&image);
    if (ok == 0) {
        png->clear();
        return false;
    }
    png->resize(bytes);
    return true;
}

bool WritePngToFile(std::FILE* file, int width, int height, int channels,
                    const uint8_t* pixels, bool bottomUp) {
    if (file == nullptr || pixels == nullptr || !Valid(width, height, channels)) {
        return false;
    }
    png_image image = ImageFor(width, height, channels);
    // A negative stride tells libpng the rows run bottom-up from the start of the buffer.
    const png_int_32 stride = bottomUp ? -(width * channels) : width * channels;
    // The file stays open, and output may still sit in its stdio buffer, so a write error can
    // surface only when the caller closes it. A failure may leave part of a picture behind.
    const int ok = png_image_write_to_stdio(&image, file, 0, pixels, stride, nullptr);
    png_image_free(&image);
    return ok != 0;
}
