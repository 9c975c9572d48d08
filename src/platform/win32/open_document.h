// Hands a file to the shell's "open" verb, for the window backend.
#pragma once

namespace platform::win32 {

// Opens path (an 8-bit text in the ANSI code page) with the program the
// system associates with it, without waiting for it and without a command
// interpreter. False when the shell refused.
bool open_document(const char* path);

}  // namespace platform::win32
