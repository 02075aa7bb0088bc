// SPDX-License-Identifier: GPL-3.0-or-later
// Flare-list encoding: the header's size field counts the whole file.
#include "formats/FlareListWriter.h"

#include "base/ByteWriter.h"
#include "world/FlareListFormat.h"

std::vector<uint8_t> EncodeFlareList(const FlareListDescription& list) {
    ByteWriter w;
    w.Magic(kFlareListMagic);
    w.U32(static_cast<uint32_t>(kFlareHeaderBytes + kFlareRecordBytes * list.elements.size()));
    w.F32(list.source[0]);
    w.F32(list.source[1]);
    w.F32(list.source[2]);
    w.U32(static_cast<uint32_t>(list.elements.size()));
    for (const FlareElement& e : list.elements) {
        // 51 characters at most, so the stored name always ends in a NUL.
        w.FixedString(e.textureName.substr(0, kFlareTextureNameBytes - 1),
                      kFlareTextureNameBytes);
        w.F32(e.axisPosition);
        w.F32(e.halfSize);
        w.F32(e.alpha);
        w.F32(e.red);
        w.F32(e.green);
        w.F32(e.blue);
        w.U8(e.rotate ? 1 : 0);
        w.U8(e.centreFade ? 1 : 0);
        w.U8(e.distanceFade ? 1 : 0);
        w.U8(0);
    }
    return std::move(w.bytes);
}
