// Loading and releasing font slots, text metrics and text drawing.
#include "render/font.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "render/colour.h"
#include "render/datafile.h"

using frame::display;

const char* const FONT_FILE_NAMES[7] = {"arial_narrow_10.fnt", "arial_narrow_11.fnt", "arial_14.fnt",
                                        "arial_16.fnt",        "arial_18.fnt",        "trade_cond_24_bold.fnt",
                                        "trade_cond_28_bold.fnt"};

namespace {

// Drawing works on the low 16 bits of widths and heights, so larger values
// (and negative ones) cannot describe a drawable glyph.
constexpr int32_t FONT_MAX_EXTENT = 0x7FFF;

FONT* font_in(int slot) {
    if (display.font_slots == nullptr || slot < 0 || slot >= frame::FONT_SLOT_COUNT) return nullptr;
    return display.font_slots[slot];
}

bool extent_ok(int32_t value) { return value >= 0 && value <= FONT_MAX_EXTENT; }
bool gap_ok(int32_t value) { return value >= -FONT_MAX_EXTENT && value <= FONT_MAX_EXTENT; }

// Values a glyph must have so that drawing stays inside its pixel block.
bool glyph_valid(const GLYPH& glyph) {
    if (!extent_ok(glyph.glyph_width) || !extent_ok(glyph.row_bytes)) return false;
    if (!gap_ok(glyph.left_gap) || !gap_ok(glyph.right_gap)) return false;
    return glyph.row_bytes == 0 || glyph.row_bytes >= (glyph.glyph_width + 1) / 2;
}

int load_failed(DATAFILE& file, int slot, int code) {
    file.close();
    QMIO::free_font(slot);
    return code;
}

int gap_between(const FONT& font, uint8_t prev, uint8_t next) {
    const int gap = (3 * font.glyphs[32].glyph_width) / 4 - font.glyphs[prev].right_gap -
                    font.glyphs[next].left_gap;
    return gap < 0 ? 0 : gap;
}

// The extra spacing between text[p - 1] and text[p] (p >= 1).
int gap_at(const FONT& font, const char* text, int p) {
    const uint8_t next = static_cast<uint8_t>(text[p]);
    if (next == 0) return 0;
    return gap_between(font, static_cast<uint8_t>(text[p - 1]), next);
}

int16_t to_int16(int64_t value) {
    if (value < INT16_MIN) return INT16_MIN;
    if (value > INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(value);
}

// Draws one glyph at (pen, y) on the screen; columns and rows off the screen
// (the last column and any row past the last one included) are skipped.
void draw_glyph(const GLYPH& glyph, int cell_height, int pen, int y, uint16_t colour,
                const render::Channels& ink, uint16_t& background, render::Channels& decoded,
                bool& have_background) {
    const int width = glyph.glyph_width;
    const int row_length = (width + 1) / 2;
    const int column_end = display.screen_width - 1;  // the last column never gets text
    const int first_column = pen < 0 ? -pen : 0;
    const int last_column = column_end - pen < width ? column_end - pen : width;  // exclusive
    const int first_row = y < 0 ? -y : 0;
    const int last_row = display.screen_height - y < cell_height ? display.screen_height - y : cell_height;
    for (int k = first_row; k < last_row; ++k) {
        const uint8_t* row = glyph.pixels + static_cast<ptrdiff_t>(k) * row_length;
        uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(display.back_buffer) +
                                                    static_cast<ptrdiff_t>(y + k) * display.stride) +
                        pen;
        for (int j = first_column; j < last_column; ++j) {
            const uint8_t byte = row[j / 2];
            const int a = (j & 1) ? (byte & 0x0F) : (byte >> 4);
            if (a == 0) continue;
            if (a == 15) {
                out[j] = colour;
                continue;
            }
            if (!have_background || out[j] != background) {
                background = out[j];
                decoded = render::split(background);
                have_background = true;
            }
            out[j] = render::join((decoded.red * (15 - a) + ink.red * a) / 15,
                                  (decoded.green * (15 - a) + ink.green * a) / 15,
                                  (decoded.blue * (15 - a) + ink.blue * a) / 15);
        }
    }
}

}  // namespace

int QMIO::load_font(FOLDER* folder, int slot) {
    if (display.font_slots == nullptr || slot < 0 || slot >= frame::FONT_SLOT_COUNT)
        return GFX_FONT_MISSING;
    DATAFILE file;
    if (!file.open(folder, FONT_FILE_NAMES[slot], 0, DATAFILE_READ)) return GFX_FONT_MISSING;
    FONT* font = new (std::nothrow) FONT();
    if (font == nullptr) {
        file.close();
        return GFX_FONT_NO_MEMORY;
    }
    display.font_slots[slot] = font;

    if (!file.read_int32(font->cell_height)) {
        file.close();
        return GFX_FONT_SHORT;  // the zeroed record stays in the slot
    }
    if (!extent_ok(font->cell_height)) return load_failed(file, slot, GFX_FONT_SHORT);

    for (int code = 32; code <= 255; ++code) {
        GLYPH& glyph = font->glyphs[code];
        if (!file.read_int32(glyph.glyph_width) || !file.read_int32(glyph.row_bytes) ||
            !file.read_int32(glyph.left_gap) || !file.read_int32(glyph.right_gap))
            return load_failed(file, slot, GFX_FONT_SHORT);
        if (!glyph_valid(glyph)) return load_failed(file, slot, GFX_FONT_SHORT);
        if (glyph.row_bytes == 0) continue;
        // Both factors are at most 0x7FFF, so the product fits.
        const size_t size = static_cast<size_t>(glyph.row_bytes) * static_cast<size_t>(font->cell_height);
        glyph.pixels = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
        if (glyph.pixels == nullptr) return load_failed(file, slot, GFX_GLYPH_NO_MEMORY);
        if (size != 0 && !file.read_bytes(glyph.pixels, size))
            return load_failed(file, slot, GFX_FONT_SHORT);
    }
    file.close();
    return GFX_OK;
}

void QMIO::free_font(int slot) {
    FONT* font = font_in(slot);
    if (font == nullptr) return;
    for (int code = 32; code <= 255; ++code) delete[] font->glyphs[code].pixels;
    delete font;
    display.font_slots[slot] = nullptr;
}

int QMIO::font_height(int slot) {
    if (!graphics_ready()) return GFX_NOT_OPEN;
    const FONT* font = font_in(slot);
    return font == nullptr ? 0 : font->cell_height;
}

int QMIO::char_gap(int slot, const char* text, int p) {
    if (!graphics_ready()) return GFX_NOT_OPEN;
    const FONT* font = font_in(slot);
    if (font == nullptr || text == nullptr || p < 1) return 0;
    return gap_at(*font, text, p);
}

int QMIO::text_width(int slot, const char* text) {
    if (!graphics_ready()) return GFX_NOT_OPEN;
    const FONT* font = font_in(slot);
    if (font == nullptr || text == nullptr) return 0;
    int64_t width = 0;
    for (int i = 0; text[i] != 0; ++i) {
        const uint8_t ch = static_cast<uint8_t>(text[i]);
        if (ch < 32) continue;
        width += font->glyphs[ch].glyph_width + gap_at(*font, text, i + 1);
    }
    return width > INT_MAX ? INT_MAX : static_cast<int>(width);
}

int QMIO::draw_text(int16_t x, int16_t y, int slot, uint16_t colour, const char* text) {
    if (!graphics_ready()) return GFX_NOT_OPEN;
    if (text == nullptr) return GFX_NO_TEXT;
    const FONT* font = font_in(slot);
    if (font == nullptr) return GFX_EMPTY_SLOT;

    const render::Channels ink = render::split(colour);
    const int cell_height = font->cell_height;
    uint16_t background = 0;
    render::Channels decoded{0, 0, 0};
    bool have_background = false;
    // The pen runs in 32 bits so a long text cannot wrap back onto the screen.
    int64_t pen = x;
    for (int i = 0; text[i] != 0; ++i) {
        const uint8_t ch = static_cast<uint8_t>(text[i]);
        if (ch < 32) continue;
        const GLYPH& glyph = font->glyphs[ch];
        if (ch > 32 && glyph.row_bytes != 0 && glyph.pixels != nullptr) {
            int16_t bx0 = to_int16(pen), by0 = y;
            int16_t bx1 = to_int16(pen + glyph.glyph_width - 1);
            int16_t by1 = to_int16(static_cast<int64_t>(y) + cell_height - 1);
            clip_and_mark(bx0, by0, bx1, by1);
            if (pen < display.screen_width - 1 && y < display.screen_height - 1 &&
                pen + glyph.glyph_width > 0 && y + cell_height > 0)
                draw_glyph(glyph, cell_height, static_cast<int>(pen), y, colour, ink, background,
                           decoded, have_background);
        }
        pen += glyph.glyph_width + gap_at(*font, text, i + 1);
    }
    return GFX_OK;
}
