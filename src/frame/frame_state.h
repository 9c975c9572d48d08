// The frame's one context: the application object and loop flags, the
// window, the back buffer and fonts the drawing works on, the input latches
// with the active mouse and keyboard, and the cursors. One thread uses it.
#pragma once

#include <cstdint>

#include "frame/options.h"
#include "platform/platform.h"
#include "render/font.h"
#include "render/surface.h"

class QMIO;
class MOUSE;
class KEYBOARD;

namespace frame {

struct AppState {
    QMIO* active_qmio = nullptr;
    bool running = false;
    bool close_requested = false;
    // The program's options, read once from its arguments at start.
    ProgramOptions options;
    // Exit code the entry point returns (0 unless the application sets it).
    int exit_code = 0;
    // Set by the application when its last frame left work in progress, so
    // the next pump must not wait for events.
    bool work_pending = false;
    // Set by the application when its next frame is due within this many
    // milliseconds even without an event (a retry it waits for); the next
    // pump sleeps no longer. WAIT_FOREVER when nothing is due.
    int frame_due_ms = platform::WAIT_FOREVER;
};

// Whether the window is open and being painted; the back buffer behind it is
// the context's surface.
struct WindowState {
    bool window = false;
    bool painting = false;  // a redraw for a paint request is under way
};

// Latched by the window procedure, read once per frame.
struct InputState {
    int16_t mouse_x = 0;
    int16_t mouse_y = 0;
    bool left_button = false;
    int32_t last_key = 0;
    uint8_t last_char = 0;
    // A control a screen reader pressed (its id), for the next frame; -1: none.
    int32_t activated_control = -1;
};

// The cursor found at start (restored at the end) and the three the MOUSE shows.
struct Cursors {
    platform::Cursor saved = nullptr;
    platform::Cursor normal = nullptr;
    platform::Cursor busy = nullptr;
    platform::Cursor hand = nullptr;
};

struct Context {
    AppState app;
    WindowState window;
    InputState input;
    MOUSE* mouse = nullptr;        // the one MOUSE, null when none exists
    KEYBOARD* keyboard = nullptr;  // the one KEYBOARD, null when none exists
    Cursors cursors;
    render::Surface surface;
    render::FontSet fonts;

    // The backend chosen at start (platform/).
    platform::Backend& backend() const { return platform::backend(); }
};

Context& context();

// Frees the back buffer and fonts and puts the whole context back to its
// start value (tests run many programs in one process). Call after shut-down.
void reset_state();

}  // namespace frame
