/*
 * Allocates, frees and resets the back buffer. The old buffer goes first, and the size, stride and
 * dirty rectangle are written only once the new memory is there.
 */
#include "render/surface.h"

#include <cstdlib>

#include "render/status.h"

namespace render {

int Surface::allocate(int16_t width, int16_t height) {
    release();
    if (width <= 0 || height <= 0) return GFX_NO_BUFFER;
    // Rows are rounded up to 4 bytes: a width of 5 takes 10 bytes and gets 12.
    const int32_t row = (2 * width + 3) & ~3;
    void* memory = std::calloc(static_cast<size_t>(height), static_cast<size_t>(row));
    if (memory == nullptr) return GFX_NO_BUFFER;
    back_buffer = static_cast<uint16_t*>(memory);
    stride = row;
    dirty_x0 = 0;
    dirty_x1 = static_cast<int16_t>(width - 1);
    dirty_y0 = 0;
    dirty_y1 = static_cast<int16_t>(height - 1);
    screen_width = width;
    screen_height = height;
    return GFX_OK;
}

void Surface::release() {
    std::free(back_buffer);
    back_buffer = nullptr;
}

void Surface::reset() {
    release();
    stride = 0;
    screen_width = screen_height = 0;
    forget_dirty();
    opening = false;
}

}  // namespace render
