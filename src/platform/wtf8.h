// The form in which the program holds texts of a system whose own texts are
// UTF-16 (Windows paths and registry values): WTF-8, which is UTF-8 that may
// also carry an unpaired surrogate (U+D800..U+DFFF, three bytes), since a
// Windows name may hold one and must come back as the same name. A pair of
// surrogates is always the four-byte form of its character. Pure logic, the
// same on every system, so that it is tested everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// What wtf8_next gives for a byte that starts no well-formed sequence.
constexpr uint32_t NOT_A_CHARACTER = 0xFFFFFFFF;

// The character starting at text[at] (at < length), with at moved past it;
// for a malformed sequence NOT_A_CHARACTER, with at moved past one byte.
uint32_t wtf8_next(const char* text, size_t length, size_t& at);

// The UTF-16 form of a terminated WTF-8 text; false (out empty) when it is
// not well-formed.
bool wtf8_to_utf16(const char* text, std::u16string& out);
// The WTF-8 form of length UTF-16 units; every sequence of units has one.
std::string utf16_to_wtf8(const char16_t* text, size_t length);

// Appends the WTF-8 bytes of one character (up to U+10FFFF).
void wtf8_append(uint32_t character, std::string& out);

}  // namespace platform
