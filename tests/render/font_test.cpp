// Loading, measuring and drawing small hand-made fonts.
#include <cstdint>
#include <optional>
#include <vector>

#include "alloc_failure.h"
#include "render/datafile.h"
#include "render/folder.h"
#include "render/font.h"
#include "screen_fixture.h"
#include "support/program.h"

using render_test::Dirty;
using render_test::Screen;
using render_test::fonts;
using render_test::surface;
using testing_support::TempFolder;
using testing_support::WorkingFolder;

namespace {

constexpr uint16_t WHITE = 0x7FFF;

// A glyph as it is to appear in the file. The values need not agree with one another, which lets
// the load tests describe broken glyphs. Pixels take four bits each, the left one in the high half
// of a byte.
struct GlyphPlan {
    int code;
    int32_t width, row_bytes, left_gap, right_gap;
    std::vector<uint8_t> pixels;  // row_bytes * cell height
};

// Writes the low byte first. Going through uint32_t keeps the shift well defined for negative
// values, so -1 becomes four FF bytes.
void put(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// A whole .fnt file; codes not given are empty glyphs.
std::vector<uint8_t> font_file(int32_t cell_height, const std::vector<GlyphPlan>& glyphs) {
    // The layout is the cell height, then for each code from 32 to 255 four 32-bit values followed
    // at once by that glyph's pixels. Nothing in the file gives a position, so a wrong size in one
    // glyph shifts everything after it.
    std::vector<uint8_t> out;
    put(out, cell_height);
    for (int code = 32; code <= 255; ++code) {
        const GlyphPlan* plan = nullptr;
        for (const GlyphPlan& g : glyphs)
            if (g.code == code) plan = &g;
        if (plan == nullptr) {
            for (int i = 0; i < 4; ++i) put(out, 0);
            continue;
        }
        put(out, plan->width);
        put(out, plan->row_bytes);
        put(out, plan->left_gap);
        put(out, plan->right_gap);
        // The pixels are copied as planned, without checking their number against row_bytes and
        // the cell height; the short_pixel_block case depends on this.
        out.insert(out.end(), plan->pixels.begin(), plan->pixels.end());
    }
    return out;
}

// Cell height 3. 'A' is 3 wide (two bytes a row; the low nibble of each
// row's second byte is not part of the glyph), 'B' 2 wide with a left gap,
// code 200 one column, 'C' has no pixels, and the space carries pixels that
// must never be drawn.
std::vector<GlyphPlan> test_glyphs(int space_width = 4) {
    // Halving is rounded up, so that a space of odd width has room for its last pixel: width 5
    // takes 3 bytes a row, 9 for the three rows.
    return {
        {32, space_width, (space_width + 1) / 2, 0, 0,
         std::vector<uint8_t>(static_cast<size_t>((space_width + 1) / 2) * 3, 0xFF)},
        {'A', 3, 2, 0, 1, {0xF7, 0x0F, 0x0F, 0xF0, 0xF0, 0xFF}},
        {'B', 2, 1, 1, 0, {0x0F, 0x0F, 0xFF}},
        {'C', 5, 0, 0, 0, {}},
        {200, 1, 1, 0, 0, {0xF0, 0xF0, 0xF0}},
    };
}

// Offset of code's glyph entry in a file made by font_file.
size_t entry_offset(const std::vector<GlyphPlan>& glyphs, int cell_height, int code) {
    // Starts behind the four bytes of the cell height and adds 16 bytes of values plus the pixels
    // for each code passed. For code 40 and the test glyphs that is 4 + 8 * 16 + 2 * 3 = 138, the
    // 6 being the pixels of the space.
    size_t offset = 4;
    for (int c = 32; c < code; ++c) {
        offset += 16;
        for (const GlyphPlan& g : glyphs)
            if (g.code == c) offset += static_cast<size_t>(g.row_bytes) * cell_height;
    }
    return offset;
}

class Fonts : public Screen {
protected:
    void SetUp() override {
        // Every test here needs files to be read, so the fixture probes that first; a skip in
        // SetUp also keeps the test body from running.
        if (!render_test::datafile_reads(folder.path()))
            GTEST_SKIP() << "the data file helper cannot read files yet";
        open(8, 6);
    }

    // Writes bytes as the file of slot and loads it from the working folder.
    int load(int slot, const std::vector<uint8_t>& bytes) {
        render_test::write_file(folder / FONT_FILE_NAMES[slot], bytes);
        // The working folder must change before the FOLDER is made, because a FOLDER keeps the one
        // it finds at that moment.
        WorkingFolder working(folder.path());
        FOLDER here;
        return fonts().load(&here, slot);
    }

    void load_test_font(int space_width = 4) {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on without its
        // font.
        ASSERT_EQ(load(0, font_file(3, test_glyphs(space_width))), 0);
    }

    TempFolder folder;
};

// ------------------------------------------------------------ load_font

struct LoadCase {
    const char* name;
    std::optional<std::vector<uint8_t>> file;  // none: no file at all
    int status;
    bool slot_holds_zeroed_font;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Used to shorten a good file; a size beyond the end would append zero bytes instead.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Adds one glyph to the otherwise good set, so that the result of a load can be put down to that
// glyph. The code must not be in test_glyphs() already, because font_file takes the last plan it
// finds for a code.
std::vector<uint8_t> with_glyph(int cell_height, GlyphPlan glyph) {
    std::vector<GlyphPlan> glyphs = test_glyphs();
    glyphs.push_back(std::move(glyph));
    return font_file(cell_height, glyphs);
}

// The two cut files end at chosen places: six bytes into the entry of code 40, in the middle of
// its second value, and after two of the three pixel bytes of code 200. Width 5 needs three bytes
// a row, so two are refused, and 0x10000 is the first width that no longer fits 16 bits. The
// negative height comes with empty glyphs only, so nothing else in that file is wrong.
std::vector<LoadCase> load_cases() {
    const std::vector<uint8_t> good = font_file(3, test_glyphs());
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    return {
        {"good", good, 0, false},
        {"bytes_after_last_glyph_ignored", trailing, 0, false},
        {"missing_file", std::nullopt, GFX_FONT_MISSING, false},
        {"empty_file", std::vector<uint8_t>{}, GFX_FONT_SHORT, true},
        {"short_height", std::vector<uint8_t>{3, 0}, GFX_FONT_SHORT, true},
        {"ends_inside_glyph_values", cut(good, entry_offset(test_glyphs(), 3, 40) + 6),
         GFX_FONT_SHORT, false},
        {"ends_inside_pixels_of_200", cut(good, entry_offset(test_glyphs(), 3, 200) + 16 + 2),
         GFX_FONT_SHORT, false},
        {"row_bytes_below_half_width",
         with_glyph(3, {'D', 5, 2, 0, 0, std::vector<uint8_t>(6, 0xFF)}), GFX_FONT_SHORT, false},
        {"negative_width", with_glyph(3, {'D', -1, 0, 0, 0, {}}), GFX_FONT_SHORT, false},
        {"negative_row_bytes", with_glyph(3, {'D', 2, -1, 0, 0, {}}), GFX_FONT_SHORT, false},
        {"width_beyond_16_bits", with_glyph(3, {'D', 0x10000, 0, 0, 0, {}}), GFX_FONT_SHORT, false},
        {"gap_beyond_16_bits", with_glyph(3, {'D', 2, 0, INT32_MIN, 0, {}}), GFX_FONT_SHORT, false},
        {"negative_cell_height", font_file(-3, {}), GFX_FONT_SHORT, false},
        {"short_pixel_block", with_glyph(0x7FFF, {'D', 2, 0x7FFF, 0, 0, {}}), GFX_FONT_SHORT,
         false},
    };
}

class LoadFont : public Fonts, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFont, StatusAndSlot) {
    const LoadCase& c = GetParam();
    int status;
    if (c.file) {
        status = load(2, *c.file);
    } else {
        // The same steps as load() but without writing a file, so the name leads nowhere.
        WorkingFolder working(folder.path());
        FOLDER here;
        status = fonts().load(&here, 2);
    }
    EXPECT_EQ(status, c.status);
    const FONT* font = fonts().font(2);
    if (c.status == 0) {
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->cell_height, 3);
        EXPECT_EQ(font->glyphs[uint8_t{'A'}].glyph_width, 3);
        // The last byte of a pixel block is checked (2 bytes * 3 rows for 'A', 1 * 3 for code
        // 200), which shows that the whole block was read and the position in the file is still
        // right. 'C' has no bytes per row and so gets no block at all.
        EXPECT_EQ(font->glyphs[uint8_t{'A'}].pixels[5], 0xFF);
        EXPECT_EQ(font->glyphs[200].pixels[2], 0xF0);
        EXPECT_EQ(font->glyphs[uint8_t{'C'}].pixels, nullptr);
    } else if (c.slot_holds_zeroed_font) {
        // A file that ends before the cell height is complete leaves an all-zero font in the slot;
        // a failure after that point leaves the slot empty. Callers therefore cannot take a filled
        // slot as a sign of success.
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->cell_height, 0);
        EXPECT_EQ(font->glyphs[uint8_t{'A'}].glyph_width, 0);
    } else {
        EXPECT_EQ(font, nullptr);
    }
    // Whatever happens to slot 2 must not touch its neighbours.
    for (int slot : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(fonts().font(slot), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Render, LoadFont, ::testing::ValuesIn(load_cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(Fonts, OutOfMemory) {
    const std::vector<uint8_t> good = font_file(3, test_glyphs());
    // Only nothrow allocations of exactly this size look at the request, so the throwing ones made
    // while the file is written cannot use it up.
    render_test::fail_nothrow_allocation_of(sizeof(FONT));
    EXPECT_EQ(load(1, good), GFX_FONT_NO_MEMORY);
    EXPECT_EQ(fonts().font(1), nullptr);
    render_test::fail_nothrow_allocation_of(2 * 3);  // the space's pixel block
    EXPECT_EQ(load(1, good), GFX_GLYPH_NO_MEMORY);
    EXPECT_EQ(fonts().font(1), nullptr);
    // The same slot loads normally after both failures, which shows that each request failed just
    // one allocation and that nothing was left in the slot.
    EXPECT_EQ(load(1, good), 0);
    fonts().free(1);
    EXPECT_EQ(fonts().font(1), nullptr);
    fonts().free(1);  // an empty slot: nothing happens
}

// ------------------------------------------------------------ metrics

TEST_F(Fonts, GapIsThreeQuartersOfASpaceLessTheMargins) {
    struct Case {
        int space_width;
        const char* text;
        int p;
        int gap;
    };
    // The gap before text[p] is three quarters of the space's width, rounded down, less the right
    // gap of the character before and the left gap of text[p], and never below 0. Space 4 gives 3
    // - 1 - 1 = 1 for "AB"; space 5 gives 15 / 4 = 3 and the same result; space 1 gives 0 - 2,
    // held at 0. A tab brings no margins of its own, and p = 2 is the end of "AB", where there is
    // no gap.
    for (const Case& c :
         {Case{4, "AB", 1, 3 - 1 - 1}, Case{5, "AB", 1, 3 - 1 - 1}, Case{4, "BA", 1, 3},
          Case{8, "AB", 1, 6 - 1 - 1}, Case{1, "AB", 1, 0}, Case{4, "AB", 2, 0},
          Case{4, "A\t", 1, 3 - 1}, Case{4, "\tB", 1, 3 - 1}}) {
        load_test_font(c.space_width);
        EXPECT_EQ(render::char_gap(surface(), fonts(), 0, c.text, c.p), c.gap)
            << "space " << c.space_width << ", p " << c.p;
        // Empties the slot, so that the next pass loads its font into a free one.
        fonts().free(0);
    }
}

TEST_F(Fonts, TextWidthIsThePenTravel) {
    load_test_font();
    struct Case {
        const char* text;
        int width;
    };
    // Characters below 32 add no width. In "A\tB" only the gap after 'A' counts, 3 - 1 = 2, giving
    // 3 + 2 + 2 = 7. In "A A" the gap before the space is 2 and the one after it 3, since the
    // space has no margins: 3 + 2 + 4 + 3 + 3 = 15. 'C' counts its 5 although it has no pixels.
    for (const Case& c : {Case{"", 0}, Case{"A", 3}, Case{"AB", 3 + 2 + 1}, Case{"A\tB", 3 + 2 + 2},
                          Case{"\x01\x1F", 0}, Case{"A A", 3 + 2 + 4 + 3 + 3}, Case{"C", 5}}) {
        EXPECT_EQ(render::text_width(surface(), fonts(), 0, c.text), c.width)
            << '"' << c.text << '"';
    }
    // The measuring functions answer 0 for null text or an empty slot, where draw_text returns a
    // status; only a surface that is not open makes them return GFX_NOT_OPEN.
    EXPECT_EQ(render::text_width(surface(), fonts(), 0, nullptr), 0);
    EXPECT_EQ(render::text_width(surface(), fonts(), 3, "AB"), 0);
    EXPECT_EQ(render::font_height(surface(), fonts(), 0), 3);
    EXPECT_EQ(render::font_height(surface(), fonts(), 3), 0);
    EXPECT_EQ(render::char_gap(surface(), fonts(), 3, "AB", 1), 0);
    EXPECT_EQ(render::char_gap(surface(), fonts(), 0, nullptr, 1), 0);
}

TEST_F(Fonts, StatusCodes) {
    load_test_font();
    EXPECT_EQ(render::draw_text(surface(), fonts(), 0, 0, 0, WHITE, nullptr), GFX_NO_TEXT);
    EXPECT_EQ(render::draw_text(surface(), fonts(), 0, 0, 4, WHITE, "A"), GFX_EMPTY_SLOT);
    surface().opening = true;
    EXPECT_EQ(render::draw_text(surface(), fonts(), 0, 0, 0, WHITE, "A"), GFX_NOT_OPEN);
    EXPECT_EQ(render::font_height(surface(), fonts(), 0), GFX_NOT_OPEN);
    EXPECT_EQ(render::text_width(surface(), fonts(), 0, "AB"), GFX_NOT_OPEN);
    EXPECT_EQ(render::char_gap(surface(), fonts(), 0, "AB", 1), GFX_NOT_OPEN);
    surface().opening = false;
    EXPECT_EQ(dirty(), (Dirty{-1, -1, -1, -1}));
    // Empty text is no error, but it must not mark anything either.
    EXPECT_EQ(render::draw_text(surface(), fonts(), 0, 0, 0, WHITE, ""), 0);
    EXPECT_EQ(dirty(), (Dirty{-1, -1, -1, -1}));
}

// ------------------------------------------------------------ drawing

TEST_F(Fonts, CoverageBlending) {
    load_test_font();
    ASSERT_EQ(render::draw_text(surface(), fonts(), 1, 1, 0, WHITE, "A"), 0);
    // Row 0 of A: 15, 7, 0; row 1: 0, 15, 15; row 2: 15, 0, 15.
    EXPECT_EQ(px(1, 1), WHITE);
    // Coverage 7 of 15 over black gives 31 * 7 / 15 = 14 in each field, rounded down.
    EXPECT_EQ(px(2, 1), 0x39CE);
    EXPECT_EQ(px(3, 1), 0);
    EXPECT_EQ(row(2, WHITE), "..##....");
    EXPECT_EQ(row(3, WHITE), ".#.#....");
    EXPECT_EQ(dirty(), (Dirty{1, 1, 3, 3}));

    // Full coverage stores the caller's colour with bit 15; partial
    // coverage blends over what is there and clears it.
    clear(31 << 10);
    render::draw_text(surface(), fonts(), 0, 0, 0, 0xFFFF, "A");
    EXPECT_EQ(px(0, 0), 0xFFFF);
    // Red is 31 in both colour and background and stays so; green and blue start from 0 and reach
    // 14.
    EXPECT_EQ(px(1, 0), (31 << 10) | (14 << 5) | 14);
    // Runs over differing backgrounds decode each one afresh.
    clear(0);
    // Only the pixel under the partly covered column of the first 'A' is made red. It keeps 31 * 8
    // / 15 = 16 of red and gains 14 of green. The second 'A' starts at 3 + 2 = 5, so its matching
    // pixel at column 6 lies over black and must show no red.
    px(1, 0) = 0x7C00;
    render::draw_text(surface(), fonts(), 0, 0, 0, 0x03E0, "AA");
    EXPECT_EQ(px(1, 0), (16 << 10) | (14 << 5));
    EXPECT_EQ(px(6, 0), 14 << 5);
}

TEST_F(Fonts, PenMovesByWidthAndGap) {
    load_test_font();
    // A at 0 (width 3, gap 1), B at 4 (width 2); tab skipped with no move;
    // C only moves the pen; code 200 drawn like any other.
    render::draw_text(surface(), fonts(), 0, 0, 0, WHITE, "AB");
    // Row 2 is the bottom row of the glyphs, where 'A' is #.# and 'B' is ##, so both the pen
    // positions and the gap can be read off directly.
    EXPECT_EQ(row(2, WHITE), "#.#.##..");
    clear(0);
    render::draw_text(surface(), fonts(), 0, 0, 0, WHITE, "A\tB");
    EXPECT_EQ(row(2, WHITE), "#.#..##.");
    clear(0);
    render::draw_text(surface(), fonts(), 0, 0, 0, WHITE, "C\xC8");  // 5 + gap 3
    EXPECT_EQ(row(0, WHITE), "........");
    EXPECT_EQ(px(8 - 1, 0), 0);
    // On eight columns the glyph of code 200 would start at 5 + 3 = 8, just outside. The wider
    // screen shows that it was clipped there and not lost.
    open(12, 4);
    load_test_font();
    render::draw_text(surface(), fonts(), 0, 0, 0, WHITE, "C\xC8");
    EXPECT_EQ(row(0, WHITE), "........#...");
    // A space is never drawn, even when its glyph has pixels.
    clear(0);
    render::draw_text(surface(), fonts(), 0, 0, 0, WHITE, "   ");
    EXPECT_EQ(picture(WHITE), (std::vector<std::string>(4, "............")));
}

TEST_F(Fonts, EdgesOfTheScreen) {
    struct Case {
        const char* name;
        int x, y;
        std::vector<const char*> picture;  // 8 x 6
        Dirty dirty;
    };
    // clang-format off
    const std::vector<Case> cases = {
        // Cut at column 6: the last column never receives text; the lower
        // rows still start from their own data.
        {"right_edge", 5, 0, {".....#..", "......#.", ".....#..", "........", "........", "........"}, {5, 0, 7, 2}},
        // Pen at the last column: nothing drawn, the clamped box marked.
        {"pen_at_last_column", 7, 1, {"........", "........", "........", "........", "........", "........"},
         {7, 1, 7, 3}},
        {"bottom_rows_cut", 0, 4, {"........", "........", "........", "........", "#.......", ".##....."},
         {0, 4, 2, 5}},
        {"top_at_last_row", 0, 5, {"........", "........", "........", "........", "........", "........"},
         {0, 5, 2, 5}},
        // Left of and above the screen: clipped, never moved.
        {"left_of_screen", -2, 0, {"........", "#.......", "#.......", "........", "........", "........"},
         {0, 0, 0, 2}},
        {"above_screen", 1, -1, {"..##....", ".#.#....", "........", "........", "........", "........"},
         {1, 0, 3, 1}},
        {"far_off_screen", -200, -200, {"........", "........", "........", "........", "........", "........"},
         {0, 0, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A new screen for each case, since both the picture and the dirty box would otherwise
        // carry over.
        open(8, 6);
        load_test_font();
        ASSERT_EQ(render::draw_text(surface(), fonts(), static_cast<int16_t>(c.x),
                                    static_cast<int16_t>(c.y), 0, WHITE, "A"),
                  0);
        // Partial coverage shows as '?'.
        std::vector<std::string> expected(c.picture.begin(), c.picture.end());
        // The second pixel of the top row of 'A' has coverage 7, so it is neither WHITE nor
        // background. The cases compare full coverage only, which keeps their pictures about
        // clipping.
        std::vector<std::string> actual = picture(WHITE);
        for (auto& r : actual)
            for (char& ch : r)
                if (ch == '?') ch = '.';
        EXPECT_EQ(actual, expected) << c.name;
        // The box follows the text's rectangle clamped to the screen, not the pixels that changed:
        // far_off_screen draws nothing and still marks (0,0), while left_of_screen covers columns
        // -2 to 0 and marks column 0 alone.
        EXPECT_EQ(dirty(), c.dirty) << c.name;
    }
}

}  // namespace
