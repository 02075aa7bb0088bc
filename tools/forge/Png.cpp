// PNG writing through libpng's simplified API.
#include "tools/forge/Png.h"

#include <png.h>

#include <cstring>

// Checks that the pixel buffer fits the size exactly, then has libpng write the file in one call.
// Rows are packed without padding, so each takes width * channels bytes.
bool WritePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
        pixels.size() != static_cast<size_t>(width) * height * channels) {
        return false;
    }
    png_image image;
    // libpng requires the structure to be zeroed and its version set before the write.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(),
                                           width * channels, nullptr);
    png_image_free(&image);
    return ok != 0;
}
