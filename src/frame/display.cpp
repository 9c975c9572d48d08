// The window and the back buffer behind it.
#include <cstdio>

#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "platform/platform.h"
#include "render/folder.h"
#include "render/font.h"
#include "resources/resources.h"

namespace {

// Records why the font of slot could not be loaded, for the start-up
// failure box and the log: the file where it was looked for and the reason.
void record_font_failure(const FOLDER* folder, int slot, int code) {
    // The extra 64 bytes leave room for the separator and the font's file name after a folder
    // path; snprintf cuts anything longer and still ends the string.
    char path[FOLDER_PATH_SIZE + 64];
    // A missing folder or a folder without a path becomes an empty string, because %s must not be
    // given a null pointer.
    const char* where = folder != nullptr && folder->path() != nullptr ? folder->path() : "";
    std::snprintf(path, sizeof path, "%s%c%s", where, platform::PATH_SEPARATOR,
                  FONT_FILE_NAMES[slot]);
    // Only a missing file takes its reason from the system; the other codes get a fixed text, and
    // any code not named here is reported as lack of memory.
    switch (code) {
    case GFX_FONT_MISSING: platform::record_system_error(path); break;
    case GFX_FONT_SHORT:
        platform::record_failure(path, "the file is shorter than a font or is no font");
        break;
    default: platform::record_failure(path, "not enough memory for the font"); break;
    }
}

}  // namespace

// Works in a fixed order: size, window, back buffer, font table, fonts. The first step that fails
// records its reason and returns its code at once, leaving what was already opened for
// close_graphics to take down.
int QMIO::open_graphics(int16_t width, int16_t height, const char* title, FOLDER* folder) {
    frame::Context& context = frame::context();
    frame::WindowState& window = context.window;
    render::Surface& surface = context.surface;
    platform::Backend& backend = context.backend();
    // Stays set until the back buffer exists and is cleared before the fonts are loaded.
    surface.opening = true;

    // The window, frame and all, fits the desktop's usable area.
    int metrics_x = 0, metrics_y = 0, caption = 0;
    backend.frame_metrics(metrics_x, metrics_y, caption);
    const auto border_x = static_cast<int16_t>(metrics_x);
    const auto border_y = static_cast<int16_t>(metrics_y);
    const auto top_border = static_cast<int16_t>(caption + metrics_y);
    const platform::Size work = backend.usable_desktop_size();
    const auto work_width = static_cast<int16_t>(work.width);
    const auto work_height = static_cast<int16_t>(work.height);

    int client_w = width;
    int client_h = height;
    // The size asked for is only ever reduced. With a work area of 1024 by 768, borders of 8 and a
    // caption of 23, a request for 1200 by 800 becomes 1024 - 16 = 1008 wide and 768 - 31 - 8 =
    // 729 high.
    if (work_width - 2 * border_x < client_w) client_w = work_width - 2 * border_x;
    if (work_height - top_border - border_y < client_h)
        client_h = work_height - top_border - border_y;
    surface.screen_width = static_cast<int16_t>(client_w);
    surface.screen_height = static_cast<int16_t>(client_h);

    // A desktop smaller than the window's own frame leaves no client area; the size is tested
    // first, so the backend is never asked for such a window.
    if (client_w <= 0 || client_h <= 0 ||
        !backend.create_window(title, client_w, client_h, resources::window_icon())) {
        platform::record_failure("", "no window could be opened");
        return GFX_NO_WINDOW;
    }
    // Set as soon as the window exists, so that close_graphics destroys it even when a later step
    // fails.
    window.window = true;

    // The buffer takes the client size the backend reports after creation, which need not be the
    // size requested.
    const platform::Size client = backend.client_size();
    const int status = allocate_back_buffer(static_cast<int16_t>(client.width),
                                            static_cast<int16_t>(client.height));
    if (status != GFX_OK) {
        platform::record_failure("", "not enough memory for the back buffer");
        return status;
    }
    surface.opening = false;

    if (!context.fonts.open_table()) {
        platform::record_failure("", "not enough memory for the font table");
        return GFX_NO_FONT_TABLE;
    }
    // Every slot has to load: one bad font ends the start-up with that font's code.
    for (int slot = 0; slot < render::FONT_SLOT_COUNT; ++slot) {
        const int code = load_font(folder, slot);
        if (code != GFX_OK) {
            record_font_failure(folder, slot, code);
            return code;
        }
    }
    return GFX_OK;
}

// Can follow an open_graphics that stopped halfway, and can run twice, as the QMIO destructor
// calls it too: the window flag keeps the window from being destroyed a second time.
void QMIO::close_graphics() {
    frame::Context& context = frame::context();
    platform::Backend& backend = context.backend();
    backend.hide_window();
    if (context.window.window) {
        backend.destroy_window();
        context.window.window = false;
    }
    context.surface.release();
    context.fonts.close();
}

bool QMIO::graphics_ready() { return frame::context().surface.ready(); }

int16_t QMIO::screen_width() { return frame::context().surface.screen_width; }
int16_t QMIO::screen_height() { return frame::context().surface.screen_height; }

int QMIO::allocate_back_buffer(int16_t width, int16_t height) {
    return frame::context().surface.allocate(width, height);
}

// Hands the backend the whole buffer with the bounds of the changed part, and does nothing when no
// part has changed.
void QMIO::present() {
    frame::Context& context = frame::context();
    render::Surface& surface = context.surface;
    if (!surface.dirty() || surface.back_buffer == nullptr) return;
    context.backend().present(surface.back_buffer, surface.stride, surface.screen_width,
                              surface.screen_height, surface.dirty_x0, surface.dirty_y0,
                              surface.dirty_x1, surface.dirty_y1);
    // Forgotten only after the backend has had the bounds; pump_messages also takes an empty dirty
    // area as leave to sleep.
    surface.forget_dirty();
}

void QMIO::set_title(const char* title) {
    frame::Context& context = frame::context();
    if (context.window.window) context.backend().set_title(title);
}
