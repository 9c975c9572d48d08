// Conversion between the program's 8-bit texts (Windows code page 1252) and
// the UTF-8 that SDL takes and gives.
#pragma once

#include <cstdint>
#include <string>

namespace platform::sdl {

// The code page 1252 byte of a Unicode code point; -1 when it has none.
int cp1252_from_code_point(uint32_t code_point);
// The UTF-8 form of a code page 1252 text (undefined bytes become U+FFFD).
std::string cp1252_to_utf8(const char* text);
// The code page 1252 bytes of a UTF-8 text; characters without a byte in the
// code page and malformed sequences are left out.
std::string utf8_to_cp1252(const char* text);

}  // namespace platform::sdl
