// Text metrics and text drawing with a font of a FontSet.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "render/colour.h"
#include "render/draw.h"
#include "render/font.h"
#include "render/status.h"

namespace render {

namespace {

// The aim is three quarters of a space between the visible shapes, less the blank margins the two
// glyphs already have. With a space 8 wide and margins 1 and 2 the gap is 6 - 1 - 2 = 3; margins 4
// and 3 would give -1, which becomes 0.
int gap_between(const FONT& font, uint8_t prev, uint8_t next) {
    const int gap = (3 * font.glyphs[32].glyph_width) / 4 - font.glyphs[prev].right_gap -
                    font.glyphs[next].left_gap;
    return gap < 0 ? 0 : gap;
}

// The extra spacing between text[p - 1] and text[p] (p >= 1).
int gap_at(const FONT& font, const char* text, int p) {
    const uint8_t next = static_cast<uint8_t>(text[p]);
    // Nothing follows the last character, so it gets no extra spacing.
    if (next == 0) return 0;
    return gap_between(font, static_cast<uint8_t>(text[p - 1]), next);
}

// Clamps because a plain cast would wrap: 40000 would become -25536 and bring an off-screen box
// back.
int16_t to_int16(int64_t value) {
    if (value < INT16_MIN) return INT16_MIN;
    if (value > INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(value);
}

// What one draw_text call remembers of the last background it decoded.
struct Background {
    uint16_t value = 0;
    Channels decoded{0, 0, 0};
    bool held = false;
};

// Draws one glyph at (pen, y) on the surface; columns and rows off it (the
// last column and any row past the last one included) are skipped.
void draw_glyph(Surface& surface, const GLYPH& glyph, int cell_height, int pen, int y,
                uint16_t colour, const Channels& ink, Background& background) {
    const int width = glyph.glyph_width;
    // Matches the minimum row size that glyph_valid enforces when the font is loaded.
    const int row_length = (width + 1) / 2;
    const int column_end = surface.screen_width - 1;  // the last column never gets text
    // With the pen at -3 drawing starts at glyph column 3, which falls on screen column 0.
    const int first_column = pen < 0 ? -pen : 0;
    // On a surface 640 wide with the pen at 636, this gives 3 columns, 636 to 638.
    const int last_column = column_end - pen < width ? column_end - pen : width;  // exclusive
    const int first_row = y < 0 ? -y : 0;
    const int last_row =
        surface.screen_height - y < cell_height ? surface.screen_height - y : cell_height;
    for (int k = first_row; k < last_row; ++k) {
        const uint8_t* row = glyph.pixels + static_cast<ptrdiff_t>(k) * row_length;
        uint16_t* out = surface.pixel_at(pen, y + k);
        for (int j = first_column; j < last_column; ++j) {
            const uint8_t byte = row[j / 2];
            // The left pixel of a pair is in the high four bits: 0xF3 holds coverage 15, then 3.
            const int a = (j & 1) ? (byte & 0x0F) : (byte >> 4);
            if (a == 0) continue;
            if (a == 15) {
                out[j] = colour;
                continue;
            }
            // Runs of equal background are decoded once. The pixel itself is compared each time,
            // so pixels changed by an earlier glyph are noticed.
            if (!background.held || out[j] != background.value) {
                background.value = out[j];
                background.decoded = split(background.value);
                background.held = true;
            }
            const Channels& under = background.decoded;
            // Weights each channel by coverage in fifteenths: 10 underneath, 31 in the ink and
            // coverage 5 give (100 + 155) / 15 = 17.
            out[j] = join((under.red * (15 - a) + ink.red * a) / 15,
                          (under.green * (15 - a) + ink.green * a) / 15,
                          (under.blue * (15 - a) + ink.blue * a) / 15);
        }
    }
}

}  // namespace

int font_height(const Surface& surface, const FontSet& fonts, int slot) {
    if (!surface.ready()) return GFX_NOT_OPEN;
    const FONT* font = fonts.font(slot);
    return font == nullptr ? 0 : font->cell_height;
}

// The caller must keep p within the text, because text[p] is read; at the terminator the gap is 0.
int char_gap(const Surface& surface, const FontSet& fonts, int slot, const char* text, int p) {
    if (!surface.ready()) return GFX_NOT_OPEN;
    const FONT* font = fonts.font(slot);
    if (font == nullptr || text == nullptr || p < 1) return 0;
    return gap_at(*font, text, p);
}

int text_width(const Surface& surface, const FontSet& fonts, int slot, const char* text) {
    if (!surface.ready()) return GFX_NOT_OPEN;
    const FONT* font = fonts.font(slot);
    if (font == nullptr || text == nullptr) return 0;
    int64_t width = 0;
    for (int i = 0; text[i] != 0; ++i) {
        const uint8_t ch = static_cast<uint8_t>(text[i]);
        // Control characters take no width, yet the character before one still gets a gap,
        // computed with their zeroed glyph. draw_text advances its pen by the same rule, and the
        // two must stay in step.
        if (ch < 32) continue;
        width += font->glyphs[ch].glyph_width + gap_at(*font, text, i + 1);
    }
    return width > INT_MAX ? INT_MAX : static_cast<int>(width);
}

int draw_text(Surface& surface, const FontSet& fonts, int16_t x, int16_t y, int slot,
              uint16_t colour, const char* text) {
    if (!surface.ready()) return GFX_NOT_OPEN;
    if (text == nullptr) return GFX_NO_TEXT;
    const FONT* font = fonts.font(slot);
    if (font == nullptr) return GFX_EMPTY_SLOT;

    const Channels ink = split(colour);
    const int cell_height = font->cell_height;
    Background background;
    // The pen runs in 64 bits so a long text cannot wrap back onto the screen.
    int64_t pen = x;
    for (int i = 0; text[i] != 0; ++i) {
        const uint8_t ch = static_cast<uint8_t>(text[i]);
        if (ch < 32) continue;
        const GLYPH& glyph = font->glyphs[ch];
        if (ch > 32 && glyph.row_bytes != 0 && glyph.pixels != nullptr) {
            // These are copies because clip_and_mark changes its arguments; draw_glyph needs the
            // unclipped pen and y to find the right glyph columns and rows.
            int16_t bx0 = to_int16(pen), by0 = y;
            int16_t bx1 = to_int16(pen + glyph.glyph_width - 1);
            int16_t by1 = to_int16(static_cast<int64_t>(y) + cell_height - 1);
            clip_and_mark(surface, bx0, by0, bx1, by1);
            // Passing this test also puts the pen within a glyph's width of the screen, so the
            // cast to int loses nothing.
            if (pen < surface.screen_width - 1 && y < surface.screen_height - 1 &&
                pen + glyph.glyph_width > 0 && y + cell_height > 0)
                draw_glyph(surface, glyph, cell_height, static_cast<int>(pen), y, colour, ink,
                           background);
        }
        pen += glyph.glyph_width + gap_at(*font, text, i + 1);
    }
    return GFX_OK;
}

}  // namespace render
