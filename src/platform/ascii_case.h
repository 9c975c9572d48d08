// Letter case as the program ignores it in file and value names: ASCII
// letters only, so that names in code page 1252 compare byte for byte
// outside A-Z and a-z, whatever the locale.
#pragma once

#include <cstddef>

namespace platform {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first length bytes of a and b, compared without regard to ASCII case.
constexpr bool same_ascii_prefix(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// Two terminated texts, compared without regard to ASCII case.
constexpr bool same_ascii_text(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (ascii_lower(*a) != ascii_lower(*b)) return false;
        if (*a == '\0') return true;
    }
}

}  // namespace platform
