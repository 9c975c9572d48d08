// Lines, rectangles, fills, dithered gradients and blends on a surface.
#pragma once

#include <cstdint>

#include "render/surface.h"

// Line styles: only bit 0 counts (set: solid, clear: 4 drawn, 2 skipped).
enum : int {
    LINE_SOLID = 1,
    LINE_DASHED = 2,
};
// Rectangle modes: the lowest set bit of the low 8 is the one drawn.
enum : int {
    RECT_DASHED_OUTLINE = 0x01,
    RECT_OUTLINE = 0x02,
    RECT_FILL = 0x04,
    RECT_GRADIENT_TO_RIGHT = 0x08,
    RECT_GRADIENT_TO_LEFT = 0x10,
    RECT_GRADIENT_TO_BOTTOM = 0x20,
    RECT_GRADIENT_TO_TOP = 0x40,
    RECT_BLEND = 0x80,
};
// In a gradient's colour2: take that end from the pixel being overwritten.
constexpr uint16_t COLOUR_UNDERNEATH = 0x8000;

namespace render {

// Clamps the four values into the surface, orders them and grows the dirty
// rectangle by the box. The surface must be ready.
void clip_and_mark(Surface& surface, int16_t& x0, int16_t& y0, int16_t& x1, int16_t& y1);
// 0, or GFX_NOT_OPEN when the surface is not ready.
int draw_line(Surface& surface, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int style,
              uint16_t colour);
int draw_rect(Surface& surface, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int flags,
              uint16_t colour1, uint16_t colour2);
uint16_t scale_colour(uint16_t colour, int16_t percent, bool five_six_five);

}  // namespace render
