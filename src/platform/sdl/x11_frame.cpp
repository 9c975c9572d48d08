/*
 * Talks X directly over a connection the caller passes untyped. One function reads a root-window
 * property and waits for the server's answer; the other sends the window manager a message and
 * returns without waiting for its reply.
 */
#include "platform/sdl/x11_frame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace platform::sdl {

bool x11_window_manager_running(void* display) {
    auto* connection = static_cast<Display*>(display);
    if (connection == nullptr) return false;
    // True means look up only: an atom nobody has created yet gives None, which already answers
    // no.
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &left, &data) == Success &&
        type == XA_WINDOW && count == 1;
    // Xlib can hand back a buffer even when the type or count is wrong, so it is freed whatever
    // found says.
    if (data != nullptr) XFree(data);
    return found;
}

void x11_request_frame_extents(void* display, unsigned long window) {
    auto* connection = static_cast<Display*>(display);
    if (connection == nullptr || window == 0) return;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS", False);
    event.xclient.format = 32;
    XSendEvent(connection, DefaultRootWindow(connection), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // XSendEvent only queues the message; without the flush it could sit in Xlib's buffer.
    XFlush(connection);
}

}  // namespace platform::sdl
