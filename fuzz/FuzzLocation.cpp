// SPDX-License-Identifier: GPL-3.0-or-later
// Location files ("HLOC"): the bytes consumed stay within the input; every counted object and
// entity exists with its name, model and property text; the lightmap records left belong to
// existing objects; sheet uploads go through a stub that reads every byte of each sheet.
#include "fuzz/FuzzCheck.h"
#include "world/Lightmapper.h"
#include "world/Location.h"

#include <cstddef>
#include <cstdint>

namespace {

uint32_t uploads = 0;

uint32_t StubUpload(const uint8_t* image) {
    uint32_t sum = 0;
    for (int i = 0; i < kSheetBytes; ++i) {
        sum += image[i];  // the sanitizer sees a sheet shorter than its size
    }
    (void)sum;
    return ++uploads;
}

void StubRelease(uint32_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) {
        return 0;
    }
    sheetTextureHooks.upload = StubUpload;
    sheetTextureHooks.release = StubRelease;
    static Location location;
    const uint32_t end = location.Parse(data, static_cast<uint32_t>(size));
    FUZZ_CHECK(end <= size);
    if (end == 0 && size >= 4 && data[0] == 'H' && data[1] == 'L' && data[2] == 'O' &&
        data[3] == 'C') {
        // A failed parse leaves nothing half-built.
        FUZZ_CHECK(location.objectCount == 0 && location.entityCount == 0);
    }
    FUZZ_CHECK(location.objectCount <= kMaxLocationObjects);
    FUZZ_CHECK(location.entityCount <= kMaxLocationEntities);
    for (int i = 0; i < location.objectCount; ++i) {
        const LocationObject* object = location.objects[i].get();
        FUZZ_CHECK(object != nullptr);
        FUZZ_CHECK(object->model.frameCount <= kMaxFrames);
    }
    for (int i = 0; i < location.entityCount; ++i) {
        const LocationEntity* entity = location.entities[i].get();
        FUZZ_CHECK(entity != nullptr);
        FUZZ_CHECK(entity->properties != nullptr);
    }
    const Lightmapper& store = location.lightmaps;
    FUZZ_CHECK(store.sheetCount <= static_cast<uint32_t>(kMaxSheets));
    for (int i = location.objectCount; i < kMaxLocationObjects && end != 0; ++i) {
        FUZZ_CHECK(store.corners[i].empty());
    }
    location.Clear();
    return 0;
}
