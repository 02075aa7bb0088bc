// SPDX-License-Identifier: GPL-3.0-or-later
// Resource packages ("HPKG"): the package system lists a package written from the input and
// looks names up in it. A file it returns lies wholly inside the package; a package whose
// directory or entries run past its end is skipped.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFiles.h"
#include "resources/PackageFormat.h"
#include "resources/PackageSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteFuzzFile("fuzz.hpk", data, size)) {
        return 0;
    }
    static PackageSystem packages;
    std::snprintf(packages.folder, sizeof packages.folder, "%s", FuzzFolder().c_str());
    // The first directory record's name (when there is one) is the name most worth asking for.
    char name[kPackageEntryNameSize + 1] = "sound\\blip.wav";
    if (size >= kPackageHeaderSize + kPackageEntrySize) {
        std::memcpy(name, data + kPackageHeaderSize, kPackageEntryNameSize);
        name[kPackageEntryNameSize] = '\0';
    }
    const uint8_t* bytes = packages.ReadFile(name);
    if (bytes != nullptr) {
        FUZZ_CHECK(packages.size <= size);
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < packages.size; ++i) {
            sum = static_cast<uint8_t>(sum + bytes[i]);
        }
        packages.Release();
    }
    return 0;
}
