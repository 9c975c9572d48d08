// The pointer as X reports it to the window. SDL pins a position outside the
// window to the window's edge and, after a button is let go outside, takes
// that pinned position for the pointer's own and reports it as a move inside;
// X's own button events and its answer on where the pointer is keep the
// truth. (Motion reaches SDL as an XInput2 event, which SDL does not pass
// on, so moves still come from SDL and only those on the edge are checked.)
#pragma once

#include <SDL.h>

namespace platform::sdl {

struct X11Button {
    enum class Kind { none, left_down, left_up };
    Kind kind = Kind::none;
    // Relative to the client area; outside it when the button was pressed
    // over the window and let go elsewhere.
    int x = 0;
    int y = 0;
};

// The left-button event that an X event passed on by SDL holds for `window`.
X11Button x11_button_event(const SDL_SysWMmsg* message, unsigned long window);

// Whether the pointer is over the client area of `window` (width x height) now.
bool x11_pointer_over(void* display, unsigned long window, int width, int height);

}  // namespace platform::sdl
