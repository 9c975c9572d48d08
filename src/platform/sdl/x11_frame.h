// What the window manager says about the frame it puts around the window.
#pragma once

namespace platform::sdl {

// Whether a window manager that follows the desktop conventions runs (one
// that reports the frame it draws); false without an X connection.
bool x11_window_manager_running(void* display);

// Asks the window manager to report the frame it will give the window (not
// yet mapped), so the frame's size is known before the window is shown.
void x11_request_frame_extents(void* display, unsigned long window);

}  // namespace platform::sdl
