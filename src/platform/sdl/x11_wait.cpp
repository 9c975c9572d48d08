// SDL's own timed wait on X11 wakes itself by sending a message to the window
// over a second X connection, and it may send one long after the wait ended.
// When the window is destroyed meanwhile, the server rejects the late message
// and Xlib's default error handler ends the process with 1 (seen when the
// window closes on a loaded machine). Waiting on the connection here never
// arms that wake-up.
#include "platform/sdl/x11_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace platform::sdl {

X11Window x11_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return {info.info.x11.display, info.info.x11.window};
}

void x11_wait(void* display, int timeout_ms, int wake_fd) {
    auto* connection = static_cast<Display*>(display);
    // Events Xlib has read already would not wake the poll.
    if (XPending(connection) > 0) return;
    pollfd watch[2] = {{ConnectionNumber(connection), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    poll(watch, wake_fd >= 0 ? 2 : 1, timeout_ms < 0 ? -1 : timeout_ms);
}

}  // namespace platform::sdl
