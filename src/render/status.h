// Status codes of the graphics operations (0 is success).
#pragma once

enum : int {
    GFX_OK = 0,
    GFX_NO_WINDOW = 1,
    GFX_NO_BUFFER = 2,
    GFX_NOT_OPEN = 3,
    GFX_NO_FONT_TABLE = 6,
    GFX_FONT_MISSING = 7,
    GFX_FONT_NO_MEMORY = 8,
    GFX_FONT_SHORT = 9,
    GFX_GLYPH_NO_MEMORY = 11,
    GFX_NO_TEXT = 12,
    GFX_EMPTY_SLOT = 13,
};
