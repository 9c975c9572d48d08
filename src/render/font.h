// In-memory fonts: 224 glyphs (codes 32-255) of 4-bit coverage.
#pragma once

#include <cstdint>

struct GLYPH {
    int32_t glyph_width = 0;
    int32_t row_bytes = 0;
    int32_t left_gap = 0;
    int32_t right_gap = 0;
    uint8_t* pixels = nullptr;
};

struct FONT {
    int32_t cell_height = 0;
    GLYPH glyphs[256];
};

// File names of the seven font slots.
extern const char* const FONT_FILE_NAMES[7];
