// Module-level state of the frame: the application object, the window and
// back buffer, the font slots and the input latches. One thread uses it.
#pragma once

#include <cstdint>

class QMIO;
struct FONT;

namespace frame {

constexpr int FONT_SLOT_COUNT = 7;

struct AppState {
    QMIO* active_qmio = nullptr;
    bool running = false;
    bool close_requested = false;
    const char* command_line = nullptr;
    // Exit code the entry point returns (0 unless the application sets it).
    int exit_code = 0;
    // Set by the application when its last frame left work in progress, so
    // the next pump must not wait for events.
    bool work_pending = false;
};

struct DisplayState {
    bool window = false;
    uint16_t* back_buffer = nullptr;
    int32_t stride = 0;
    int16_t screen_width = 0;
    int16_t screen_height = 0;
    int16_t dirty_x0 = -1;
    int16_t dirty_x1 = -1;
    int16_t dirty_y0 = -1;
    int16_t dirty_y1 = -1;
    bool opening = false;
    bool painting = false;
    FONT** font_slots = nullptr;
    int16_t border_x = 0;
    int16_t border_y = 0;
    int16_t top_border = 0;
    int16_t work_width = 0;
    int16_t work_height = 0;
    int16_t min_width = -1;
    int16_t max_width = -1;
    int16_t min_height = -1;
    int16_t max_height = -1;
};

struct InputState {
    int16_t mouse_x = 0;
    int16_t mouse_y = 0;
    bool left_button = false;
    int32_t last_key = 0;
    uint8_t last_char = 0;
};

extern AppState app;
extern DisplayState display;
extern InputState input;

// Puts every piece of module-level state back to its start value (tests run
// many programs in one process). Frees nothing: call after shut-down.
void reset_state();

// Longest wait of an idle pump, in milliseconds.
constexpr int IDLE_WAIT_MS = 20;

}  // namespace frame
