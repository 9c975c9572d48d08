// The X connection behind SDL's window, and waiting for input on it without SDL's own wait.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// The X connection and X window behind an SDL window; null and 0 when SDL
// does not run on X11.
struct X11Window {
    void* display = nullptr;
    unsigned long window = 0;
};
X11Window x11_window_of(SDL_Window* window);

// Returns when the X connection has input, when wake_fd (if not -1) is
// readable, or after timeout_ms.
void x11_wait(void* display, int timeout_ms, int wake_fd);

}  // namespace platform::sdl
