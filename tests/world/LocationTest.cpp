// SPDX-License-Identifier: GPL-3.0-or-later
// Locations: chunk walking (minimal files, unknown chunks, chunk order), objects and entities
// as read, the ".\" texture-name rule, names cut to their fields, look-ups in file order, what
// happens to the lightmap store, and files that break the format's limits.
#include "world/Location.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/ByteWriter.h"
#include "formats/LightmapWriter.h"
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "resources/PackageSystem.h"

namespace {

// BoxModel gets the two opposite corners, so a test knows the bounds it must read back. Without
// flags the object is not MF_SOLID, which lets a test tell the two objects of Sample() apart by
// their flags.
LocationObjectData Box(const std::string& name, const std::string& texture, Vec3 lo, Vec3 hi,
                       uint8_t flags = 0) {
    return LocationObjectData{name, texture, BoxModel(lo, hi, flags)};
}

// Every entity gets the rotation {1, 2, 3}; the position is in engine axes, as the parsed entity
// holds it.
LocationEntityData Entity(const std::string& name, Vec3 position = {},
                          const std::string& properties = "") {
    return LocationEntityData{name, position, Vec3{1, 2, 3}, properties};
}

// The counts (two objects, four entities) and the order here are checked by number in many tests
// below, so a change here has to be followed there. The two texture names differ in form: the
// floor's has the ".\" prefix and the pillar's has not.
LocationData Sample() {
    LocationData d;
    d.name = "Sample level";
    d.objects = {Box("floor", ".\\textures\\floor.tga", {-10, -1, -10}, {10, 0, 10}, MF_SOLID),
                 Box("pillar", "textures\\stone.tga", {0, 0, 0}, {1, 5, 1})};
    d.entities = {Entity("player", {1, 2, 3}), Entity("light01", {0, 10, 0}, "dist=30"),
                  Entity("key_a"), Entity("key_b")};
    return d;
}

// Returns the location even when Parse fails, so that a test can look at what a failed parse
// leaves behind. Success is told only through used, which gets the result of Parse: 0 means
// failure, and any other value is the offset of the end chunk.
std::unique_ptr<Location> Parsed(const std::vector<uint8_t>& bytes, uint32_t* used = nullptr) {
    auto location = std::make_unique<Location>();
    const uint32_t n = location->Parse(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (used != nullptr) {
        *used = n;
    }
    return location;
}

TEST(LocationParse, ReadsObjectsAndEntities) {
    const std::vector<uint8_t> bytes = EncodeLocation(Sample());
    uint32_t used = 0;
    auto loc = Parsed(bytes, &used);
    // The result is the offset of the "HEND" chunk, the last 8 bytes of the file.
    EXPECT_EQ(used, bytes.size() - 8);
    EXPECT_STREQ(loc->name, "Sample level");
    ASSERT_EQ(loc->objectCount, 2);
    ASSERT_EQ(loc->entityCount, 4);
    EXPECT_STREQ(loc->objects[0]->name, "floor");
    EXPECT_EQ(loc->objects[0]->model.flags, MF_SOLID);
    // Objects are interpolated at load: the vertex array holds world coordinates.
    EXPECT_EQ(loc->objects[1]->model.triangleCount, 12u);
    // The pillar was made from y = 0 to y = 5, so its top is found at 5 in the first frame.
    EXPECT_FLOAT_EQ(loc->objects[1]->model.Frame(0)->boundsMax.y, 5.0f);
    EXPECT_STREQ(loc->entities[1]->name, "light01");
    EXPECT_STREQ(loc->entities[1]->properties, "dist=30");
    // The floor was stored as ".\textures\floor.tga"; the name comes back without the prefix,
    // while the pillar's name is unchanged.
    EXPECT_STREQ(loc->TextureName(0), "textures\\floor.tga");
    EXPECT_STREQ(loc->TextureName(1), "textures\\stone.tga");
    // The sample has two objects with two textures, so index 2 is one past the last. The answer is
    // an empty string, not a null pointer.
    EXPECT_STREQ(loc->TextureName(2), "");
}

TEST(LocationParse, HeaderAndEndOnly) {
    ByteWriter w;
    const size_t start = WriteLocationHeader(&w, "empty");
    FinishLocation(&w, start);
    uint32_t used = 0;
    auto loc = Parsed(w.bytes, &used);
    // The end chunk follows the header directly: 4 bytes of magic, 4 of size and 2 for the length
    // of the name make 10, and "empty" adds 5 letters.
    EXPECT_EQ(used, 10u + 5u);
    EXPECT_STREQ(loc->name, "empty");
    EXPECT_EQ(loc->objectCount, 0);
    EXPECT_EQ(loc->entityCount, 0);
}

TEST(LocationParse, SkipsUnknownChunk) {
    const LocationData d = Sample();
    ByteWriter w;
    const size_t start = WriteLocationHeader(&w, d.name);
    WriteObjectList(&w, d.objects);
    // The unknown chunk stands between the two lists. The entities can only be found if the walk
    // steps over exactly its declared size, because a step that is wrong by one byte would miss
    // the magic of the next chunk.
    const size_t unknown = w.BeginChunk("XTRA");
    for (int i = 0; i < 16; ++i) {
        w.U8(0xEE);
    }
    w.EndChunk(unknown);
    // BeginChunk returns the offset where the chunk starts, so the difference covers the 8 bytes
    // of magic and size as well as the 16 content bytes.
    ASSERT_EQ(w.bytes.size() - unknown, 24u);
    WriteEntityList(&w, d.entities);
    FinishLocation(&w, start);
    uint32_t used = 0;
    auto loc = Parsed(w.bytes, &used);
    EXPECT_NE(used, 0u);
    EXPECT_EQ(loc->objectCount, 2);
    EXPECT_EQ(loc->entityCount, 4);
}

// Stored (x, y, z) is the engine's (x, z, -y); rotations stay as stored.
TEST(LocationParse, ConvertsEntityAxes) {
    ByteWriter w;
    const size_t start = WriteLocationHeader(&w, "axes");
    // The list is written field by field instead of through WriteEntityList. The expected axes
    // then depend on the reader alone, and a conversion that was wrong in the same way in writer
    // and reader could not cancel out.
    const size_t list = w.BeginChunk("HLEN");
    w.U16(1);
    w.String16("thing");
    const float stored[6] = {1, 2, 3, 10, 20, 30};
    for (float f : stored) {
        w.F32(f);
    }
    w.String16("");
    w.EndChunk(list);
    FinishLocation(&w, start);
    auto loc = Parsed(w.bytes);
    ASSERT_EQ(loc->entityCount, 1);
    const LocationEntity& e = *loc->entities[0];
    EXPECT_FLOAT_EQ(e.position.x, 1.0f);
    // Stored y = 2 and z = 3 change places and the old y changes sign, which gives y = 3 and z =
    // -2. The six stored values all differ, so any mix-up of fields shows.
    EXPECT_FLOAT_EQ(e.position.y, 3.0f);
    EXPECT_FLOAT_EQ(e.position.z, -2.0f);
    EXPECT_FLOAT_EQ(e.rotation.x, 10.0f);
    EXPECT_FLOAT_EQ(e.rotation.y, 20.0f);
    EXPECT_FLOAT_EQ(e.rotation.z, 30.0f);
    // An empty property text is an empty string, not a missing one.
    ASSERT_NE(e.properties, nullptr);
    EXPECT_STREQ(e.properties, "");
}

struct NameCase {
    // Also becomes the last part of the test's name, so it must be unique in the list and hold
    // only letters, digits and underscores.
    const char* label;
    std::string stored;
    std::string read;
};

class TextureNames : public ::testing::TestWithParam<NameCase> {};

// The stored name goes through the writer as given, and the reader takes off one leading ".\" at
// most. A name that is nothing but the prefix becomes empty, and ".\.\a.tga" keeps its second
// prefix.
TEST_P(TextureNames, LeadingDotBackslashIsRemoved) {
    LocationData d;
    d.objects = {Box("o", GetParam().stored, {0, 0, 0}, {1, 1, 1})};
    auto loc = Parsed(EncodeLocation(d));
    ASSERT_EQ(loc->objectCount, 1);
    EXPECT_EQ(std::string(loc->objects[0]->textureName), GetParam().read);
}

// "..\" and "./" look much like the prefix but must stay. The last case stores 300 letters and
// reads 259, the most the field holds beside its terminator.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureNames,
    ::testing::Values(NameCase{"prefixed", ".\\textures\\a.tga", "textures\\a.tga"},
                      NameCase{"onlyPrefix", ".\\", ""},
                      NameCase{"plain", "textures\\a.tga", "textures\\a.tga"},
                      NameCase{"parentFolder", "..\\a.tga", "..\\a.tga"},
                      NameCase{"dotSlash", "./a.tga", "./a.tga"},
                      NameCase{"prefixOnce", ".\\.\\a.tga", ".\\a.tga"},
                      NameCase{"cutToField", std::string(300, 't'), std::string(259, 't')}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LocationParse, CutsLongNamesToTheirFields) {
    LocationData d;
    d.name = std::string(80, 'n');
    d.objects = {Box(std::string(60, 'o'), "t.tga", {0, 0, 0}, {1, 1, 1})};
    d.entities = {Entity(std::string(70, 'e'), {4, 5, 6}, "dist=2")};
    auto loc = Parsed(EncodeLocation(d));
    ASSERT_EQ(loc->entityCount, 1);
    // The names of 80, 60 and 70 letters are all cut to 49 letters.
    EXPECT_EQ(std::string(loc->name), std::string(49, 'n'));
    EXPECT_EQ(std::string(loc->objects[0]->name), std::string(49, 'o'));
    // The fields behind a cut name prove that the reader moves on by the stored length, not by the
    // length it kept. After the 60-letter object name, a step of 49 would start the texture name
    // inside the remaining letters.
    EXPECT_STREQ(loc->objects[0]->textureName, "t.tga");
    EXPECT_EQ(std::string(loc->entities[0]->name), std::string(49, 'e'));
    EXPECT_FLOAT_EQ(loc->entities[0]->position.z, 6.0f);
    EXPECT_STREQ(loc->entities[0]->properties, "dist=2");
}

TEST(LocationFind, WholeNamesAndPrefixesInFileOrder) {
    LocationData d;
    for (const char* n : {"key1", "player", "keyA", "ke", "key", "monkey", "player"}) {
        d.entities.push_back(Entity(n));
    }
    auto loc = Parsed(EncodeLocation(d));
    std::vector<int> keys;
    // The start index is itself part of the search, so the loop passes i + 1; with i it would find
    // the same entity forever. The search ends with -1.
    for (int i = loc->FindEntityPrefix("key"); i >= 0; i = loc->FindEntityPrefix("key", i + 1)) {
        keys.push_back(i);
    }
    // Index 3, "ke", is shorter than the prefix, and index 5, "monkey", holds it only at its end.
    // Index 4 counts because a name equal to the prefix matches too.
    EXPECT_EQ(keys, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(loc->FindEntity("player"), 1);
    // The first "player" at index 1 lies before the start, so the second one at index 6 is
    // returned.
    EXPECT_EQ(loc->FindEntity("player", 2), 6);
    EXPECT_EQ(loc->FindEntity("key"), 4);
    // Whole-name look-up minds upper and lower case, and part of a name, as in the next check, is
    // no match.
    EXPECT_EQ(loc->FindEntity("Player"), -1);
    EXPECT_EQ(loc->FindEntity("play"), -1);
}

TEST(LocationParse, WrongMagicKeepsPreviousContent) {
    const std::vector<uint8_t> good = EncodeLocation(Sample());
    auto loc = Parsed(good);
    std::vector<uint8_t> bad = good;
    bad[0] = 'X';
    // The same Location is parsed into again. With a wrong magic or a null buffer, Parse must
    // return 0 before it clears anything, which the checks below rely on.
    EXPECT_EQ(loc->Parse(bad.data(), static_cast<uint32_t>(bad.size())), 0u);
    EXPECT_EQ(loc->Parse(nullptr, 10), 0u);
    EXPECT_EQ(loc->objectCount, 2);
    EXPECT_STREQ(loc->name, "Sample level");
}

// Malformed files: each fails, touching nothing outside the bytes and tables given.
struct MalformedCase {
    const char* label;
    // A function rather than the bytes, so that a file is built only when its test runs and not
    // while the cases are registered.
    std::function<std::vector<uint8_t>()> make;
};

std::vector<uint8_t> WithChunkAfterObjects(uint32_t sizeField, size_t contentBytes) {
    const LocationData d = Sample();
    ByteWriter w;
    const size_t start = WriteLocationHeader(&w, d.name);
    WriteObjectList(&w, d.objects);
    // Magic and size are written by hand because the size field has to be able to disagree with
    // the content. The size counts the 8 header bytes, so a true value for 16 content bytes would
    // be 24. With 4000 the chunk claims far more than the 32 bytes left from its start, end chunk
    // included.
    w.Magic("XTRA");
    w.U32(sizeField);
    w.bytes.insert(w.bytes.end(), contentBytes, 0);
    FinishLocation(&w, start);
    return w.bytes;
}

std::vector<uint8_t> WithCount(const char* magic, uint16_t count) {
    ByteWriter w;
    const size_t start = WriteLocationHeader(&w, "many");
    const size_t chunk = w.BeginChunk(magic);
    // All counted records are really written after this, so a file with 513 of them is well formed
    // except for the number. MaxCountsAreAccepted uses the same builder with 512 to fix the limit
    // from the other side.
    w.U16(count);
    for (int i = 0; i < count; ++i) {
        w.String16("x");
        // An object record is a name, a texture name and a model block; an entity record is a
        // name, six floats for position and rotation, and the property text.
        if (std::strcmp(magic, "HLST") == 0) {
            w.String16("t");
            WriteModelBlock(&w, BoxModel({0, 0, 0}, {1, 1, 1}));
        } else {
            for (int f = 0; f < 6; ++f) {
                w.F32(0.0f);
            }
            w.String16("");
        }
    }
    w.EndChunk(chunk);
    FinishLocation(&w, start);
    return w.bytes;
}

class LocationMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(LocationMalformed, ParseFails) {
    const std::vector<uint8_t> bytes = GetParam().make();
    // Starts at 1 so that the 0 expected below can only come from Parse.
    uint32_t used = 1;
    auto loc = Parsed(bytes, &used);
    EXPECT_EQ(used, 0u);
    // Nothing half-read is left: no counted object without its model, no entity without text.
    EXPECT_EQ(loc->objectCount, 0);
    EXPECT_EQ(loc->entityCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocationMalformed,
    ::testing::Values(
        MalformedCase{"unknownChunkSizeZero", [] { return WithChunkAfterObjects(0, 16); }},
        MalformedCase{"unknownChunkSizeBelowHeader", [] { return WithChunkAfterObjects(7, 16); }},
        MalformedCase{"unknownChunkPastEnd", [] { return WithChunkAfterObjects(4000, 16); }},
        MalformedCase{"tooManyObjects", [] { return WithCount("HLST", 513); }},
        MalformedCase{"tooManyEntities", [] { return WithCount("HLEN", 513); }},
        MalformedCase{"noEndChunk",
                      [] {
                          std::vector<uint8_t> b = EncodeLocation(Sample());
                          // The last 8 bytes are the end chunk. The size in the file's header is
                          // left as it was and still counts them.
                          b.erase(b.end() - 8, b.end());
                          return b;
                      }},
        MalformedCase{"brokenModel",
                      [] {
                          LocationData d = Sample();
                          // The first corner of a triangle now names vertex 99, although the 12
                          // triangles of a box have only 36 corners. The fault is in the second
                          // object, so the first has already been read when the parse fails and
                          // must be dropped again.
                          d.objects[1].model.frames[0].triangles[0][0] = 99;
                          return EncodeLocation(d);
                      }}),
    [](const auto& info) { return std::string(info.param.label); });

// Every chunk is read within its declared size and the next one starts right after it: a
// size that disagrees with the content fails the file; padding the size counts is skipped.
size_t ChunkOffset(const std::vector<uint8_t>& bytes, const char magic[4]) {
    // Starts at 8 to pass over the file's own magic and size. The bytes are scanned, not walked
    // chunk by chunk, so the first "HMDL" is found too, although it lies inside the object list.
    for (size_t i = 8; i + 4 <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], magic, 4) == 0) {
            return i;
        }
    }
    // Zero stands for not found. It cannot be mistaken for a hit, since the search starts at 8.
    return 0;
}

// The file's header has the same layout as a chunk, so offset 0 gives the size of the whole file.
// The value is copied with memcpy because names of any length come before a chunk, and its offset
// need not be a multiple of 4.
uint32_t SizeField(const std::vector<uint8_t>& bytes, size_t chunk) {
    uint32_t v = 0;
    std::memcpy(&v, &bytes[chunk + 4], 4);  // little-endian, as this machine
    return v;
}

void SetSizeField(std::vector<uint8_t>* bytes, size_t chunk, uint32_t v) {
    std::memcpy(&(*bytes)[chunk + 4], &v, 4);
}

LocationData SampleWithLightmaps() {
    LocationData d = Sample();
    // With one object the file has a single model block, so the "HMDL" that ChunkOffset finds is
    // the only one.
    d.objects.resize(1);
    const std::vector<uint8_t> baked = EncodeBakedLocation(d, 0.1f);
    // The baked file is parsed only to get at its lightmap store. The store is then encoded again
    // as a chunk of the plain LocationData, from which EncodeLocation can write a complete file.
    auto loc = Parsed(baked);
    d.lightmapChunk = EncodeLightmapChunk(loc->lightmaps);
    return d;
}

// The file with its chunk's size field changed by delta; with pad, that many bytes are added
// at the chunk's end (and counted in the file's size) so the new size is true.
std::vector<uint8_t> WithChunkSize(const char magic[4], int delta, bool pad) {
    std::vector<uint8_t> bytes = EncodeLocation(SampleWithLightmaps());
    const size_t chunk = ChunkOffset(bytes, magic);
    const uint32_t size = SizeField(bytes, chunk);
    // The sum is made in 64-bit signed arithmetic so that a negative delta really subtracts: a
    // size of 100 with delta -1 becomes 99.
    SetSizeField(&bytes, chunk, static_cast<uint32_t>(static_cast<int64_t>(size) + delta));
    if (pad) {
        // The padding goes in at the old end of the chunk, so size must be the value read before
        // the change. Here delta becomes a byte count and must be positive.
        bytes.insert(bytes.begin() + static_cast<long>(chunk + size), static_cast<size_t>(delta), 0);
        // Only the file's size grows along with the chunk. For "HMDL" the size of the surrounding
        // object list stays as it was, so a model padded by 5 bytes ends 5 bytes past its list.
        SetSizeField(&bytes, 0, SizeField(bytes, 0) + static_cast<uint32_t>(delta));
    }
    return bytes;
}

struct DeclaredSizeCase {
    const char* label;
    std::function<std::vector<uint8_t>()> make;
    // Whether Parse must accept the file. Padding that the sizes count is accepted; a size that
    // does not fit the content is not.
    bool loads;
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter.
// Without it the raw bytes of the struct would be printed.
void PrintTo(const DeclaredSizeCase& c, std::ostream* os) {
    *os << c.label;
}

class LocationDeclaredSizes : public ::testing::TestWithParam<DeclaredSizeCase> {};

TEST_P(LocationDeclaredSizes, BoundEachChunk) {
    const std::vector<uint8_t> bytes = GetParam().make();
    uint32_t used = 0;
    auto loc = Parsed(bytes, &used);
    if (GetParam().loads) {
        // This holds for padded files as well, since padding moves the end chunk and the end of
        // the file by the same amount.
        EXPECT_EQ(used, bytes.size() - 8) << "the offset of the end chunk";
        EXPECT_EQ(loc->objectCount, 1);
        EXPECT_EQ(loc->entityCount, 4);
        EXPECT_GT(loc->lightmaps.sheetCount, 0u);
    } else {
        EXPECT_EQ(used, 0u);
        EXPECT_EQ(loc->objectCount, 0);
        EXPECT_EQ(loc->entityCount, 0);
        EXPECT_EQ(loc->lightmaps.sheetCount, 0u);
    }
}

// In the "Long" cases no bytes are added, so the chunk claims the start of its neighbour: 4 bytes
// take the next magic, and 8 take the whole next header. The walk then goes on at a place where no
// chunk begins.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocationDeclaredSizes,
    ::testing::Values(
        DeclaredSizeCase{"asWritten", [] { return EncodeLocation(SampleWithLightmaps()); }, true},
        DeclaredSizeCase{"objectsShort", [] { return WithChunkSize("HLST", -1, false); }, false},
        DeclaredSizeCase{"objectsLong", [] { return WithChunkSize("HLST", 4, false); }, false},
        DeclaredSizeCase{"objectsPadded", [] { return WithChunkSize("HLST", 6, true); }, true},
        DeclaredSizeCase{"entitiesShort", [] { return WithChunkSize("HLEN", -1, false); }, false},
        DeclaredSizeCase{"entitiesLong", [] { return WithChunkSize("HLEN", 8, false); }, false},
        DeclaredSizeCase{"entitiesPadded", [] { return WithChunkSize("HLEN", 3, true); }, true},
        DeclaredSizeCase{"lightmapsShort", [] { return WithChunkSize("HLLM", -1, false); }, false},
        DeclaredSizeCase{"lightmapsPadded", [] { return WithChunkSize("HLLM", 12, true); }, true},
        DeclaredSizeCase{"modelShort", [] { return WithChunkSize("HMDL", -1, false); }, false},
        // A model block that runs past the end of its object list.
        DeclaredSizeCase{"modelBeyondItsList", [] { return WithChunkSize("HMDL", 5, true); },
                         false},
        // The file's own size ends before its end chunk.
        DeclaredSizeCase{"fileShort",
                         [] {
                             std::vector<uint8_t> b = EncodeLocation(SampleWithLightmaps());
                             // Takes off exactly the length of the end chunk. The bytes themselves
                             // stay, so only the declared size can make the parse fail.
                             SetSizeField(&b, 0, SizeField(b, 0) - 8);
                             return b;
                         },
                         false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LocationParse, MaxCountsAreAccepted) {
    auto loc = Parsed(WithCount("HLEN", 512));
    EXPECT_EQ(loc->entityCount, 512);
    auto objects = Parsed(WithCount("HLST", 512));
    EXPECT_EQ(objects->objectCount, 512);
}

TEST(LocationParse, EveryTruncationFails) {
    LocationData d = Sample();
    d.objects.resize(1);
    const std::vector<uint8_t> bytes = EncodeLocation(d);
    // One Location takes all the failed parses in turn, so each failure must also leave it fit for
    // the next call.
    auto loc = std::make_unique<Location>();
    // The longest cut is size - 5 bytes, which keeps three of the four letters of the end magic.
    // The sum is written on the left because a subtraction from an unsigned size could wrap
    // around.
    for (size_t n = 0; n + 4 < bytes.size(); ++n) {
        // A copy of exactly n bytes, so reading past it is caught by AddressSanitizer.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_EQ(loc->Parse(cut.empty() ? nullptr : cut.data(), static_cast<uint32_t>(n)), 0u)
            << n << " bytes";
    }
}

// The store's records are only ever kept for the geometry they were made for.
TEST(LocationLightmaps, StoreFollowsTheFile) {
    LocationData d = Sample();
    d.entities.push_back(Entity("light02", {0, 3, 0}, "dist=50"));
    const std::vector<uint8_t> baked = EncodeBakedLocation(d, 0.5f);
    ASSERT_FALSE(baked.empty());
    auto loc = Parsed(baked);
    // Corners gives a null pointer for an object without records, so this shows that both objects
    // got theirs from the chunk.
    ASSERT_NE(loc->lightmaps.Corners(0), nullptr);
    ASSERT_NE(loc->lightmaps.Corners(1), nullptr);
    EXPECT_GT(loc->lightmaps.sheetCount, 0u);
    EXPECT_EQ(loc->lightmaps.lightCount, 0u) << "reading a chunk gathers no lights";

    // A file without "HLLM" empties the store.
    const std::vector<uint8_t> plain = EncodeLocation(d);
    // Parsed into the same Location on purpose: the sheets and records of the baked file must go
    // although the new file does not mention lightmaps.
    ASSERT_NE(loc->Parse(plain.data(), static_cast<uint32_t>(plain.size())), 0u);
    EXPECT_EQ(loc->lightmaps.Corners(0), nullptr);
    EXPECT_EQ(loc->lightmaps.sheetCount, 0u);
    // An empty store still reports 18 bytes, not 0.
    EXPECT_EQ(loc->lightmaps.DataSize(), 18u);
}

TEST(LocationLightmaps, MismatchedRecordsAreDropped) {
    LocationData d = Sample();
    d.entities.push_back(Entity("light02", {0, 3, 0}, "dist=50"));
    LocationData data = d;
    data.lightmapChunk.clear();
    // The chunk holds records for objects 0 and 1; the file's object 1 now has one triangle
    // fewer, and an extra record points past the object list.
    const std::vector<uint8_t> baked = EncodeBakedLocation(d, 0.5f);
    auto source = Parsed(baked);
    // The file has only objects 0 and 1, so a record for index 7 belongs to none of them.
    source->lightmaps.corners[7].assign(6, LightmapCorner{0, 0.5f, 0.5f});
    data.lightmapChunk = EncodeLightmapChunk(source->lightmaps);
    // The three lists of the frame run in parallel and are shortened together, which keeps the
    // model valid. It now has 11 triangles while its record was made for 12, so the record is
    // refused but the file still loads.
    data.objects[1].model.frames[0].triangles.pop_back();
    data.objects[1].model.frames[0].texTriangles.pop_back();
    data.objects[1].model.frames[0].normals.pop_back();
    auto loc = Parsed(EncodeLocation(data));
    // Records are judged object by object: the unchanged floor keeps its own while the other two
    // are dropped.
    EXPECT_NE(loc->lightmaps.Corners(0), nullptr);
    EXPECT_EQ(loc->lightmaps.Corners(1), nullptr);
    EXPECT_EQ(loc->lightmaps.Corners(7), nullptr);
}

TEST(LocationLoad, ThroughThePackageSystem) {
    namespace fs = std::filesystem;
    const fs::path folder = "locationtest_data";
    // A failed ASSERT leaves the test before the clean-up at its end, so a folder from an earlier
    // run may still be here.
    fs::remove_all(folder);
    fs::create_directories(folder / "levels");
    ASSERT_TRUE(WriteLocation((folder / "levels" / "01.hlc").string(), Sample()));
    PackageSystem packages;
    std::snprintf(packages.folder, sizeof(packages.folder), "%s", folder.string().c_str());
    auto loc = std::make_unique<Location>();
    EXPECT_FALSE(loc->Load(nullptr, "levels\\01.hlc"));
    EXPECT_FALSE(loc->Load(&packages, "levels\\02.hlc"));
    // The file was written through a filesystem path but is asked for with a backslash, so the
    // package system has to map the separator.
    ASSERT_TRUE(loc->Load(&packages, "levels\\01.hlc"));
    EXPECT_EQ(loc->objectCount, 2);
    fs::remove_all(folder);
}

// A file that fails part-way (here: its second object's model is broken) is refused by Load
// and the location already loaded stays whole, entities and name included.
TEST(LocationLoad, FailedLoadKeepsThePreviousLocation) {
    namespace fs = std::filesystem;
    // A different folder from the test above, so the two can run side by side without removing
    // each other's files.
    const fs::path folder = "locationtest_failed_data";
    fs::remove_all(folder);
    fs::create_directories(folder / "levels");
    ASSERT_TRUE(WriteLocation((folder / "levels" / "01.hlc").string(), Sample()));
    LocationData broken = Sample();
    broken.name = "Broken";
    broken.objects[1].model.frames[0].triangles[0][0] = 99;
    // The writer does not check vertex indices, so the broken model reaches the disk and the fault
    // is left for Load to find.
    ASSERT_TRUE(WriteLocation((folder / "levels" / "02.hlc").string(), broken));
    PackageSystem packages;
    std::snprintf(packages.folder, sizeof(packages.folder), "%s", folder.string().c_str());
    auto loc = std::make_unique<Location>();
    ASSERT_TRUE(loc->Load(&packages, "levels\\01.hlc"));
    EXPECT_FALSE(loc->Load(&packages, "levels\\02.hlc"));
    // The refused file is named "Broken", so a name taken over before the failure would show here.
    EXPECT_STREQ(loc->name, "Sample level");
    EXPECT_EQ(loc->objectCount, 2);
    EXPECT_EQ(loc->entityCount, 4);
    // Reads through the last entity's pointer, so not just the count but the entity itself must
    // have survived the failed load.
    EXPECT_STREQ(loc->entities[3]->name, "key_b");
    fs::remove_all(folder);
}

}  // namespace
