// Waiting for input on SDL's X connection without SDL's own wait.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// The X connection behind a window, or null when SDL does not run on X11.
void* x11_display_of(SDL_Window* window);

// Returns when the X connection has input or after timeout_ms.
void x11_wait(void* display, int timeout_ms);

}  // namespace platform::sdl
