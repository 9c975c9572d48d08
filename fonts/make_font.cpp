// Renders an outline font into the program's .fnt bitmap format:
//   make_font <font.ttf> <size in pixels> <out.fnt>
// Character codes 32-255 are taken as code page 1252. Every glyph shares one
// cell height that holds the ink of all of them (accents above capitals,
// descenders); coverage is 4-bit, two pixels per byte, left pixel high.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Code page 1252 codes 0x80-0x9F; 0 where the code page has no character.
constexpr uint32_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

uint32_t unicode_of(int code) {
    if (code >= 0x80 && code <= 0x9F) return CP1252_HIGH[code - 0x80];
    return static_cast<uint32_t>(code);  // ASCII and Latin-1 map to themselves
}

// One rendered glyph: 4-bit coverage of its ink box, placed relative to the
// pen position and the baseline.
struct Rendered {
    bool exists = false;  // the code page and the font have the character
    int advance = 0;
    int ink_left = 0;    // pen-relative column of the first ink column
    int ink_top = 0;     // rows above the baseline of the first ink row
    int ink_width = 0;   // 0 when the glyph has no ink
    int ink_height = 0;
    std::vector<uint8_t> coverage;  // ink_width * ink_height values 0-15
};

bool render(FT_Face face, int code, Rendered& out) {
    const uint32_t unicode = unicode_of(code);
    if (unicode == 0) return true;
    const FT_UInt index = FT_Get_Char_Index(face, unicode);
    if (index == 0) return true;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.exists = true;
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);

    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    if (w > 0 && h > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    // Quantize first, then find the ink: faint edge pixels that round to 0
    // must not widen the box.
    std::vector<uint8_t> q(static_cast<size_t>(w) * static_cast<size_t>(h));
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < w; ++x) {
            const uint8_t v = static_cast<uint8_t>((row[x] * 15 + 127) / 255);
            q[static_cast<size_t>(y) * w + x] = v;
            if (v != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) return true;  // no ink
    out.ink_left = slot->bitmap_left + x0;
    out.ink_top = slot->bitmap_top - y0;
    out.ink_width = x1 - x0 + 1;
    out.ink_height = y1 - y0 + 1;
    out.coverage.resize(static_cast<size_t>(out.ink_width) * out.ink_height);
    for (int y = 0; y < out.ink_height; ++y)
        for (int x = 0; x < out.ink_width; ++x)
            out.coverage[static_cast<size_t>(y) * out.ink_width + x] =
                q[static_cast<size_t>(y + y0) * w + (x + x0)];
    return true;
}

void put_int32(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_font <font.ttf> <size in pixels> <out.fnt>\n");
        return 2;
    }
    const char* source = argv[1];
    const int size = std::atoi(argv[2]);
    const char* target = argv[3];
    if (size < 4 || size > 200) {
        std::fprintf(stderr, "make_font: size out of range: %s\n", argv[2]);
        return 2;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, source, 0, &face) != 0) {
        std::fprintf(stderr, "make_font: cannot open %s\n", source);
        return 1;
    }
    // The size names the line height (ascender to descender), not the em.
    const double line_units = static_cast<double>(face->ascender - face->descender);
    const int ppem = std::max(1, static_cast<int>(std::lround(size * face->units_per_EM / line_units)));
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) {
        std::fprintf(stderr, "make_font: cannot set size %d\n", ppem);
        return 1;
    }

    std::vector<Rendered> glyphs(256);
    int above = 0, below = 0;  // rows above and below the baseline holding ink
    for (int code = 32; code <= 255; ++code) {
        if (!render(face, code, glyphs[code])) {
            std::fprintf(stderr, "make_font: cannot render code %d\n", code);
            return 1;
        }
        const Rendered& g = glyphs[code];
        if (g.ink_width > 0) {
            above = std::max(above, g.ink_top);
            below = std::max(below, g.ink_height - g.ink_top);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    const int cell_height = above + below;

    std::vector<uint8_t> file;
    put_int32(file, cell_height);
    for (int code = 32; code <= 255; ++code) {
        const Rendered& g = glyphs[code];
        if (!g.exists) {  // no character: an empty glyph that draws nothing
            for (int i = 0; i < 4; ++i) put_int32(file, 0);
            continue;
        }
        if (g.ink_width == 0) {
            // Blank (space): no ink, so no margin that could tighten the
            // spacing; gaps of its full width would swallow word spaces.
            // Text puts three quarters of a space between any two glyphs on
            // top of their own margins, so the space is narrowed to about
            // three fifths of the font's own: letters then stay close to their
            // natural distance, and a word gap (the space and two such
            // spacings) stays near the font's own space.
            const int narrowed = std::max(2, 3 * g.advance / 5);
            put_int32(file, std::max(0, std::min(g.advance, narrowed)));
            for (int i = 0; i < 3; ++i) put_int32(file, 0);
            continue;
        }
        // Ink left of the pen moves right into the box; ink past the
        // advance widens the box: nothing is ever cut off.
        const int shift = std::max(0, -g.ink_left);
        const int left = g.ink_left + shift;
        const int width = std::max(g.advance, left + g.ink_width);
        const int row_bytes = (width + 1) / 2;
        put_int32(file, width);
        put_int32(file, row_bytes);
        put_int32(file, left);
        put_int32(file, width - left - g.ink_width);
        std::vector<uint8_t> block(static_cast<size_t>(row_bytes) * cell_height, 0);
        const int top = above - g.ink_top;
        for (int y = 0; y < g.ink_height; ++y) {
            uint8_t* row = block.data() + static_cast<size_t>(top + y) * row_bytes;
            for (int x = 0; x < g.ink_width; ++x) {
                const uint8_t v = g.coverage[static_cast<size_t>(y) * g.ink_width + x];
                const int column = left + x;
                row[column / 2] |= (column % 2 == 0) ? static_cast<uint8_t>(v << 4) : v;
            }
        }
        file.insert(file.end(), block.begin(), block.end());
    }

    FILE* out = std::fopen(target, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "make_font: cannot create %s\n", target);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "make_font: cannot write %s\n", target);
        std::remove(target);
        return 1;
    }
    return 0;
}
