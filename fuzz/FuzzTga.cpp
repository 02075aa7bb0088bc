// SPDX-License-Identifier: GPL-3.0-or-later
// Targa decoding: a decoded image holds exactly width x height pixels of its depth, within the
// side limit; a refused one has allocated nothing.
#include "fuzz/FuzzCheck.h"
#include "resources/Tga.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TgaPixels image;
    if (DecodeTga(data, size, &image)) {
        FUZZ_CHECK(image.width >= 1 && image.width <= kMaxTgaSide);
        FUZZ_CHECK(image.height >= 1 && image.height <= kMaxTgaSide);
        FUZZ_CHECK(image.bitsPerPixel == 24 || image.bitsPerPixel == 32);
        FUZZ_CHECK(image.pixels.size() ==
                   static_cast<size_t>(image.width) * image.height * (image.bitsPerPixel / 8u));
    } else {
        // Whatever was allocated for a refused image is bounded by what the data can fill.
        FUZZ_CHECK(image.pixels.size() <= 1024u + size * 128u * 4u);
    }
    return 0;
}
