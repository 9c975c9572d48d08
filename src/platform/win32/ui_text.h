// The program's own texts (captions, message boxes, typed characters) are
// code page 1252 whatever the system's code page: the wide window functions
// get them converted, and a typed UTF-16 unit becomes its code page 1252
// byte. Paths are another matter (path_text.h).
#pragma once

#include <cstdint>
#include <string>

namespace platform::win32 {

std::wstring ui_text_to_wide(const char* text);
// The code page 1252 byte of a typed unit; 0 when it has none.
uint8_t ui_byte_of(wchar_t unit);

}  // namespace platform::win32
