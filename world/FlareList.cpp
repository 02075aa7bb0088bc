// SPDX-License-Identifier: GPL-3.0-or-later
// Flare-list reading: header and records into owned copies, never more than the table holds.
#include "world/FlareList.h"

#include "base/ByteReader.h"
#include "resources/PackageSystem.h"

#include <cstring>

// Loads a flare list from a package into heap records owned by the list. Load fetches the bytes
// and reports unusable files, while Parse empties the list, checks the header and copies the
// records. Clear frees them, both before each parse and on destruction.
FlareList flareList;

FlareList::~FlareList() { Clear(); }

void FlareList::Clear() {
    // Walks the whole table, since unused entries are null and deleting null does nothing. Nulling
    // each entry keeps a second Clear from freeing it twice.
    for (FlareRecord*& record : records) {
        delete record;
        record = nullptr;
    }
    recordCount = 0;
}

bool FlareList::Load(PackageSystem* packages, const char* fileName) {
    if (packages == nullptr || fileName == nullptr) {
        return false;
    }
    const uint8_t* bytes = packages->ReadFile(fileName, kMaxFlareListFileBytes);
    if (bytes == nullptr) {
        if (packages->lastRead.status == FILE_READ_MISSING) {
            packages->ReportUnusable(fileName, "is missing");
        }
        return false;
    }
    // Checked apart from Parse, whose non-zero result may be just the second word of a file of
    // another kind.
    const bool flareMagic = packages->size >= 4 && std::memcmp(bytes, kFlareListMagic, 4) == 0;
    const uint32_t result = Parse(bytes, packages->size);
    // A file of another kind counts as loaded with no records; it still is not a flare list.
    if (result == 0 || !flareMagic) {
        packages->ReportUnusable(fileName, "is not a flare list the game can read");
    }
    return result != 0;
}

uint32_t FlareList::Parse(const uint8_t* bytes, size_t size) {
    Clear();
    if (bytes == nullptr) {
        return 0;
    }
    ByteReader reader(bytes, size);
    char magic[4];
    uint32_t second = 0;
    reader.Bytes(magic, 4);
    reader.U32(&second);
    if (reader.failed) {
        return 0;
    }
    if (std::memcmp(magic, kFlareListMagic, 4) != 0) {
        return second;
    }
    float position[3];
    uint32_t count = 0;
    reader.F32(&position[0]);
    reader.F32(&position[1]);
    reader.F32(&position[2]);
    reader.U32(&count);
    // Dividing avoids a wrapped 32-bit product: 53687092 x 80 would come out as 64. The full count
    // must fit, even when only 100 records are kept.
    if (reader.failed || count > reader.Remaining() / kFlareRecordBytes) {
        return 0;
    }
    // Stored only after the checks, so a rejected file leaves the old source position in place.
    source[0] = position[0];
    source[1] = position[1];
    source[2] = position[2];
    const uint32_t kept = count < kMaxFlareRecords ? count : kMaxFlareRecords;
    for (uint32_t i = 0; i < kept; ++i) {
        FlareRecord* record = new FlareRecord;
        reader.Bytes(record, kFlareRecordBytes);
        // Ends the name even if the file fills all 52 bytes.
        record->textureName[kFlareTextureNameBytes - 1] = '\0';
        records[i] = record;
    }
    recordCount = kept;
    return 1;
}
