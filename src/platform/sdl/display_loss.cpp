#include "platform/sdl/display_loss.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"

namespace platform::sdl {

namespace {

// Xlib calls this once it knows the connection is gone. Returning would let
// it exit through the destructors, so this never returns; the display's
// name is read from the connection's record, not from the server.
int on_connection_lost(Display* display) {
    pending_files_drop_all();
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    char line[256];
    const int length =
        std::snprintf(line, sizeof line, "updater: the connection to display %s was lost; ending\n",
                      name != nullptr ? name : "?");
    if (length > 0) {
        const size_t size = static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length)
                                                                      : sizeof line - 1;
        write_stream(Stream::err, line, size);
    }
    _exit(1);
}

// Handled rather than ignored: an ignored signal would stay ignored in the
// programs the desktop opener starts.
void on_broken_pipe(int) {}

}  // namespace

void end_on_display_loss() {
    XSetIOErrorHandler(on_connection_lost);
    // A SIGPIPE the starting process chose to ignore stays ignored.
    struct sigaction action = {};
    if (sigaction(SIGPIPE, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return;
    action = {};
    action.sa_handler = on_broken_pipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace platform::sdl
