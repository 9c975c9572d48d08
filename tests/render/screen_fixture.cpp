#include "screen_fixture.h"

#include <cstdlib>

using frame::display;

namespace render_test {

void Screen::TearDown() {
    if (display.font_slots != nullptr) {
        for (int slot = 0; slot < frame::FONT_SLOT_COUNT; ++slot) QMIO::free_font(slot);
        std::free(display.font_slots);
    }
    std::free(display.back_buffer);
    frame::reset_state();
}

void Screen::open(int width, int height) {
    frame::reset_state();
    ASSERT_EQ(QMIO::allocate_back_buffer(static_cast<int16_t>(width), static_cast<int16_t>(height)), 0);
    display.opening = false;
    display.font_slots = static_cast<FONT**>(std::calloc(frame::FONT_SLOT_COUNT, sizeof(FONT*)));
    forget_dirty();
}

uint16_t& Screen::px(int x, int y) {
    return *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(display.back_buffer) +
                                        static_cast<ptrdiff_t>(y) * display.stride + 2 * x);
}

void Screen::clear(uint16_t colour) {
    for (int y = 0; y < display.screen_height; ++y)
        for (int x = 0; x < display.screen_width; ++x) px(x, y) = colour;
}

void Screen::forget_dirty() { display.dirty_x0 = display.dirty_x1 = display.dirty_y0 = display.dirty_y1 = -1; }

Dirty Screen::dirty() const { return {display.dirty_x0, display.dirty_y0, display.dirty_x1, display.dirty_y1}; }

std::string Screen::row(int y, uint16_t ink, uint16_t background) {
    std::string text;
    for (int x = 0; x < display.screen_width; ++x)
        text += px(x, y) == ink ? '#' : px(x, y) == background ? '.' : '?';
    return text;
}

std::vector<std::string> Screen::picture(uint16_t ink, uint16_t background) {
    std::vector<std::string> rows;
    for (int y = 0; y < display.screen_height; ++y) rows.push_back(row(y, ink, background));
    return rows;
}

std::vector<uint16_t> Screen::pixels() {
    std::vector<uint16_t> all;
    for (int y = 0; y < display.screen_height; ++y)
        for (int x = 0; x < display.screen_width; ++x) all.push_back(px(x, y));
    return all;
}

}  // namespace render_test
