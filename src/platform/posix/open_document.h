// Hands a file to the desktop's "open" service (xdg-open), for any backend
// that shows real windows.
#pragma once

namespace platform::posix {

// Starts `xdg-open <path>` (found on PATH) with the path as its one argument,
// no shell, and returns at once. False when the program could not be started.
// Programs started earlier are reaped here once they have ended.
bool open_document(const char* path);

}  // namespace platform::posix
