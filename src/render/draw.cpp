// Lines, rectangles, fills, dithered gradients and blends in the back buffer.
#include "render/draw.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

#include "render/colour.h"
#include "render/status.h"

namespace render {

namespace {

// From the pixel after a row's last pixel to the first pixel of the next row.
uint16_t* next_row(const Surface& surface, uint16_t* after_last, int width) {
    // The stride is in bytes and a pixel takes two: with a stride of 1280 and a width of 100, the
    // jump is 1080 bytes.
    const ptrdiff_t jump = surface.stride - 2 * static_cast<ptrdiff_t>(width);
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(after_last) + jump);
}

// Pixels go out as 32-bit words holding the colour twice. Where the
// library's wide-character fill works on 32-bit units it does exactly that,
// with the widest stores the machine has; elsewhere a plain loop does.
void fill_row(uint16_t* p, int count, uint16_t colour) {
    // A negative count would turn into a huge word count below.
    if (count <= 0) return;
    const uint32_t pair = static_cast<uint32_t>(colour) * 0x10001u;
    if (reinterpret_cast<uintptr_t>(p) % 4 != 0) {  // odd start column
        *p++ = colour;
        --count;
    }
    // Five pixels from an odd column are one single pixel and two words; four from an even column
    // are just two words.
    const size_t words = static_cast<size_t>(count) / 2;
    if constexpr (sizeof(wchar_t) == 4) {
        std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(pair), words);
    } else {
        for (size_t i = 0; i < words; ++i) std::memcpy(p + 2 * i, &pair, sizeof pair);
    }
    // The words cover an even number of pixels, so an odd count leaves the last one to be set
    // here.
    if (count % 2 != 0) p[count - 1] = colour;
}

// The first row is filled, every further row is a copy of it.
void fill_block(Surface& surface, int x0, int y0, int w, int h, uint16_t colour) {
    // Both callers' needs are met by a clipped rectangle: w and h are at least 1, and rows never
    // overlap in the copy.
    uint16_t* first = surface.pixel_at(x0, y0);
    fill_row(first, w, colour);
    uint16_t* p = first;
    for (int y = 1; y < h; ++y) {
        p = next_row(surface, p + w, w);
        std::memcpy(p, first, 2 * static_cast<size_t>(w));
    }
}

// Steps along the longer axis with an integer error term and tests each pixel against the box. The
// end points come in unclipped, since moving them to the screen's edge would change the slope.
void general_line(Surface& surface, int x0, int y0, int x1, int y1, int bx0, int by0, int bx1,
                  int by1, bool solid, uint16_t colour) {
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    int n = 0;  // dash counter: on-screen pixels only
    auto visit = [&](int x, int y) {
        if (x < bx0 || x > bx1 || y < by0 || y > by1) return;
        // Four pixels are drawn and two left out, in a cycle of six.
        if (solid || n % 6 < 4) *surface.pixel_at(x, y) = colour;
        ++n;
    };
    if (dx < dy) {
        // The loop only counts upward, so the ends are put in order; dashes therefore start at the
        // top end here and at the left end in the other branch, whichever way the caller gave the
        // line.
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int step = x1 > x0 ? 1 : -1;
        // The sign of d tells when to step sideways. For dx = 2 and dy = 5 it starts at -1, and x
        // moves by one at the second and the fourth row, ending exactly on x1.
        int d = 2 * dx - dy;
        int x = x0;
        visit(x, y0);
        for (int y = y0 + 1; y <= y1; ++y) {
            if (d >= 0) {
                x += step;
                d += 2 * (dx - dy);
            } else {
                d += 2 * dx;
            }
            visit(x, y);
        }
    } else {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int step = y1 > y0 ? 1 : -1;
        int d = 2 * dy - dx;
        int y = y0;
        visit(x0, y);
        for (int x = x0 + 1; x <= x1; ++x) {
            if (d >= 0) {
                y += step;
                d += 2 * (dy - dx);
            } else {
                d += 2 * dy;
            }
            visit(x, y);
        }
    }
}

// One channel's ideal value at position t of n steps, running from `from`
// at t = 0 to `to` at t = n - 1. A single step has no weighting: it shows
// `to`, which every caller passes as colour1's end.
int ideal(int from, int to, int t, int n) {
    if (n <= 1) return to;
    // From 0 to 248 in 5 steps, t = 1 gives 248 / 4 = 62. The division drops any fraction.
    return (from * (n - 1 - t) + to * t) / (n - 1);
}

// Each channel is worked out in 8 bits and stored in 5; the three bits lost are added to the next
// pixel of the row. A constant 62 is stored as 7, 8, 8, 8 and repeats, which averages 7.75,
// exactly 62 / 8.
void gradient(Surface& surface, int x0, int y0, int w, int h, int mode, uint16_t colour1,
              uint16_t colour2) {
    const Channels a = split(colour1);
    const Channels fixed_b = split(colour2);
    const bool underneath = (colour2 & COLOUR_UNDERNEATH) != 0;
    const bool horizontal = mode == RECT_GRADIENT_TO_RIGHT || mode == RECT_GRADIENT_TO_LEFT;
    // colour2 sits at t = 0 for TO_RIGHT and TO_BOTTOM, at t = n - 1 otherwise.
    const bool b_first = mode == RECT_GRADIENT_TO_RIGHT || mode == RECT_GRADIENT_TO_BOTTOM;
    const int n = horizontal ? w : h;

    uint16_t* p = surface.pixel_at(x0, y0);
    for (int y = 0; y < h; ++y) {
        // The remainder starts again at zero in each row, so none is carried from one row's end to
        // the next row's start.
        int error_r = 0, error_g = 0, error_b = 0;
        for (int x = 0; x < w; ++x, ++p) {
            // With the flag set, the far colour is the pixel already there, so it must be read
            // before this pass overwrites it.
            const Channels b = underneath ? split(*p) : fixed_b;
            const int t = horizontal ? x : y;
            int r, g, bl;
            if (b_first) {
                r = ideal(b.red, a.red, t, n);
                g = ideal(b.green, a.green, t, n);
                bl = ideal(b.blue, a.blue, t, n);
            } else {
                // colour1 at t = 0: run the same weighting from the far end.
                r = ideal(b.red, a.red, n - 1 - t, n);
                g = ideal(b.green, a.green, n - 1 - t, n);
                bl = ideal(b.blue, a.blue, n - 1 - t, n);
            }
            // A split channel is at most 248 and a remainder at most 7, so the sum reaches 255 at
            // the most and fits five bits after the shift.
            r += error_r;
            g += error_g;
            bl += error_b;
            if (r > 255) r = 255;
            if (g > 255) g = 255;
            if (bl > 255) bl = 255;
            *p = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (bl >> 3));
            error_r = r & 7;
            error_g = g & 7;
            error_b = bl & 7;
        }
        p = next_row(surface, p, w);
    }
}

// Mixes one third of the old pixel with two thirds of the colour. An old channel of 0 and a new
// one of 248 give 165, stored as 20 of 31.
void blend(Surface& surface, int x0, int y0, int w, int h, uint16_t colour1) {
    const Channels q = split(colour1);
    uint16_t* p = surface.pixel_at(x0, y0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++p) {
            const Channels old = split(*p);
            *p = join((old.red + 2 * q.red) / 3, (old.green + 2 * q.green) / 3,
                      (old.blue + 2 * q.blue) / 3);
        }
        p = next_row(surface, p, w);
    }
}

}  // namespace

// Clamps both corners to the screen, sorts them and widens the dirty rectangle to hold them. The
// corners are inclusive, so the result spans at least one pixel: on a screen 640 wide, 700 and 800
// both become 639.
void clip_and_mark(Surface& surface, int16_t& x0, int16_t& y0, int16_t& x1, int16_t& y1) {
    const int16_t last_x = static_cast<int16_t>(surface.screen_width - 1);
    const int16_t last_y = static_cast<int16_t>(surface.screen_height - 1);
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x0 > last_x) x0 = last_x;
    if (x1 > last_x) x1 = last_x;
    if (y0 > last_y) y0 = last_y;
    if (y1 > last_y) y1 = last_y;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // A value of -1 means nothing is marked yet; otherwise each side only moves outward, so
    // earlier marks stay covered.
    if (surface.dirty_x0 == -1 || surface.dirty_x0 > x0) surface.dirty_x0 = x0;
    if (surface.dirty_x1 == -1 || surface.dirty_x1 < x1) surface.dirty_x1 = x1;
    if (surface.dirty_y0 == -1 || surface.dirty_y0 > y0) surface.dirty_y0 = y0;
    if (surface.dirty_y1 == -1 || surface.dirty_y1 < y1) surface.dirty_y1 = y1;
}

int draw_line(Surface& surface, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int style,
              uint16_t colour) {
    if (!surface.ready()) return GFX_NOT_OPEN;
    // The clipped copies serve the dirty area and the straight cases; the original ends are kept
    // for the sloping one.
    int16_t bx0 = x0, by0 = y0, bx1 = x1, by1 = y1;
    clip_and_mark(surface, bx0, by0, bx1, by1);
    const bool solid = (style & 1) != 0;

    if (by0 == by1) {
        uint16_t* p = surface.pixel_at(bx0, by0);
        // The box is sorted and inclusive, so the count is at least 1 and dashes run from the left
        // end on screen.
        const int count = bx1 - bx0 + 1;
        if (solid) {
            fill_row(p, count, colour);
        } else {
            for (int i = 0; i < count; ++i)
                if (i % 6 < 4) p[i] = colour;
        }
        return GFX_OK;
    }
    if (bx0 == bx1) {
        uint16_t* p = surface.pixel_at(bx0, by0);
        const int count = by1 - by0 + 1;
        for (int i = 0; i < count; ++i) {
            if (solid || i % 6 < 4) *p = colour;
            // A width of 1 makes this exactly one stride down, in the same column.
            p = next_row(surface, p + 1, 1);
        }
        return GFX_OK;
    }
    general_line(surface, x0, y0, x1, y1, bx0, by0, bx1, by1, solid, colour);
    return GFX_OK;
}

int draw_rect(Surface& surface, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int flags,
              uint16_t colour1, uint16_t colour2) {
    if (!surface.ready()) return GFX_NOT_OPEN;
    // The corners are this function's own copies, so clipping leaves the caller's values alone.
    // They may come in either order.
    clip_and_mark(surface, x0, y0, x1, y1);
    const int w = x1 - x0 + 1;
    const int h = y1 - y0 + 1;
    const int modes = flags & 0xFF;
    // With no mode bit set nothing is drawn, though the area has already been marked dirty.
    if (modes == 0) return GFX_OK;
    // Flags of 12 (binary 1100) give 4, so a single case is chosen even when several bits are set.
    const int mode = modes & -modes;  // the first set bit wins

    switch (mode) {
    case RECT_DASHED_OUTLINE:
    case RECT_OUTLINE: {
        const int style = mode == RECT_OUTLINE ? LINE_SOLID : LINE_DASHED;
        // These are the sides of the clipped rectangle, so a side beyond the screen appears along
        // its edge. Clipping again in draw_line changes nothing.
        draw_line(surface, x0, y0, x1, y0, style, colour1);
        draw_line(surface, x1, y0, x1, y1, style, colour1);
        draw_line(surface, x1, y1, x0, y1, style, colour1);
        draw_line(surface, x0, y1, x0, y0, style, colour1);
        break;
    }
    case RECT_FILL: fill_block(surface, x0, y0, w, h, colour1); break;
    case RECT_BLEND: blend(surface, x0, y0, w, h, colour1); break;
    default: gradient(surface, x0, y0, w, h, mode, colour1, colour2); break;
    }
    return GFX_OK;
}

// Scales each channel by a percentage and packs it in the format it came in. In 5-5-5, 0x7FFF at
// 50 percent takes each channel from 248 to 124, stored as 15, which gives 0x3DEF.
uint16_t scale_colour(uint16_t colour, int16_t percent, bool five_six_five) {
    int red, green, blue;
    if (five_six_five) {
        red = (colour >> 8) & 0xF8;
        // Green has six bits in this format, so its mask keeps one bit more than red's and blue's.
        green = (colour >> 3) & 0xFC;
    } else {
        red = (colour >> 7) & 0xF8;
        green = (colour >> 2) & 0xF8;
    }
    blue = (colour << 3) & 0xFF;
    // Negative percentages clamp to black rather than wrap.
    auto scale = [percent](int channel) {
        // Percentages above 100 brighten, and a channel that passes 255 stops there instead of
        // spilling into its neighbour.
        const int v = channel * percent / 100;
        return v > 255 ? 255 : (v < 0 ? 0 : v);
    };
    red = scale(red);
    green = scale(green);
    blue = scale(blue);
    if (five_six_five)
        return static_cast<uint16_t>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
    return static_cast<uint16_t>(((red & 0xF8) << 7) | ((green & 0xF8) << 2) | (blue >> 3));
}

}  // namespace render
