// SPDX-License-Identifier: GPL-3.0-or-later
// Text panels: the font cell order, label storage and the triangle list build.
#include "base/TextPanel.h"

#include "base/ModelVertex.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr float kCellPixels = static_cast<float>(kFontCellPixels);
constexpr float kFontWidth = kFontColumns * kCellPixels;   // 512
constexpr float kFontHeight = kFontRows * kCellPixels;     // 256
constexpr int kVerticesPerGlyph = 6;

// Character to cell, filled once from the cell order (first match wins).
struct GlyphTable {
    // A character without a cell in the order keeps 0 and is drawn as cell 0.
    uint8_t cell[256] = {};
    GlyphTable() {
        // Cell 0 is a real cell, so a zero in the table cannot tell whether a character was
        // already placed.
        bool seen[256] = {};
        for (int i = 0; i < kFontCellCount; ++i) {
            const uint8_t c = kFontCellOrder[i];
            if (!seen[c]) {
                seen[c] = true;
                cell[c] = static_cast<uint8_t>(i);
            }
        }
    }
};

const GlyphTable kGlyphs;

// Build's memory starts unconstructed, so a field added to ModelVertex must be set here as well.
void SetVertex(ModelVertex* v, float x, float y, float z, float s, float t) {
    v->position.x = x;
    v->position.y = y;
    v->position.z = z;
    v->normal.x = 0.0f;
    v->normal.y = 0.0f;
    v->normal.z = 1.0f;
    v->u = s;
    v->v = t;
}

// Stores cell numbers, not characters, and no terminator: length alone bounds what Build reads.
// The caller keeps length within kMaxLabelGlyphs.
void SetGlyphs(TextLabel* label, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        label->glyphs[i] = TextPanel::GlyphFor(static_cast<uint8_t>(text[i]));
    }
    label->length = static_cast<int32_t>(length);
}

}  // namespace

TextPanel::TextPanel() { labels = new TextLabel[kMaxPanelLabels](); }

TextPanel::~TextPanel() { Release(); }

// Leaves labels null and the counts untouched, so no label may be set and nothing built until
// Clear allocates again. The vertices come from raw operator new and need the matching operator
// delete.
void TextPanel::Release() {
    delete[] labels;
    labels = nullptr;
    ::operator delete(vertices);
    vertices = nullptr;
}

// The vertex buffer goes too, so a pointer to it taken earlier dangles; the next Build allocates a
// new one.
void TextPanel::Clear() {
    Release();
    labels = new TextLabel[kMaxPanelLabels]();
    labelCount = 0;
    triangleCount = 0;
}

uint8_t TextPanel::GlyphFor(uint8_t character) { return kGlyphs.cell[character]; }

// Returns the index SetLabel takes, or -1. A text that is too long is refused here, while SetLabel
// cuts it. An empty text still takes a slot, which can be filled later. The scale argument is
// ignored.
int TextPanel::AddLabel(const char* text, float x, float y, float width, float size, float /*scale*/,
                        int32_t alignment) {
    if (labelCount >= kMaxPanelLabels || text == nullptr) {
        return -1;
    }
    const size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(kMaxLabelGlyphs)) {
        return -1;
    }
    TextLabel* label = &labels[labelCount];
    label->x = x;
    label->y = y;
    label->width = width;
    label->size = size;
    label->alignment = alignment;
    SetGlyphs(label, text, length);
    return labelCount++;
}

// Position, size and alignment stay, and the change shows after the next Build. The index is
// checked against the capacity, not labelCount. An empty text hides the label.
void TextPanel::SetLabel(int index, const char* text) {
    if (index < 0 || index >= kMaxPanelLabels || text == nullptr) {
        return;
    }
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(kMaxLabelGlyphs)) {
        length = kMaxLabelGlyphs;
    }
    SetGlyphs(&labels[index], text, length);
}

void TextPanel::SetLabelf(int index, const char* format, ...) {
    if (format == nullptr) {
        return;
    }
    // Cut twice: to this buffer, then by SetLabel to kMaxLabelGlyphs.
    char buffer[kLabelFormatBytes];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0) {
        return;
    }
    SetLabel(index, buffer);
}

uint32_t TextPanel::Build() {
    if (vertices == nullptr) {
        // Left unconstructed: every vertex Build uses has all its fields written first, so only
        // the pages of the characters in use are ever touched, not the whole 1.3 MB.
        vertices = static_cast<ModelVertex*>(::operator new(sizeof(ModelVertex) * kPanelVertexCapacity));
    }
    int count = 0;
    // Goes through all slots, not just labelCount, because SetLabel may fill one that AddLabel
    // never gave out.
    for (int l = 0; l < kMaxPanelLabels; ++l) {
        const TextLabel& label = labels[l];
        if (label.length <= 0) {
            continue;
        }
        const float lineWidth = static_cast<float>(label.length) * label.size * kGlyphAdvance;
        float offset = 0.0f;
        if (label.alignment == TEXT_ALIGN_CENTRE) {
            offset = label.width / 2.0f - lineWidth / 2.0f;
        } else if (label.alignment == TEXT_ALIGN_RIGHT) {
            offset = label.width - lineWidth;
        }
        for (int i = 0; i < label.length; ++i) {
            // A glyph is written whole or not at all.
            if (count + kVerticesPerGlyph > kPanelVertexCapacity) {
                break;
            }
            const int g = label.glyphs[i];
            const int column = g % kFontColumns;
            const int row = g / kFontColumns;
            const float left = static_cast<float>(column) * kCellPixels / kFontWidth;
            const float right = (static_cast<float>(column) * kCellPixels + kCellPixels) / kFontWidth;
            // v falls from 1 at the top of the font image: row 0 spans 1 down to 1 - 1/kFontRows,
            // and the last row ends at 0.
            const float top = static_cast<float>(kFontRows - row) * kCellPixels / kFontHeight;
            const float bottom = static_cast<float>(kFontRows - 1 - row) * kCellPixels / kFontHeight;
            const float x0 = label.x + offset;
            const float x1 = x0 + label.size;
            const float y0 = label.y;
            const float y1 = label.y + label.size;
            const float z = label.z;
            ModelVertex* v = vertices + count;
            // Two triangles with the same winding share the diagonal between (x0, y0) and (x1,
            // y1). The smaller y takes the top of the cell, so y grows downwards on the panel.
            SetVertex(v + 0, x0, y0, z, left, top);
            SetVertex(v + 1, x0, y1, z, left, bottom);
            SetVertex(v + 2, x1, y1, z, right, bottom);
            SetVertex(v + 3, x1, y1, z, right, bottom);
            SetVertex(v + 4, x1, y0, z, right, top);
            SetVertex(v + 5, x0, y0, z, left, top);
            count += kVerticesPerGlyph;
            // Must match the step used for lineWidth, or centred and right-aligned lines shift.
            offset += label.size * kGlyphAdvance;
        }
    }
    // Exact, as count grows by six: 5 glyphs give 30 vertices and 10 triangles.
    triangleCount = static_cast<uint32_t>(count / 3);
    return triangleCount;
}
