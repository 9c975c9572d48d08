/*
 * Supplies one surface and one font set that live as long as the test process, and prepares them
 * for each test. A test calls open() first, which drops whatever an earlier call left, allocates
 * the buffer and makes the slot table; drawing and the pixel readers then work on that shared
 * state. TearDown releases it, so nothing carries over to the next test.
 */
#include "screen_fixture.h"

#include "render/datafile.h"
#include "render/folder.h"
#include "support/program.h"

namespace render_test {

bool datafile_reads(const std::filesystem::path& folder) {
    // The four bytes are the number 1 with its low byte first, so a wrong byte order fails the
    // probe too.
    write_file(folder / "probe.bin", std::vector<uint8_t>{1, 0, 0, 0});
    testing_support::WorkingFolder working(folder);
    FOLDER here;
    DATAFILE file;
    int32_t value = 0;
    const bool ok =
        file.open(&here, "probe.bin", 0, DATAFILE_READ) && file.read_int32(value) && value == 1;
    file.close();
    std::filesystem::remove(folder / "probe.bin");
    return ok;
}

void Screen::TearDown() { release(); }

render::Surface& surface() {
    static render::Surface the_surface;
    return the_surface;
}

render::FontSet& fonts() {
    static render::FontSet the_fonts;
    return the_fonts;
}

void Screen::release() {
    fonts().close();
    surface().reset();
}

void Screen::open(int width, int height) {
    release();
    ASSERT_EQ(surface().allocate(static_cast<int16_t>(width), static_cast<int16_t>(height)), 0);
    surface().opening = false;
    ASSERT_TRUE(fonts().open_table());
    // Comes last, so a test's dirty rectangle covers only its own drawing.
    forget_dirty();
}

uint16_t& Screen::px(int x, int y) { return *surface().pixel_at(x, y); }

void Screen::clear(uint16_t colour) {
    for (int y = 0; y < surface().screen_height; ++y)
        for (int x = 0; x < surface().screen_width; ++x) px(x, y) = colour;
}

void Screen::forget_dirty() { surface().forget_dirty(); }

Dirty Screen::dirty() const {
    const render::Surface& s = surface();
    return {s.dirty_x0, s.dirty_y0, s.dirty_x1, s.dirty_y1};
}

std::string Screen::row(int y, uint16_t ink, uint16_t background) {
    std::string text;
    // Ink is tested first, so a pixel reads as '#' if both colours are the same.
    for (int x = 0; x < surface().screen_width; ++x)
        text += px(x, y) == ink ? '#' : px(x, y) == background ? '.' : '?';
    return text;
}

std::vector<std::string> Screen::picture(uint16_t ink, uint16_t background) {
    std::vector<std::string> rows;
    for (int y = 0; y < surface().screen_height; ++y) rows.push_back(row(y, ink, background));
    return rows;
}

std::vector<uint16_t> Screen::pixels() {
    std::vector<uint16_t> all;
    for (int y = 0; y < surface().screen_height; ++y)
        for (int x = 0; x < surface().screen_width; ++x) all.push_back(px(x, y));
    return all;
}

}  // namespace render_test
