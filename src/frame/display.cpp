// The window and the back buffer behind it.
#include <cstdlib>
#include <cstring>

#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "platform/platform.h"
#include "render/font.h"
#include "resources/resources.h"

using frame::display;

int QMIO::open_graphics(int16_t width, int16_t height, const char* title, bool maximized,
                        FOLDER* folder, int16_t min_height, int16_t max_height,
                        int16_t min_width, int16_t max_width) {
    platform::Backend& backend = platform::backend();
    display.opening = true;

    if (min_width == -1 || max_width == -1) min_width = max_width = -1;
    if (min_height == -1 || max_height == -1) min_height = max_height = -1;
    if (max_width == -1 && max_height == -1) maximized = false;
    if (min_width >= 0 && min_width >= width) min_width = width;
    if (max_width >= 0 && max_width <= width) max_width = width;
    if (min_height >= 0 && min_height >= height) min_height = height;
    if (max_height >= 0 && max_height <= height) max_height = height;
    // Size limits only matter to a resizable window, which this platform
    // layer does not offer; they are kept for the record.
    (void)maximized;

    int border_x = 0, border_y = 0, caption = 0;
    backend.frame_metrics(border_x, border_y, caption);
    display.border_x = static_cast<int16_t>(border_x);
    display.border_y = static_cast<int16_t>(border_y);
    display.top_border = static_cast<int16_t>(caption + border_y);

    const platform::Size work = backend.usable_desktop_size();
    display.work_width = static_cast<int16_t>(work.width);
    display.work_height = static_cast<int16_t>(work.height);

    int client_w = width;
    int client_h = height;
    if (display.work_width - 2 * display.border_x < client_w)
        client_w = display.work_width - 2 * display.border_x;
    if (display.work_height - display.top_border - display.border_y < client_h)
        client_h = display.work_height - display.top_border - display.border_y;
    display.min_width = min_width;
    display.max_width = max_width;
    display.min_height = min_height;
    display.max_height = max_height;
    display.screen_width = static_cast<int16_t>(client_w);
    display.screen_height = static_cast<int16_t>(client_h);

    if (client_w <= 0 || client_h <= 0 ||
        !backend.create_window(title, client_w, client_h, resources::window_icon()))
        return GFX_NO_WINDOW;
    display.window = true;

    const platform::Size client = backend.client_size();
    const int status = allocate_back_buffer(static_cast<int16_t>(client.width),
                                            static_cast<int16_t>(client.height));
    if (status != GFX_OK) return status;
    display.opening = false;

    display.font_slots = static_cast<FONT**>(std::calloc(frame::FONT_SLOT_COUNT, sizeof(FONT*)));
    if (display.font_slots == nullptr) return GFX_NO_FONT_TABLE;
    for (int slot = 0; slot < frame::FONT_SLOT_COUNT; ++slot) {
        const int code = load_font(folder, slot);
        if (code != GFX_OK) return code;
    }
    return GFX_OK;
}

void QMIO::close_graphics() {
    platform::Backend& backend = platform::backend();
    backend.hide_window();
    if (display.window) {
        backend.destroy_window();
        display.window = false;
    }
    if (display.back_buffer != nullptr) {
        std::free(display.back_buffer);
        display.back_buffer = nullptr;
    }
    if (display.font_slots != nullptr) {
        for (int slot = 0; slot < frame::FONT_SLOT_COUNT; ++slot)
            if (display.font_slots[slot] != nullptr) free_font(slot);
        std::free(display.font_slots);
        display.font_slots = nullptr;
    }
}

bool QMIO::graphics_ready() { return !display.opening && display.back_buffer != nullptr; }

int16_t QMIO::screen_width() { return display.screen_width; }
int16_t QMIO::screen_height() { return display.screen_height; }

int QMIO::allocate_back_buffer(int16_t width, int16_t height) {
    if (display.back_buffer != nullptr) {
        std::free(display.back_buffer);
        display.back_buffer = nullptr;
    }
    if (width <= 0 || height <= 0) return GFX_NO_BUFFER;
    const int32_t stride = (2 * width + 3) & ~3;
    void* memory = std::calloc(static_cast<size_t>(height), static_cast<size_t>(stride));
    if (memory == nullptr) return GFX_NO_BUFFER;
    display.back_buffer = static_cast<uint16_t*>(memory);
    display.stride = stride;
    display.dirty_x0 = 0;
    display.dirty_x1 = static_cast<int16_t>(width - 1);
    display.dirty_y0 = 0;
    display.dirty_y1 = static_cast<int16_t>(height - 1);
    display.screen_width = width;
    display.screen_height = height;
    return GFX_OK;
}

void QMIO::present() {
    if (display.dirty_x0 == -1 || display.dirty_x1 == -1 || display.dirty_y0 == -1 ||
        display.dirty_y1 == -1 || display.back_buffer == nullptr)
        return;
    platform::backend().present(display.back_buffer, display.stride, display.screen_width,
                                display.screen_height, display.dirty_x0, display.dirty_y0,
                                display.dirty_x1, display.dirty_y1);
    display.dirty_x0 = display.dirty_x1 = display.dirty_y0 = display.dirty_y1 = -1;
}

void QMIO::set_title(const char* title) {
    if (display.window) platform::backend().set_title(title);
}
