/*
 * Turns platform events into changes to the shared display, app and input state. Mouse, key and
 * character events record values in input, and a close request sets a flag instead of ending
 * anything here. A paint redraws the active page, then clears the active keyboard and mouse.
 */
#include "frame/window_proc.h"

#include "frame/frame_state.h"
#include "frame/input.h"
#include "frame/qmio.h"

namespace frame {

void main_window_proc(const platform::Event& event) {
    using platform::EventType;
    switch (event.type) {
    case EventType::restored:
        // A restore re-makes the buffer black and wholly dirty; the paint
        // that follows draws the page again.
        if (display.back_buffer != nullptr) {
            QMIO::allocate_back_buffer(event.width, event.height);
        }
        break;
    case EventType::minimised:
        break;
    case EventType::paint:
        // A paint that arrives while redraw_screen is still running is dropped, so drawing cannot
        // re-enter itself.
        if (!display.painting && app.running) {
            display.painting = true;
            if (app.active_qmio != nullptr) app.active_qmio->redraw_screen();
            if (active_keyboard != nullptr) active_keyboard->clear();
            if (active_mouse != nullptr) active_mouse->clear_buttons();
            display.painting = false;
        }
        break;
    case EventType::close:
        app.close_requested = true;
        break;
    case EventType::key_down:
        input.last_key = event.key;
        break;
    case EventType::character:
        input.last_char = event.ch;
        break;
    case EventType::mouse_move:
        // Runs while input still holds the previous position; the new one is stored after it.
        if (active_mouse != nullptr) active_mouse->refresh_cursor();
        input.mouse_x = event.x;
        input.mouse_y = event.y;
        break;
    case EventType::button_down:
        input.left_button = true;
        break;
    case EventType::button_up:
        input.left_button = false;
        break;
    }
}

}  // namespace frame
