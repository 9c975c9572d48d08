/*
 * Turns each platform event into a change of the frame's context, which the application reads
 * later in its frame. Input events only overwrite latches, so of two keys pressed before a read
 * the second remains. Painting is the exception: it calls the application's redraw at once.
 */
#include "frame/event_dispatch.h"

#include "frame/frame_state.h"
#include "frame/input.h"
#include "frame/qmio.h"

namespace frame {

void dispatch_event(const platform::Event& event) {
    using platform::EventType;
    Context& context = frame::context();
    AppState& app = context.app;
    InputState& input = context.input;
    switch (event.type) {
    case EventType::restored:
        // A restore re-makes the buffer black and wholly dirty; the paint
        // that follows draws the page again.
        if (context.surface.back_buffer != nullptr)
            context.surface.allocate(event.width, event.height);
        break;
    case EventType::minimised: break;
    case EventType::paint:
        // The painting flag keeps a paint event that arrives during a redraw from starting another
        // one inside it.
        if (!context.window.painting && app.running) {
            context.window.painting = true;
            if (app.active_qmio != nullptr) app.active_qmio->redraw_screen();
            // Input latched before or during the redraw is dropped, so the next frame does not act
            // on it.
            if (context.keyboard != nullptr) context.keyboard->clear();
            if (context.mouse != nullptr) context.mouse->clear_buttons();
            context.window.painting = false;
        }
        break;
    // Only noted here; ProgramRun::step ends the loop before its next pump.
    case EventType::close: app.close_requested = true; break;
    case EventType::key_down: input.last_key = event.key; break;
    case EventType::character: input.last_char = event.ch; break;
    case EventType::mouse_move:
        if (context.mouse != nullptr) context.mouse->refresh_cursor();
        input.mouse_x = event.x;
        input.mouse_y = event.y;
        break;
    case EventType::button_down: input.left_button = true; break;
    case EventType::button_up: input.left_button = false; break;
    case EventType::activate: input.activated_control = event.key; break;
    }
}

}  // namespace frame
