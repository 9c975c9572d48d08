// Loading and releasing font slots.
#include "render/font.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "render/datafile.h"
#include "render/status.h"

// The position is the slot number: load checks the range and then indexes this table with the
// slot.
const char* const FONT_FILE_NAMES[render::FONT_SLOT_COUNT] = {
    "arial_narrow_10.fnt", "arial_narrow_11.fnt",    "arial_14.fnt",          "arial_16.fnt",
    "arial_18.fnt",        "trade_cond_24_bold.fnt", "trade_cond_28_bold.fnt"};

// Glyphs without pixels hold null, which delete[] ignores, so a font that was only partly loaded
// is freed correctly too.
FONT::~FONT() {
    for (GLYPH& glyph : glyphs) delete[] glyph.pixels;
}

namespace render {

namespace {

// Drawing works on the low 16 bits of widths and heights, so larger values
// (and negative ones) cannot describe a drawable glyph.
constexpr int32_t FONT_MAX_EXTENT = 0x7FFF;

bool extent_ok(int32_t value) { return value >= 0 && value <= FONT_MAX_EXTENT; }
bool gap_ok(int32_t value) { return value >= -FONT_MAX_EXTENT && value <= FONT_MAX_EXTENT; }

// Values a glyph must have so that drawing stays inside its pixel block.
bool glyph_valid(const GLYPH& glyph) {
    if (!extent_ok(glyph.glyph_width) || !extent_ok(glyph.row_bytes)) return false;
    if (!gap_ok(glyph.left_gap) || !gap_ok(glyph.right_gap)) return false;
    // A row packs two pixels into a byte, so a width of 7 needs at least 4 bytes. Drawing steps by
    // that computed length, not by row_bytes, and a smaller row_bytes would let it read past the
    // block. Zero row bytes mark a glyph without pixels.
    return glyph.row_bytes == 0 || glyph.row_bytes >= (glyph.glyph_width + 1) / 2;
}

bool in_range(int slot) { return slot >= 0 && slot < FONT_SLOT_COUNT; }

}  // namespace

// A second call drops the old table together with its fonts, so pointers obtained from font() end
// there.
bool FontSet::open_table() {
    slots.reset(new (std::nothrow) Slots{});
    return slots != nullptr;
}

void FontSet::close() { slots.reset(); }

const FONT* FontSet::font(int slot) const {
    if (slots == nullptr || !in_range(slot)) return nullptr;
    return (*slots)[static_cast<size_t>(slot)].get();
}

void FontSet::free(int slot) {
    if (slots != nullptr && in_range(slot)) (*slots)[static_cast<size_t>(slot)].reset();
}

// The file is opened before the slot is touched, so a missing file or a failed font allocation
// keeps the font loaded earlier. From the reset onwards the old font is gone, whatever the result.
int FontSet::load(const FOLDER* folder, int slot) {
    if (slots == nullptr || !in_range(slot)) return GFX_FONT_MISSING;
    DATAFILE file;
    if (!file.open(folder, FONT_FILE_NAMES[slot], 0, DATAFILE_READ)) return GFX_FONT_MISSING;
    FONT* font = new (std::nothrow) FONT();
    if (font == nullptr) {
        file.close();
        return GFX_FONT_NO_MEMORY;
    }
    (*slots)[static_cast<size_t>(slot)].reset(font);
    // Emptying the slot destroys the font with the pixel blocks read so far. The font pointer and
    // glyph references dangle afterwards, so callers return at once.
    auto failed = [&](int code) {
        file.close();
        free(slot);
        return code;
    };

    if (!file.read_int32(font->cell_height)) {
        file.close();
        return GFX_FONT_SHORT;  // the zeroed record stays in the slot
    }
    if (!extent_ok(font->cell_height)) return failed(GFX_FONT_SHORT);

    for (int code = 32; code <= 255; ++code) {
        GLYPH& glyph = font->glyphs[code];
        if (!file.read_int32(glyph.glyph_width) || !file.read_int32(glyph.row_bytes) ||
            !file.read_int32(glyph.left_gap) || !file.read_int32(glyph.right_gap))
            return failed(GFX_FONT_SHORT);
        if (!glyph_valid(glyph)) return failed(GFX_FONT_SHORT);
        // The file holds no pixel bytes for such a glyph; its width still moves the pen.
        if (glyph.row_bytes == 0) continue;
        // Both factors are at most 0x7FFF, so the product fits.
        const size_t size =
            static_cast<size_t>(glyph.row_bytes) * static_cast<size_t>(font->cell_height);
        glyph.pixels = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
        if (glyph.pixels == nullptr) return failed(GFX_GLYPH_NO_MEMORY);
        if (size != 0 && !file.read_bytes(glyph.pixels, size)) return failed(GFX_FONT_SHORT);
    }
    file.close();
    return GFX_OK;
}

}  // namespace render
