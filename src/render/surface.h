// The back buffer every drawing operation writes into: 5-5-5 pixels, its
// size and row stride, and the rectangle drawn since it was last shown.
#pragma once

#include <cstddef>
#include <cstdint>

namespace render {

class Surface {
public:
    Surface() = default;
    ~Surface() { release(); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Drawing runs only on an allocated buffer that is not being opened.
    bool ready() const { return !opening && back_buffer != nullptr; }

    // Replaces the buffer with a black one of width x height, wholly dirty.
    // GFX_NO_BUFFER when the memory cannot be had: then there is no buffer
    // and size and dirty rectangle are as they were.
    int allocate(int16_t width, int16_t height);
    // Frees the buffer; size and dirty rectangle stay.
    void release();
    // Frees the buffer and puts every field back to its start value.
    void reset();

    bool dirty() const {
        return dirty_x0 != -1 && dirty_x1 != -1 && dirty_y0 != -1 && dirty_y1 != -1;
    }
    void forget_dirty() { dirty_x0 = dirty_x1 = dirty_y0 = dirty_y1 = -1; }

    uint16_t* pixel_at(int x, int y) const {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(back_buffer) +
                                           static_cast<ptrdiff_t>(y) * stride) +
               x;
    }

    uint16_t* back_buffer = nullptr;
    int32_t stride = 0;  // bytes per row
    int16_t screen_width = 0;
    int16_t screen_height = 0;
    // Inclusive bounds; all four -1 when nothing was drawn.
    int16_t dirty_x0 = -1;
    int16_t dirty_x1 = -1;
    int16_t dirty_y0 = -1;
    int16_t dirty_y1 = -1;
    // Set while the graphics are being opened and the buffer is not yet in
    // place; a failed opening leaves it set, so nothing is ever drawn.
    bool opening = false;
};

}  // namespace render
