// The seven fonts the build makes: their glyph boxes, the accented letters
// the texts use, text runs as golden images, and contact sheets of every
// glyph written to <build>/font-sheets/ for looking at.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "render/folder.h"
#include "render/font.h"
#include "screen_fixture.h"
#include "support/golden.h"
#include "support/png.h"
#include "support/program.h"

using render_test::Screen;
using render_test::fonts;
using render_test::surface;
using testing_support::TempFolder;
using testing_support::WorkingFolder;

namespace {

constexpr int SIZES[render::FONT_SLOT_COUNT] = {10, 11, 14, 16, 18, 24, 28};
// The accented letters of the texts, in code page 1252.
constexpr const char* ACCENTED =
    "\xBF\xE0\xE1\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEC\xED\xF1\xF3\xF6\xF8\xFC";

// Pixels are packed two to a byte, the left one of each pair in the high four bits, so a row takes
// half the width rounded up and an odd width leaves its last four bits unused. In a glyph 5 wide a
// row is 3 bytes; row 2, column 3 is then in byte 2 * 3 + 1 = 7, low half, and the result runs
// from 0 to 15.
int coverage(const GLYPH& g, int row, int column) {
    const uint8_t byte = g.pixels[row * ((g.glyph_width + 1) / 2) + column / 2];
    return (column & 1) ? (byte & 0x0F) : (byte >> 4);
}

// A glyph doesn't carry its height, so both must come from the font whose cell height is passed.
// Glyphs without pixels match on width alone, which keeps memcmp away from their pixel pointers.
bool same_pixels(const GLYPH& a, const GLYPH& b, int cell_height) {
    return a.glyph_width == b.glyph_width && a.row_bytes == b.row_bytes &&
           (a.row_bytes == 0 ||
            std::memcmp(a.pixels, b.pixels, static_cast<size_t>(a.row_bytes) * cell_height) == 0);
}

class RealFonts : public Screen {
protected:
    void SetUp() override {
        // Skipping here also skips the test body, while TearDown still runs.
        if (!render_test::datafile_reads(folder.path()))
            GTEST_SKIP() << "the data file helper cannot read files yet";
        testing_support::copy_fonts(folder.path());
        // Must come before the loads: open() closes the font set and then makes the slot table
        // anew.
        open(640, 480);
        WorkingFolder working(folder.path());
        FOLDER here;
        for (int slot = 0; slot < render::FONT_SLOT_COUNT; ++slot)
            ASSERT_EQ(fonts().load(&here, slot), 0) << FONT_FILE_NAMES[slot];
    }

    // Dereferences unchecked; a failed load in SetUp is fatal, so no test body runs with an empty
    // slot.
    const FONT& font(int slot) { return *fonts().font(slot); }

    TempFolder folder;
};

TEST_F(RealFonts, GlyphBoxesHoldTheirInkExactly) {
    for (int slot = 0; slot < render::FONT_SLOT_COUNT; ++slot) {
        SCOPED_TRACE(FONT_FILE_NAMES[slot]);
        const FONT& f = font(slot);
        EXPECT_GE(f.cell_height, SIZES[slot]);
        // Integer division rounds the upper bound down: size 11 allows a cell of 11 to 16 rows.
        EXPECT_LE(f.cell_height, SIZES[slot] * 3 / 2);
        bool ink_in_top_row = false, ink_in_bottom_row = false;
        for (int code = 32; code <= 255; ++code) {
            SCOPED_TRACE(code);
            const GLYPH& g = f.glyphs[code];
            if (g.row_bytes == 0) {
                // Only the space, the no-break space, the delete code and the five codes that code
                // page 1252 leaves undefined may lack pixels.
                EXPECT_TRUE(code == 32 || code == 0x7F || code == 0xA0 || code == 0x81 ||
                            code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D);
                continue;
            }
            // Fatal, because coverage() below works out its row size from the width and would read
            // the wrong bytes if the two differed.
            ASSERT_EQ(g.row_bytes, (g.glyph_width + 1) / 2);
            // Both start outside the glyph, so the first inked pixel replaces them. With width 8
            // and ink in columns 2 to 5, the left gap is 2 and the right gap is 8 - 1 - 5 = 2.
            int first = g.glyph_width, last = -1;
            for (int y = 0; y < f.cell_height; ++y)
                for (int x = 0; x < g.glyph_width; ++x)
                    if (coverage(g, y, x) != 0) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                        ink_in_top_row |= y == 0;
                        ink_in_bottom_row |= y == f.cell_height - 1;
                    }
            ASSERT_GE(last, 0) << "a glyph with pixels has ink";
            EXPECT_EQ(g.left_gap, first);
            EXPECT_EQ(g.right_gap, g.glyph_width - 1 - last);
        }
        // The cell is exactly as tall as the ink of all glyphs together.
        EXPECT_TRUE(ink_in_top_row);
        EXPECT_TRUE(ink_in_bottom_row);
        EXPECT_GT(f.glyphs[32].glyph_width, 0);
        // Unlike the space, these codes must not advance the text at all.
        for (int code : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D})
            EXPECT_EQ(f.glyphs[code].glyph_width, 0);
        for (int code = 33; code <= 126; ++code) EXPECT_NE(f.glyphs[code].row_bytes, 0) << code;
    }
}

TEST_F(RealFonts, AccentedLettersAreAllDistinct) {
    // The plain letters and '?' join the set, so an accent lost in the drawing or a fallback to
    // '?' shows up as an equal pair. That makes 26 characters and 325 pairs per font.
    const std::string letters = std::string(ACCENTED) + "?aceinou";
    for (int slot = 0; slot < render::FONT_SLOT_COUNT; ++slot) {
        const FONT& f = font(slot);
        // The casts to uint8_t matter where char is signed: \xE0 would otherwise be -32 and index
        // in front of the glyph table.
        for (size_t i = 0; i < letters.size(); ++i)
            for (size_t j = i + 1; j < letters.size(); ++j)
                EXPECT_FALSE(same_pixels(f.glyphs[static_cast<uint8_t>(letters[i])],
                                         f.glyphs[static_cast<uint8_t>(letters[j])], f.cell_height))
                    << FONT_FILE_NAMES[slot] << ": codes " << int(static_cast<uint8_t>(letters[i]))
                    << " and " << int(static_cast<uint8_t>(letters[j]));
    }
}

TEST_F(RealFonts, TextRuns) {
    render::draw_rect(surface(), 0, 0, 639, 479, RECT_FILL, 0x0010, 0);
    // The \xBF stands in a literal of its own because a hex escape takes every hex digit that
    // follows, and the B of "Borrar" is one.
    const char* lines[] = {
        "Next >   Exit   Finish   Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)",
        ("\xBF"
         "Borrar los ficheros de partidas r\xE1pidas (recomendado)?"),
        "\xE0\xE1\xE3\xE4\xE5\xE6\xE7 \xE8\xE9\xEA\xEC\xED\xF1\xF3\xF6\xF8\xFC  AVAWAY To Tj ff fi "
        "0123456789",
    };
    int y = 2;
    for (int slot = 0; slot < render::FONT_SLOT_COUNT; ++slot) {
        for (const char* line : lines) {
            ASSERT_EQ(render::draw_text(surface(), fonts(), 4, static_cast<int16_t>(y), slot,
                                        0x7FE0, line),
                      0);
            // Steps by the height the renderer reports, so a change in a font's height moves all
            // later lines and alters the golden image.
            y += render::font_height(surface(), fonts(), slot);
        }
        y += 2;
    }
    // Text over a dithered gradient, and text crossing the right edge.
    render::draw_rect(surface(), 300, 400, 639, 479, RECT_GRADIENT_TO_RIGHT, 0x001F, 0x7C00);
    render::draw_text(surface(), fonts(), 310, 410, 5, 0x7FFF, "Stadiora 01/02 \xC5\xC9\xD6");
    render::draw_text(surface(), fonts(), 560, 450, 2, 0x0000, "cut at the edge");
    const render::Surface& s = surface();
    EXPECT_TRUE(testing_support::matches_golden("text_runs", s.back_buffer, s.screen_width,
                                                s.screen_height, s.stride));
}

// Every glyph of every font in a 16 x 14 grid (codes 32-255), each on a grey
// box of its width and the cell height, and a few lines of text below.
TEST_F(RealFonts, WritesContactSheets) {
    const std::filesystem::path out = std::filesystem::path(UPDATER_BINARY_DIR) / "font-sheets";
    std::filesystem::create_directories(out);
    for (int slot = 0; slot < render::FONT_SLOT_COUNT; ++slot) {
        const FONT& f = font(slot);
        int widest = 0;
        for (int code = 32; code <= 255; ++code)
            widest = std::max(widest, f.glyphs[code].glyph_width);
        const int box_w = widest + 6, box_h = f.cell_height + 6;
        // A small font's grid is narrower than the text lines below it: a widest glyph of 10 gives
        // 16 * 16 + 8 = 264, so the sheet is widened to 720.
        const int width = std::max(16 * box_w + 8, 720);
        const int height = 14 * box_h + 4 * (f.cell_height + 2) + 12;
        // Resizes the buffer alone. Calling open() here would also release the fonts that SetUp
        // loaded.
        ASSERT_EQ(surface().allocate(static_cast<int16_t>(width), static_cast<int16_t>(height)), 0);
        render::draw_rect(surface(), 0, 0, static_cast<int16_t>(width - 1),
                          static_cast<int16_t>(height - 1), RECT_FILL, 0x7FFF, 0);
        for (int code = 32; code <= 255; ++code) {
            // Code 65 is 33 places after the first, so it lands in column 1 of row 2.
            const int x = 4 + ((code - 32) % 16) * box_w, y = 4 + ((code - 32) / 16) * box_h;
            const GLYPH& g = f.glyphs[code];
            // Rectangle corners are inclusive, so a glyph of zero width would put the right edge
            // left of the start.
            if (g.glyph_width > 0)
                render::draw_rect(surface(), static_cast<int16_t>(x), static_cast<int16_t>(y),
                                  static_cast<int16_t>(x + g.glyph_width - 1),
                                  static_cast<int16_t>(y + f.cell_height - 1), RECT_FILL, 0x5EF7,
                                  0);
            const char text[2] = {static_cast<char>(code), 0};
            render::draw_text(surface(), fonts(), static_cast<int16_t>(x), static_cast<int16_t>(y),
                              slot, 0x0000, text);
        }
        // Starts 4 pixels below the grid, which itself begins at 4. With a cell of 12 the grid
        // boxes are 18 high, so the text starts at 14 * 18 + 8 = 260 on a sheet 320 high.
        int y = 14 * box_h + 8;
        for (const char* line :
             {"The quick brown fox jumps over the lazy dog. 0123456789",
              "\xBF\xE0\xE1\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEC\xED\xF1\xF3\xF6\xF8\xFC "
              "\xC0\xC9\xD6\xC5 Version 3.9.68",
              "\xBF"
              "Borrar los ficheros de partidas r\xE1pidas (recomendado)?"}) {
            render::draw_text(surface(), fonts(), 4, static_cast<int16_t>(y), slot, 0x0000, line);
            y += f.cell_height + 2;
        }
        const std::string name =
            std::filesystem::path(FONT_FILE_NAMES[slot]).stem().string() + ".png";
        EXPECT_TRUE(testing_support::write_png(
            out / name, testing_support::image_from_555(surface().back_buffer, width, height,
                                                        surface().stride)));
    }
}

}  // namespace
