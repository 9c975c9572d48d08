/*
 * Reads left-button changes and the pointer's place from X, in window coordinates. The button test
 * uses an event SDL has already received, while the pointer test makes a round trip to the server.
 */
#include "platform/sdl/x11_pointer.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform::sdl {

X11Button x11_button_event(const SDL_SysWMmsg* message, unsigned long window) {
    X11Button button;
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || window == 0) return button;
    const XEvent& event = message->msg.x11.event;
    // With the pointer on another screen X reports 0, 0, which would pass for a spot inside the
    // window.
    if ((event.type != ButtonPress && event.type != ButtonRelease) ||
        event.xbutton.window != window || event.xbutton.button != Button1 ||
        !event.xbutton.same_screen)
        return button;
    button.kind = event.type == ButtonPress ? X11Button::Kind::left_down : X11Button::Kind::left_up;
    button.x = event.xbutton.x;
    button.y = event.xbutton.y;
    return button;
}

bool x11_pointer_over(void* display, unsigned long window, int width, int height) {
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    if (display == nullptr || window == 0 ||
        !XQueryPointer(static_cast<Display*>(display), window, &root, &child, &root_x, &root_y, &x,
                       &y, &buttons))
        return false;
    // Right and bottom edges are exclusive: at width 800, x 799 is inside and 800 is not.
    return x >= 0 && y >= 0 && x < width && y < height;
}

}  // namespace platform::sdl
