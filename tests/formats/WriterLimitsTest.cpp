// SPDX-License-Identifier: GPL-3.0-or-later
// The model and location writers refuse what their formats cannot hold: a count past 16 bits
// would be cut and the file read as something else. They write nothing then; counts the
// format holds but the reader refuses are written as given (the reader tests need them).
#include "base/ByteWriter.h"
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "world/Location.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Pushes one count at a time past its limit and checks that the model and location writers refuse
// it without leaving partial output. The value is 65536, one more than 16 bits can hold; cut to 16
// bits it would be stored as 0. The parameterized test starts from a valid box model and lets each
// case spoil it, then tries the check, the encoder, the block writer and a whole location in turn.
// The remaining tests cover the largest count that fits and the location's own lists.
constexpr size_t kPast16Bits = 0x10000;

struct ModelLimitCase {
    const char* label;
    std::function<void(ModelData*)> edit;
};

void PrintTo(const ModelLimitCase& c, std::ostream* os) {
    *os << c.label;
}

class ModelWriterLimits : public ::testing::TestWithParam<ModelLimitCase> {};

TEST_P(ModelWriterLimits, RefusesAndWritesNothing) {
    ModelData model = BoxModel({0, 0, 0}, {1, 1, 1});
    GetParam().edit(&model);
    EXPECT_FALSE(ModelFits(model));
    EXPECT_TRUE(EncodeModel(model).empty());
    ByteWriter out;
    // The byte already in the writer shows that a refusal leaves the caller's earlier output as it
    // was: the size must still be 1, neither more nor 0.
    out.U8(7);
    EXPECT_FALSE(WriteModelBlock(&out, model));
    EXPECT_EQ(out.bytes.size(), 1u);
    LocationData location;
    // One object with an unfit model is enough to refuse the whole location.
    location.objects = {{"object", "texture.tga", model}};
    EXPECT_TRUE(EncodeLocation(location).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ModelWriterLimits,
    ::testing::Values(
        ModelLimitCase{"positions",
                       [](ModelData* m) { m->frames[0].positions.resize(kPast16Bits); }},
        ModelLimitCase{"triangles",
                       [](ModelData* m) { m->frames[0].triangles.resize(kPast16Bits); }},
        ModelLimitCase{"textureCoordinates",
                       [](ModelData* m) { m->frames[0].texCoords.resize(kPast16Bits); }},
        ModelLimitCase{"textureTriangles",
                       [](ModelData* m) { m->frames[0].texTriangles.resize(kPast16Bits); }},
        ModelLimitCase{"laterFramePositions",
                       [](ModelData* m) {
                           // The first frame stays valid and only its copy grows, so a check that
                           // looked at frame 0 alone would miss this case.
                           m->frames.push_back(m->frames[0]);
                           m->frames[1].positions.resize(kPast16Bits);
                       }},
        ModelLimitCase{"frames", [](ModelData* m) { m->frames.resize(kPast16Bits, m->frames[0]); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ModelWriterLimits, LargestCountsAreWritten) {
    ModelData model = BoxModel({0, 0, 0}, {1, 1, 1});
    // 65535 is the largest count 16 bits can hold.
    model.frames[0].positions.resize(kPast16Bits - 1);
    EXPECT_TRUE(ModelFits(model));
    EXPECT_FALSE(EncodeModel(model).empty());
}

TEST(LocationWriterLimits, RefusesEntityAndObjectCountsPast16Bits) {
    LocationData many;
    many.entities.resize(kPast16Bits);
    EXPECT_TRUE(EncodeLocation(many).empty());
    ByteWriter out;
    EXPECT_FALSE(WriteEntityList(&out, many.entities));
    EXPECT_TRUE(out.bytes.empty());
    LocationData objects;
    // Each object is valid by itself, so only their number can cause the refusal.
    objects.objects.resize(kPast16Bits, {"o", "t.tga", BoxModel({0, 0, 0}, {1, 1, 1})});
    EXPECT_FALSE(WriteObjectList(&out, objects.objects));
    EXPECT_TRUE(out.bytes.empty());
}

TEST(LocationWriterLimits, CountsPastTheReadersLimitAreWrittenForItToRefuse) {
    LocationData d;
    // One more than the reader takes but still within 16 bits, so the writer must accept it and
    // Parse must return 0.
    d.entities.resize(kMaxLocationEntities + 1);
    const std::vector<uint8_t> bytes = EncodeLocation(d);
    ASSERT_FALSE(bytes.empty());
    Location location;
    EXPECT_EQ(location.Parse(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
}

}  // namespace
