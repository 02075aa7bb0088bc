// SPDX-License-Identifier: GPL-3.0-or-later
// Text panels: cell mapping of characters, alignment offsets, the six vertices of a character
// with their texture coordinates, label limits and the vertex buffer's capacity.
#include "base/TextPanel.h"

#include "world/Model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A cell is a zero-based index into the font texture, 16 cells to a row: 'b' in cell 81 sits at 5
// x 16 + 1. The character is a uint8_t so that codes above 127, such as 0xA3, do not turn
// negative.
struct GlyphCase {
    const char* label;
    uint8_t character;
    uint8_t cell;
};

class TextPanelGlyphs : public ::testing::TestWithParam<GlyphCase> {};

// GlyphFor is called on the class, without a panel, so the mapping cannot depend on the labels a
// panel holds.
TEST_P(TextPanelGlyphs, MapsCharacterToCell) {
    EXPECT_EQ(TextPanel::GlyphFor(GetParam().character), GetParam().cell);
}

// The rows sit mostly at the ends of runs, where an offset that is off by one would show: 'P' and
// 'Q' straddle cells 15 and 16, and 'z' ends the lower case at 105. Tab, backquote and 0xFF have
// no cell of their own and fall back to 0, which is also the cell of 'A'. The labels become test
// names, so they must stay unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cells, TextPanelGlyphs,
    ::testing::Values(GlyphCase{"A", 'A', 0}, GlyphCase{"P", 'P', 15}, GlyphCase{"Q", 'Q', 16},
                      GlyphCase{"colon", ':', 31}, GlyphCase{"one", '1', 32},
                      GlyphCase{"zero", '0', 41}, GlyphCase{"pound", 0xA3, 44},
                      GlyphCase{"caret", '^', 47}, GlyphCase{"at", '@', 53},
                      GlyphCase{"backslash", '\\', 60}, GlyphCase{"bar", '|', 61},
                      GlyphCase{"copyright", 0xA9, 63}, GlyphCase{"comma", ',', 64},
                      GlyphCase{"degree", 0xB0, 70}, GlyphCase{"middle_dot", 0xB7, 71},
                      GlyphCase{"space", ' ', 72}, GlyphCase{"bullet", 0x95, 73},
                      GlyphCase{"a", 'a', 80}, GlyphCase{"p", 'p', 95},
                      GlyphCase{"q", 'q', 96}, GlyphCase{"z", 'z', 105},
                      GlyphCase{"tab", '\t', 0}, GlyphCase{"backquote", '`', 0},
                      GlyphCase{"high", 0xFF, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The label stores cells, not character codes: "a b" is kept as 80, 72, 81. A space takes a cell
// like any other character, so it counts towards the length.
TEST(TextPanel, TextBecomesCells) {
    TextPanel panel;
    ASSERT_EQ(panel.AddLabel("a b", 0, 0, 0, 10, 1, TEXT_ALIGN_LEFT), 0);
    ASSERT_EQ(panel.labels[0].length, 3);
    EXPECT_EQ(panel.labels[0].glyphs[0], 80);
    EXPECT_EQ(panel.labels[0].glyphs[1], 72);
    EXPECT_EQ(panel.labels[0].glyphs[2], 81);
}

// A line is n x size x 0.8 wide. Centring puts its start at x + (width - line) / 2, right
// alignment at x + width - line.
struct AlignCase {
    const char* label;
    const char* text;
    float x;
    float width;
    float size;
    int32_t alignment;
    float firstLeft;  // left edge of the first character
};

class TextPanelAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextPanelAlignment, FirstCharacterStartsAtOffset) {
    const AlignCase& c = GetParam();
    TextPanel panel;
    ASSERT_EQ(panel.AddLabel(c.text, c.x, 20, c.width, c.size, 1, c.alignment), 0);
    // The text must not be empty: with n at 0 the index of the last character, 6 * (n - 1), would
    // wrap round to a huge number.
    const uint32_t n = static_cast<uint32_t>(std::string(c.text).size());
    // Build returns triangles, not vertices or characters: two for each character's square.
    ASSERT_EQ(panel.Build(), 2 * n);
    EXPECT_FLOAT_EQ(panel.vertices[0].position.x, c.firstLeft);
    // Every later character advances by 0.8 x size.
    const ModelVertex& last = panel.vertices[6 * (n - 1)];
    // This one is compared with a tolerance because steps of 0.8 x size are not exact in floating
    // point.
    EXPECT_NEAR(last.position.x, c.firstLeft + static_cast<float>(n - 1) * c.size * 0.8f, 1e-3);
}

// "LOADING" at size 10 is 7 x 8 = 56 wide, so it starts at (800 - 56) / 2 = 372. "AB" is 16 wide
// in a box of 50 at 100: 100 + 17 = 117. Ten characters of size 8 take 64, which puts the
// right-aligned start at 5 + 80 - 64 = 21. The last row fills its 80 exactly, so its offset is 0
// and it starts at x itself.
INSTANTIATE_TEST_SUITE_P(
    Offsets, TextPanelAlignment,
    ::testing::Values(AlignCase{"left", "HELLO", 12, 800, 12, TEXT_ALIGN_LEFT, 12},
                      AlignCase{"centred_loading", "LOADING", 0, 800, 10, TEXT_ALIGN_CENTRE, 372},
                      AlignCase{"centred_shifted", "AB", 100, 50, 10, TEXT_ALIGN_CENTRE, 117},
                      AlignCase{"right_ten_of_eight", "0123456789", 5, 80, 8, TEXT_ALIGN_RIGHT, 21},
                      AlignCase{"right_too_long", "ABCDEFGHIJ", 710, 80, 10, TEXT_ALIGN_RIGHT, 710}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TextPanel, CharacterIsSixVerticesOverItsCell) {
    TextPanel panel;
    // 'b' is cell 81: column 1, row 5.
    panel.AddLabel("b", 100, 50, 0, 16, 1, TEXT_ALIGN_LEFT);
    ASSERT_EQ(panel.Build(), 2u);
    // The texture is measured as 512 x 256 with cells of 32, which gives 16 columns and 8 rows.
    // The t coordinate runs upwards, so row 5 has its top edge at (8 - 5) x 32 / 256 and its
    // bottom edge one cell lower.
    const float left = 32.0f / 512, right = 64.0f / 512;
    const float top = 3 * 32.0f / 256, bottom = 2 * 32.0f / 256;
    struct Expected {
        float x, y, s, t;
    };
    // The two triangles share the diagonal from top left to bottom right and wind the same way.
    // The square is the full size wide, 16 here, although the next character would start only 12.8
    // further on, so neighbouring squares overlap.
    const Expected expected[6] = {{100, 50, left, top},     {100, 66, left, bottom},
                                  {116, 66, right, bottom}, {116, 66, right, bottom},
                                  {116, 50, right, top},    {100, 50, left, top}};
    for (int i = 0; i < 6; ++i) {
        const ModelVertex& v = panel.vertices[i];
        EXPECT_FLOAT_EQ(v.position.x, expected[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(v.position.y, expected[i].y) << "vertex " << i;
        EXPECT_FLOAT_EQ(v.position.z, 0.0f) << "vertex " << i;
        EXPECT_FLOAT_EQ(v.normal.x, 0.0f);
        EXPECT_FLOAT_EQ(v.normal.y, 0.0f);
        EXPECT_FLOAT_EQ(v.normal.z, 1.0f);
        EXPECT_FLOAT_EQ(v.u, expected[i].s) << "vertex " << i;
        EXPECT_FLOAT_EQ(v.v, expected[i].t) << "vertex " << i;
    }
}

// Vertex 0 of a character is its top left corner and vertex 2 its bottom right, so these two give
// all four edges of a cell. 'z' is the second character and starts at vertex 6.
TEST(TextPanel, CellCornersForFirstAndLastRows) {
    TextPanel panel;
    panel.AddLabel("Az", 0, 0, 0, 10, 1, TEXT_ALIGN_LEFT);  // cells 0 and 105
    panel.Build();
    EXPECT_FLOAT_EQ(panel.vertices[0].u, 0.0f);
    EXPECT_FLOAT_EQ(panel.vertices[0].v, 1.0f);
    EXPECT_FLOAT_EQ(panel.vertices[2].u, 32.0f / 512);
    EXPECT_FLOAT_EQ(panel.vertices[2].v, 7 * 32.0f / 256);
    // Cell 105: column 9, row 6.
    EXPECT_FLOAT_EQ(panel.vertices[6].u, 9 * 32.0f / 512);
    EXPECT_FLOAT_EQ(panel.vertices[6].v, 2 * 32.0f / 256);
    EXPECT_FLOAT_EQ(panel.vertices[8].u, 10 * 32.0f / 512);
    EXPECT_FLOAT_EQ(panel.vertices[8].v, 1 * 32.0f / 256);
}

TEST(TextPanel, AddLabelRefusals) {
    TextPanel panel;
    EXPECT_EQ(panel.AddLabel(nullptr, 0, 0, 0, 10, 1, 0), -1);
    // The longest text accepted is 1023 characters. A longer one is refused whole, not cut, and a
    // refusal uses up no label.
    EXPECT_EQ(panel.AddLabel(std::string(1024, 'A').c_str(), 0, 0, 0, 10, 1, 0), -1);
    EXPECT_EQ(panel.labelCount, 0);
    EXPECT_EQ(panel.AddLabel(std::string(1023, 'A').c_str(), 0, 0, 0, 10, 1, 0), 0);
    // Label 0 is already taken, so the loop fills 1 to 63 and the panel holds 64 labels. Each call
    // returns the index of the label it added.
    for (int i = 1; i < 64; ++i) {
        ASSERT_EQ(panel.AddLabel("X", 0, 0, 0, 10, 1, 0), i);
    }
    EXPECT_EQ(panel.AddLabel("X", 0, 0, 0, 10, 1, 0), -1);
    EXPECT_EQ(panel.labelCount, 64);
}

TEST(TextPanel, SetLabelKeepsPlacementAndReachesUnaddedLabels) {
    TextPanel panel;
    panel.AddLabel("OLD", 30, 40, 100, 12, 1, TEXT_ALIGN_RIGHT);
    panel.SetLabel(0, "NEWER");
    EXPECT_EQ(panel.labels[0].length, 5);
    EXPECT_EQ(panel.labels[0].x, 30.0f);
    EXPECT_EQ(panel.labels[0].alignment, TEXT_ALIGN_RIGHT);
    // Label 5 was never added: it takes text at its zeroed place with size 0.
    panel.SetLabel(5, "HI");
    // Setting text does not count as adding, yet Build still draws label 5: 5 + 2 characters make
    // 14 triangles. Build therefore cannot stop at labelCount.
    EXPECT_EQ(panel.labelCount, 1);
    EXPECT_EQ(panel.Build(), 14u);
    // "NEWER" takes ten triangles, or 30 vertices, so vertex 30 is the first corner of "HI".
    // Vertex 32 is the opposite corner and has the same x because the size is 0.
    EXPECT_FLOAT_EQ(panel.vertices[10 * 3].position.x, 0.0f);
    EXPECT_FLOAT_EQ(panel.vertices[10 * 3 + 2].position.x, 0.0f);
    // Ignored: index 64 and up, negative, null text.
    panel.SetLabel(64, "X");
    panel.SetLabel(-1, "X");
    panel.SetLabel(0, nullptr);
    EXPECT_EQ(panel.labels[0].length, 5);
}

TEST(TextPanel, SetLabelfIsBoundedByItsBuffer) {
    TextPanel panel;
    panel.SetLabelf(0, "Polys: %i", 1234);
    EXPECT_EQ(panel.labels[0].length, 11);
    // Longer output is cut to 255 characters, and the last one kept is still a whole 'Q' rather
    // than a stray terminator.
    panel.SetLabelf(1, "%s", std::string(1000, 'Q').c_str());
    EXPECT_EQ(panel.labels[1].length, 255);
    EXPECT_EQ(panel.labels[1].glyphs[254], TextPanel::GlyphFor('Q'));
}

// Unlike AddLabel, which refuses 1024 characters, SetLabel cuts the text and can fill all 1024
// glyphs.
TEST(TextPanel, SetLabelCutsTextToItsGlyphs) {
    TextPanel panel;
    panel.SetLabel(0, std::string(5000, 'A').c_str());
    EXPECT_EQ(panel.labels[0].length, 1024);
}

TEST(TextPanel, BuildNeverPassesItsVertexBuffer) {
    TextPanel panel;
    const std::string line(1000, 'A');
    // Ten lines are needed because a single label cannot hold enough text to reach the limit. The
    // 6,826 characters that fit take 40,956 vertices; characters past them are dropped.
    for (int i = 0; i < 10; ++i) {
        panel.AddLabel(line.c_str(), 0, 0, 0, 1, 1, 0);
    }
    // 10,000 characters; room for 6,826.
    EXPECT_EQ(panel.Build(), 6826u * 2);
}

TEST(TextPanel, ClearEmptiesLabelsAndTriangles) {
    TextPanel panel;
    panel.AddLabel("ABC", 0, 0, 0, 10, 1, 0);
    panel.Build();
    panel.Clear();
    EXPECT_EQ(panel.labelCount, 0);
    EXPECT_EQ(panel.triangleCount, 0u);
    // The lengths have to be emptied as well as the count, since Build also draws labels beyond
    // labelCount.
    EXPECT_EQ(panel.labels[0].length, 0);
    EXPECT_EQ(panel.Build(), 0u);
    EXPECT_EQ(panel.AddLabel("D", 0, 0, 0, 10, 1, 0), 0);
}

}  // namespace
