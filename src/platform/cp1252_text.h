// Code page 1252, the program's own 8-bit texts, and Unicode: for the
// systems that take and give UTF-8 (SDL) and for the folder box, which shows
// a path held as UTF-8 in the fonts' code page 1252. Pure logic.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The code page 1252 byte of a Unicode code point; -1 when it has none.
int cp1252_from_code_point(uint32_t code_point);
// The code point of a code page 1252 byte (U+FFFD for the five bytes the
// code page leaves undefined).
uint32_t cp1252_code_point(uint8_t byte);
// The UTF-8 form of a code page 1252 text (undefined bytes become U+FFFD).
std::string cp1252_to_utf8(const char* text);
// The code page 1252 bytes of a UTF-8 text; characters without a byte in the
// code page and malformed sequences are left out.
std::string utf8_to_cp1252(const char* text);

}  // namespace platform
