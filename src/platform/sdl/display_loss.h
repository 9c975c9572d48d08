// Losing the display (the X server killed, the session ended) ends the
// program at once instead of leaving it to Xlib's default, which exits
// through the static destructors: SDL's shut-down then waits on the dead
// connection for ever, spinning.
#pragma once

namespace platform::sdl {

// From here on, a lost X connection (SDL's, or a message box's) drops every
// pending file, writes one line to standard error and ends the process with
// exit code 1, without any further call into the display libraries. Also
// makes a write to a dead connection fail instead of killing the process
// silently with SIGPIPE, so that the loss is reported the same way.
void end_on_display_loss();

}  // namespace platform::sdl
