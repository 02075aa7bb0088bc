// SPDX-License-Identifier: GPL-3.0-or-later
// PNG writing through libpng's simplified API.
#include "platform/Png.h"

#include <png.h>

#include <cstring>

namespace {

bool Valid(int width, int height, int channels) {
    return width > 0 && height > 0 && (channels == 3 || channels == 4);
}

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
    if (!Valid(width, height, channels) ||
        pixels.size() != static_cast<size_t>(width) * height * channels) {
        return false;
    }
    png_image image = ImageFor(width, height, channels);
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(),
                                           width * channels, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool WritePngToFile(std::FILE* file, int width, int height, int channels,
                    const uint8_t* pixels, bool bottomUp) {
    if (file == nullptr || pixels == nullptr || !Valid(width, height, channels)) {
        return false;
    }
    png_image image = ImageFor(width, height, channels);
    // A negative stride tells libpng the rows run bottom-up from the start of the buffer.
    const png_int_32 stride = bottomUp ? -(width * channels) : width * channels;
    const int ok = png_image_write_to_stdio(&image, file, 0, pixels, stride, nullptr);
    png_image_free(&image);
    return ok != 0;
}
