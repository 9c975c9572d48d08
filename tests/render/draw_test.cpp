// Lines, rectangles, gradients, blends and colour scaling, pixel by pixel.
#include <vector>

#include "screen_fixture.h"

using render_test::Dirty;
using render_test::Screen;
using render_test::surface;

namespace {

// All fifteen colour bits are set and bit 15 is clear, so a stored pixel can be compared with it
// directly.
constexpr uint16_t INK = 0x7FFF;

// Red is held in bits 10 to 14; the result runs from 0 to 31 and ignores bit 15.
int red_field(uint16_t c) { return (c >> 10) & 31; }

struct LineCase {
    const char* name;
    int x0, y0, x1, y1, style;
    std::vector<const char*> picture;  // 8 x 4 screen
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class Lines : public Screen, public ::testing::WithParamInterface<LineCase> {};

// Drawing both ways also pins where a dash pattern starts. Over eight pixels it gives ####..##
// from the left, while starting at the right end would give ##..####, so the swapped call must
// still begin at the left. The screen is opened again in between, so pixels of the first line
// cannot hide ones missing from the second.
TEST_P(Lines, DrawsExactlyThesePixels) {
    const LineCase& c = GetParam();
    open(8, 4);
    ASSERT_EQ(render::draw_line(surface(), c.x0, c.y0, c.x1, c.y1, c.style, INK), 0);
    std::vector<std::string> expected(c.picture.begin(), c.picture.end());
    EXPECT_EQ(picture(INK), expected);
    // The other order of the end points visits the same pixels.
    open(8, 4);
    ASSERT_EQ(render::draw_line(surface(), c.x1, c.y1, c.x0, c.y0, c.style, INK), 0);
    EXPECT_EQ(picture(INK), expected) << "end points swapped";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Render, Lines,
    ::testing::Values(
        LineCase{"x_major", 0, 0, 5, 2, LINE_SOLID, {"##......", "..##....", "....##..", "........"}},
        LineCase{"decision_zero_steps_minor_axis", 0, 0, 2, 1, LINE_SOLID,
                 {"#.......", ".##.....", "........", "........"}},
        LineCase{"y_major", 0, 0, 1, 3, LINE_SOLID, {"#.......", "#.......", ".#......", ".#......"}},
        LineCase{"y_major_leftwards", 3, 0, 1, 3, LINE_SOLID,
                 {"...#....", "..#.....", "..#.....", ".#......"}},
        LineCase{"dashed_horizontal", 0, 1, 7, 1, LINE_DASHED,
                 {"........", "####..##", "........", "........"}},
        // The pattern starts at the first on-screen pixel.
        LineCase{"dashed_horizontal_clamped", -3, 2, 7, 2, LINE_DASHED,
                 {"........", "........", "####..##", "........"}},
        LineCase{"any_even_style_is_dashed", 0, 0, 7, 0, 4, {"####..##", "........", "........", "........"}},
        LineCase{"dashed_vertical", 2, -5, 2, 3, LINE_DASHED,
                 {"..#.....", "..#.....", "..#.....", "..#....."}},
        // Off-screen pixels neither draw nor count: (-2,-2) and (-1,-1) are
        // skipped, so the pattern starts at (0,0).
        LineCase{"dashed_diagonal_leaving_screen", -2, -2, 9, 9, LINE_DASHED,
                 {"#.......", ".#......", "..#.....", "...#...."}},
        // Clamped end points: a line wholly above the screen lands on row 0.
        LineCase{"solid_clamped_above", -20, -5, 6, -5, LINE_SOLID,
                 {"#######.", "........", "........", "........"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });
// clang-format on

TEST_F(Screen, DashedDiagonalCountsOnlyOnScreenPixels) {
    open(8, 8);
    ASSERT_EQ(render::draw_line(surface(), -3, -3, 9, 9, LINE_DASHED, INK), 0);
    // The pattern is four pixels on and two off, so pixels 4 and 5 are blank and 6 starts the next
    // dash. Had the three skipped pixels from (-3,-3) to (-1,-1) been counted, the gap would
    // already begin at pixel 1.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(px(i, i) == INK, i % 6 < 4) << "pixel " << i;
}

TEST_F(Screen, ClampedLineGrowsDirtyByItsBox) {
    open(16, 4);
    // Both ends are clamped to row 0 and the left one to column 0, which leaves columns 0 to 10:
    // eleven pixels, and a dirty box with inclusive corners.
    ASSERT_EQ(render::draw_line(surface(), -20, -5, 10, -5, LINE_SOLID, INK), 0);
    EXPECT_EQ(row(0, INK), "###########.....");
    EXPECT_EQ(dirty(), (Dirty{0, 0, 10, 0}));
    // The second line's box is (12,2) to (14,3). The dirty area becomes the smallest box around
    // both lines, including the untouched pixels between them.
    render::draw_line(surface(), 12, 3, 14, 2, LINE_SOLID, INK);
    EXPECT_EQ(dirty(), (Dirty{0, 0, 14, 3}));
}

TEST_F(Screen, CallerColoursKeepBit15) {
    open(8, 4);
    // The horizontal line, the sloped line and the fill must each store the given colour
    // unchanged. Only computed colours, such as those of gradients and blends, lose bit 15.
    render::draw_line(surface(), 0, 0, 3, 0, LINE_SOLID, 0x8001);
    render::draw_line(surface(), 0, 1, 3, 2, LINE_SOLID, 0x8002);
    render::draw_rect(surface(), 5, 0, 7, 3, RECT_FILL, 0xFFE0, 0);
    EXPECT_EQ(px(0, 0), 0x8001);
    EXPECT_EQ(px(0, 1), 0x8002);
    EXPECT_EQ(px(7, 3), 0xFFE0);
}

// Drawing keeps no state of its own: a surface sees only what was drawn on it.
TEST(Surface, DrawingChangesOnlyTheSurfaceDrawnOn) {
    render::Surface drawn, other;
    ASSERT_EQ(drawn.allocate(4, 2), 0);
    ASSERT_EQ(other.allocate(4, 2), 0);
    // Both boxes are emptied first, so that what they hold at the end comes from the drawing calls
    // alone.
    drawn.forget_dirty();
    other.forget_dirty();
    ASSERT_EQ(render::draw_rect(drawn, 1, 0, 2, 1, RECT_FILL, INK, 0), 0);
    // A line whose two ends coincide draws exactly one pixel.
    ASSERT_EQ(render::draw_line(drawn, 3, 1, 3, 1, LINE_SOLID, 0x0001), 0);
    EXPECT_EQ(*drawn.pixel_at(0, 0), 0);
    EXPECT_EQ(*drawn.pixel_at(1, 0), INK);
    EXPECT_EQ(*drawn.pixel_at(2, 1), INK);
    EXPECT_EQ(*drawn.pixel_at(3, 1), 0x0001);
    // The union of the rectangle, columns 1 to 2 and rows 0 to 1, and the single pixel at (3,1).
    EXPECT_EQ((Dirty{drawn.dirty_x0, drawn.dirty_y0, drawn.dirty_x1, drawn.dirty_y1}),
              (Dirty{1, 0, 3, 1}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(*other.pixel_at(x, y), 0) << x << "," << y;
    EXPECT_FALSE(other.dirty());
}

TEST_F(Screen, NothingIsDrawnOrMarkedBeforeGraphicsOpen) {
    // Two states must refuse drawing: a surface that was reset, and one that has its pixels but is
    // still marked as opening. A refused call must leave both the pixels and the empty dirty box,
    // all fields -1, as they were.
    surface().reset();
    EXPECT_EQ(render::draw_line(surface(), 0, 0, 5, 5, LINE_SOLID, INK), GFX_NOT_OPEN);
    EXPECT_EQ(render::draw_rect(surface(), 0, 0, 5, 5, RECT_FILL, INK, 0), GFX_NOT_OPEN);
    open(8, 4);
    surface().opening = true;
    EXPECT_EQ(render::draw_line(surface(), 0, 0, 5, 0, LINE_SOLID, INK), GFX_NOT_OPEN);
    EXPECT_EQ(render::draw_rect(surface(), 0, 0, 5, 5, RECT_FILL, INK, 0), GFX_NOT_OPEN);
    EXPECT_EQ(dirty(), (Dirty{-1, -1, -1, -1}));
    EXPECT_EQ(px(0, 0), 0);
}

TEST_F(Screen, FirstSetModeBitWins) {
    open(8, 4);
    clear(0x1111);
    // 0x0C sets the two mode bits 0x04 and 0x08, and only one of them may take effect.
    ASSERT_EQ(render::draw_rect(surface(), 1, 1, 3, 2, 0x0C, INK, 0), 0);  // fill, not the gradient
    EXPECT_EQ(picture(INK, 0x1111),
              (std::vector<std::string>{"........", ".###....", ".###....", "........"}));

    // Without this the box of the fill would remain and hide what the next call marks.
    forget_dirty();
    ASSERT_EQ(render::draw_rect(surface(), 2, 0, 6, 3, 0x100, INK, 0),
              0);  // no mode in the low 8 bits
    // The picture is still that of the fill: a call without a usable mode draws nothing, yet it
    // succeeds and marks its rectangle as dirty.
    EXPECT_EQ(picture(INK, 0x1111),
              (std::vector<std::string>{"........", ".###....", ".###....", "........"}));
    EXPECT_EQ(dirty(), (Dirty{2, 0, 6, 3}));
}

// Whole pixel buffers are compared, so swapping the corners may change neither the direction of a
// gradient nor its dithering nor the start of a dash. The non-black background gives the blend
// mode something to mix with.
TEST_F(Screen, RectangleCornersInAnyOrder) {
    for (int mode : {RECT_DASHED_OUTLINE, RECT_OUTLINE, RECT_FILL, RECT_GRADIENT_TO_LEFT,
                     RECT_GRADIENT_TO_TOP, RECT_BLEND}) {
        open(16, 12);
        clear(0x2345);
        render::draw_rect(surface(), 1, 2, 14, 10, mode, 0x7C1F, 0x03E0);
        const std::vector<uint16_t> ordered = pixels();
        open(16, 12);
        clear(0x2345);
        render::draw_rect(surface(), 14, 10, 1, 2, mode, 0x7C1F, 0x03E0);
        EXPECT_EQ(pixels(), ordered) << "mode " << mode;
        EXPECT_EQ(dirty(), (Dirty{1, 2, 14, 10}));
    }
}

TEST_F(Screen, OutlineEdgesStartTheirOwnPatterns) {
    open(10, 4);
    // Top and bottom edges both read ####..###, because each starts a fresh pattern. Carried on
    // from the top edge's nine pixels, the count would stand at 9 % 6 = 3, and the next edge would
    // show one pixel and then a gap. The side edges are four pixels long and so fall entirely
    // within one dash.
    ASSERT_EQ(render::draw_rect(surface(), 0, 0, 8, 3, RECT_DASHED_OUTLINE, INK, 0), 0);
    EXPECT_EQ(picture(INK),
              (std::vector<std::string>{"####..###.", "#.......#.", "#.......#.", "####..###."}));
    open(10, 4);
    // Columns -4 to 30 are clamped to 0 to 9. With only two rows, the top and bottom edges fill
    // the whole rectangle.
    ASSERT_EQ(render::draw_rect(surface(), -4, 1, 30, 2, RECT_OUTLINE, INK, 0), 0);
    EXPECT_EQ(picture(INK),
              (std::vector<std::string>{"..........", "##########", "##########", ".........."}));
}

TEST_F(Screen, FillCoversOddWidthsAndOddStartColumns) {
    open(9, 3);  // odd width: stride has two spare bytes
    clear(0x1111);
    render::draw_rect(surface(), 1, 0, 7, 2, RECT_FILL, INK, 0);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(row(y, INK, 0x1111), ".#######.");
    // A fill of one pixel must not spill into its right-hand neighbour, which a store of two
    // pixels at once would do.
    render::draw_rect(surface(), 0, 1, 0, 1, RECT_FILL, 0x0001, 0);
    EXPECT_EQ(px(0, 1), 0x0001);
    EXPECT_EQ(px(1, 1), INK);
}

struct GradientCase {
    const char* name;
    int flags;
    int w, h;
    uint16_t colour1, colour2;
    std::vector<int> red_fields;  // along row 0, or down column 0 for vertical modes
};

void PrintTo(const GradientCase& c, std::ostream* os) { *os << c.name; }

class Gradients : public Screen, public ::testing::WithParamInterface<GradientCase> {};

// Colour1 lies at the end the mode is named after. For to_right_5 the ideal reds are 0, 7.75,
// 15.5, 23.25 and 31; the stored fields are whole numbers next to them, chosen by dithering, which
// is why the same middle value is 16 here and 15 in to_left_5.
TEST_P(Gradients, RedFields) {
    const GradientCase& c = GetParam();
    open(8, 8);
    ASSERT_EQ(render::draw_rect(surface(), 0, 0, c.w - 1, c.h - 1, c.flags, c.colour1, c.colour2),
              0);
    // The two vertical modes change down the rows, so their samples are taken from column 0
    // instead of row 0.
    const bool vertical = c.flags == RECT_GRADIENT_TO_BOTTOM || c.flags == RECT_GRADIENT_TO_TOP;
    std::vector<int> fields;
    for (int t = 0; t < (vertical ? c.h : c.w); ++t) {
        const uint16_t p = vertical ? px(0, t) : px(t, 0);
        fields.push_back(red_field(p));
        EXPECT_EQ(p & 0x8000, 0) << "computed colours clear bit 15";
    }
    EXPECT_EQ(fields, c.red_fields);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Render, Gradients,
    ::testing::Values(
        GradientCase{"to_left_3", RECT_GRADIENT_TO_LEFT, 3, 1, 0x7C00, 0, {31, 15, 0}},
        GradientCase{"to_left_5", RECT_GRADIENT_TO_LEFT, 5, 2, 0x7C00, 0, {31, 23, 15, 8, 0}},
        GradientCase{"to_right_3", RECT_GRADIENT_TO_RIGHT, 3, 1, 0x7C00, 0, {0, 15, 31}},
        GradientCase{"to_right_5", RECT_GRADIENT_TO_RIGHT, 5, 1, 0x7C00, 0, {0, 7, 16, 23, 31}},
        GradientCase{"to_top_3", RECT_GRADIENT_TO_TOP, 1, 3, 0x7C00, 0, {31, 15, 0}},
        GradientCase{"to_bottom_5", RECT_GRADIENT_TO_BOTTOM, 1, 5, 0x7C00, 0, {0, 7, 15, 23, 31}},
        // A single step along the gradient shows colour1 (bit 15 cleared).
        GradientCase{"single_column", RECT_GRADIENT_TO_RIGHT, 1, 3, 0xFC00, 0x03FF, {31}},
        GradientCase{"single_row", RECT_GRADIENT_TO_TOP, 3, 1, 0xFC00, 0x03FF, {31}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });
// clang-format on

TEST_F(Screen, VerticalGradientDithersEachRowAcrossItself) {
    open(6, 3);
    // Row 1's ideal red is (96 + 104) / 2 = 100: it alternates 96 and 104.
    ASSERT_EQ(render::draw_rect(surface(), 0, 0, 5, 2, RECT_GRADIENT_TO_BOTTOM, 13 << 10, 12 << 10),
              0);
    std::vector<int> fields;
    for (int x = 0; x < 6; ++x) fields.push_back(red_field(px(x, 1)));
    EXPECT_EQ(fields, (std::vector<int>{12, 13, 12, 13, 12, 13}));
    // The end rows are exactly colour2 (12) and colour1 (13), so there is nothing to dither and
    // each row is uniform.
    for (int x = 0; x < 6; ++x) EXPECT_EQ(red_field(px(x, 0)), 12);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(red_field(px(x, 2)), 13);
}

TEST_F(Screen, GradientFromUnderneathKeepsTheBackgroundAtItsEnd) {
    // The three fields differ (9, 17, 25), so a mix-up between channels would show.
    const uint16_t background = (9 << 10) | (17 << 5) | 25;
    struct Case {
        int flags;
        int x, y;  // a pixel of the colour2 end
    };
    for (const Case& c : {Case{RECT_GRADIENT_TO_RIGHT, 0, 3}, Case{RECT_GRADIENT_TO_LEFT, 6, 1},
                          Case{RECT_GRADIENT_TO_BOTTOM, 3, 0}, Case{RECT_GRADIENT_TO_TOP, 4, 4}}) {
        open(7, 5);
        clear(background);
        // The red bits that go with COLOUR_UNDERNEATH must have no effect: the colour2 end takes
        // the pixels already on the screen.
        ASSERT_EQ(
            render::draw_rect(surface(), 0, 0, 6, 4, c.flags, 0x7FFF, COLOUR_UNDERNEATH | 0x7C00),
            0);
        EXPECT_EQ(px(c.x, c.y), background) << "mode " << c.flags;
        // The point mirrored through the centre of the 7 x 5 screen lies at the opposite end in
        // all four directions; (0,3), for example, becomes (6,1).
        EXPECT_EQ(px(6 - c.x, 4 - c.y), 0x7FFF) << "mode " << c.flags << ": colour1 end";
    }
}

TEST_F(Screen, BlendIsTwoThirdsColour) {
    struct Case {
        uint16_t under, colour, expected;
    };
    // Each field becomes (under + 2 * colour) / 3, rounded down. White over black gives 62 / 3 =
    // 20 per field, hence 0x5294; black over white gives 31 / 3 = 10, hence 0x294A. The third case
    // has bit 15 set on both sides and still yields 0x294A: the bit neither enters the sum nor
    // survives it.
    for (const Case& c :
         {Case{0x0000, 0x7FFF, 0x5294}, Case{0x7FFF, 0x0000, 0x294A}, Case{0xFFFF, 0x8000, 0x294A},
          Case{(30 << 10) | 1, 3 << 5, (10 << 10) | (2 << 5)}}) {
        open(4, 2);
        clear(c.under);
        ASSERT_EQ(render::draw_rect(surface(), 1, 0, 2, 1, RECT_BLEND, c.colour, 0), 0);
        EXPECT_EQ(px(1, 1), c.expected) << std::hex << c.under << " under " << c.colour;
        EXPECT_EQ(px(0, 0), c.under);
    }
}

TEST(ScaleColour, BothLayouts) {
    struct Case {
        uint16_t colour;
        int percent;
        bool five_six_five;
        uint16_t expected;
    };
    // Each field is scaled by itself, rounded down and capped at its maximum. 0x6739 holds 25 in
    // all three fields: 166% gives 41, capped at 31, and 66% gives 16. In the 5-6-5 layout green
    // runs to 63, so 50% of 0xFFFF yields 15, 31, 15. Bit 15 is dropped in the 5-5-5 layout but
    // belongs to red in the other.
    for (const Case& c : {Case{0x6739, 166, false, 0x7FFF}, Case{0x6739, 66, false, 0x4210},
                          Case{0x6739, 100, false, 0x6739}, Case{0xE739, 100, false, 0x6739},
                          Case{0x7FFF, 50, false, 0x3DEF}, Case{0xFFFF, 100, true, 0xFFFF},
                          Case{0xFFFF, 50, true, 0x7BEF}, Case{0x8410, 300, true, 0xFFFF},
                          Case{0x0841, 0, true, 0x0000}}) {
        EXPECT_EQ(render::scale_colour(c.colour, static_cast<int16_t>(c.percent), c.five_six_five),
                  c.expected)
            << std::hex << c.colour << " at " << std::dec << c.percent
            << (c.five_six_five ? " (5-6-5)" : "");
    }
}

}  // namespace
