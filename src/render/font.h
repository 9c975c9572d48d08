// In-memory fonts (224 glyphs of 4-bit coverage, codes 32-255), the set of
// seven font slots, and text measured and drawn on a surface.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "render/surface.h"

class FOLDER;

struct GLYPH {
    int32_t glyph_width = 0;
    int32_t row_bytes = 0;
    int32_t left_gap = 0;
    int32_t right_gap = 0;
    uint8_t* pixels = nullptr;  // owned by the FONT
};

struct FONT {
    FONT() = default;
    ~FONT();
    FONT(const FONT&) = delete;
    FONT& operator=(const FONT&) = delete;

    int32_t cell_height = 0;
    GLYPH glyphs[256];
};

namespace render {

constexpr int FONT_SLOT_COUNT = 7;

// The seven font slots. Each slot owns the font loaded into it; the table
// itself exists from open_table until close.
class FontSet {
public:
    // Makes the table of empty slots; false when it cannot be allocated.
    bool open_table();
    // Frees every font and the table.
    void close();
    bool has_table() const { return slots != nullptr; }
    // The font in slot, or null (no table, empty slot, slot out of range).
    const FONT* font(int slot) const;

    // Loads the slot's font file from folder: 0, or GFX_FONT_MISSING,
    // GFX_FONT_NO_MEMORY, GFX_FONT_SHORT, GFX_GLYPH_NO_MEMORY.
    int load(const FOLDER* folder, int slot);
    // Empties the slot; nothing when it is empty already.
    void free(int slot);

private:
    using Slots = std::array<std::unique_ptr<FONT>, FONT_SLOT_COUNT>;
    std::unique_ptr<Slots> slots;
};

// The measurements give GFX_NOT_OPEN when the surface is not ready, and 0
// for an empty slot or a null text.
int font_height(const Surface& surface, const FontSet& fonts, int slot);
int text_width(const Surface& surface, const FontSet& fonts, int slot, const char* text);
int char_gap(const Surface& surface, const FontSet& fonts, int slot, const char* text, int p);
// 0, GFX_NOT_OPEN, GFX_NO_TEXT or GFX_EMPTY_SLOT.
int draw_text(Surface& surface, const FontSet& fonts, int16_t x, int16_t y, int slot,
              uint16_t colour, const char* text);

}  // namespace render

// File names of the seven font slots.
extern const char* const FONT_FILE_NAMES[render::FONT_SLOT_COUNT];
