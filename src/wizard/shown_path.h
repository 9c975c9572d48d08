// A path in the folder box: the fonts draw code page 1252, and the path is
// held as the system's texts are (platform::PATHS_ARE_UTF8). Held as UTF-8
// (Windows), each character shows as its code page 1252 byte, or as '?' when
// the code page has none (a malformed byte shows as '?' too), and a typed
// character enters as its UTF-8 form; held as bytes (elsewhere), the bytes
// show and enter as they are. utf8 says which; the wizard passes
// platform::PATHS_ARE_UTF8, and tests try both on any system.
#pragma once

#include <cstddef>
#include <cstdint>

// The code page 1252 text of path into out (capacity bytes, terminator
// included). When it does not fit, its end is kept, the end being where
// typing happens. Never longer than the path itself.
void shown_path(const char* path, bool utf8, char* out, size_t capacity);

// Appends a typed code page 1252 character to path (capacity bytes,
// terminator included); false, with path unchanged, when it does not fit.
bool append_typed(char* path, size_t capacity, uint8_t typed, bool utf8);

// Removes the last character: held as UTF-8, all its bytes.
void remove_last_character(char* path, bool utf8);
