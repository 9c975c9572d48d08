// Texts written in UTF-8 in the source and stored as code page 1252 bytes.
// "Español"_cp1252 is a pointer to the NUL-terminated bytes "Espa\xF1ol";
// the conversion runs at compile time, and a character outside ASCII and
// Latin-1 (U+00A0..U+00FF, which code page 1252 holds at the same values)
// stops the build.
#pragma once

#include <cstddef>

namespace cp1252 {

template <size_t N>
struct Text {
    char bytes[N] = {};

    consteval Text(const char (&utf8)[N]) {
        size_t out = 0;
        for (size_t i = 0; i + 1 < N;) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            if (lead < 0x80) {
                bytes[out++] = static_cast<char>(lead);
                i += 1;
                continue;
            }
            // Two-byte sequences C2 A0..C3 BF are U+00A0..U+00FF.
            if ((lead != 0xC2 && lead != 0xC3) || i + 2 >= N) not_code_page_1252();
            const auto trail = static_cast<unsigned char>(utf8[i + 1]);
            if ((trail & 0xC0) != 0x80) not_code_page_1252();
            const unsigned code = ((lead & 0x1Fu) << 6) | (trail & 0x3Fu);
            if (code < 0xA0) not_code_page_1252();
            bytes[out++] = static_cast<char>(code);
            i += 2;
        }
        bytes[out] = '\0';
    }

    // Not constexpr: calling it makes the constant evaluation fail.
    static void not_code_page_1252() {}
};

}  // namespace cp1252

// Each distinct literal becomes one object with static storage, so the
// pointer stays valid for the whole program.
template <cp1252::Text T>
constexpr const char* operator""_cp1252() {
    return T.bytes;
}
