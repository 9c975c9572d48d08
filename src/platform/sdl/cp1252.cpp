/*
 * Converts text between Windows-1252 and UTF-8. Bytes 0x80..0x9F go through one table, indexed in
 * one direction and searched in the other; the other bytes equal their code points. Towards UTF-8
 * an undefined byte becomes U+FFFD, while towards the code page a character without a byte is
 * dropped.
 */
#include "platform/sdl/cp1252.h"

namespace platform::sdl {

namespace {

// Code points of bytes 0x80..0x9F; 0 where the code page leaves the byte undefined.
constexpr uint16_t HIGH_CONTROLS[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// Three bytes are enough, as no caller here passes more than 0xFFFD. 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at p and advances p; 0xFFFFFFFF for a malformed sequence.
uint32_t next_code_point(const unsigned char*& p) {
    const unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    int extra;
    uint32_t cp;
    // The smallest code point that needs this length; a longer form than necessary is malformed,
    // so C0 80 does not decode to 0.
    uint32_t least;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return 0xFFFFFFFF;
    }
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks the sequence is not consumed and starts the next call: C3 41 loses
        // the C3 but keeps the "A".
        if ((*p & 0xC0) != 0x80) return 0xFFFFFFFF;  // also stops at the terminator
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp < least ? 0xFFFFFFFF : cp;
}

}  // namespace

int cp1252_from_code_point(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    if (cp < 0xA0) return -1;  // C1 controls have no place in the code page
    // The table's zeros cannot match, since cp is at least 0x100 here.
    for (int i = 0; i < 32; ++i)
        if (HIGH_CONTROLS[i] == cp) return 0x80 + i;
    return -1;
}

std::string cp1252_to_utf8(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p >= 0x80 && *p < 0xA0)
            append_utf8(out, HIGH_CONTROLS[*p - 0x80] != 0 ? HIGH_CONTROLS[*p - 0x80] : 0xFFFD);
        else
            append_utf8(out, *p);
    }
    return out;
}

std::string utf8_to_cp1252(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        const int byte = cp1252_from_code_point(next_code_point(p));
        // Malformed input ends here as well: 0xFFFFFFFF is not in the table and gives -1.
        if (byte > 0) out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace platform::sdl
