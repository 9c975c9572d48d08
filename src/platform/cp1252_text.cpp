/*
 * Converts between code page 1252 and Unicode, using one 32-entry table for bytes 0x80 to 0x9F;
 * the other bytes equal their code points. Towards UTF-8 an undefined byte still yields a
 * character, while the way back drops what has no byte, so that result can hold fewer characters
 * than its source.
 */
#include "platform/cp1252_text.h"

#include "platform/wtf8.h"

namespace platform {

namespace {

// Code points of bytes 0x80..0x9F; 0 where the code page leaves the byte undefined.
constexpr uint16_t HIGH_CONTROLS[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

}  // namespace

int cp1252_from_code_point(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    if (cp < 0xA0) return -1;  // C1 controls have no place in the code page
    // The table's 0 entries cannot match, as cp is at least 0x100 here. 0x20AC is found at index 0
    // and gives 0x80.
    for (int i = 0; i < 32; ++i)
        if (HIGH_CONTROLS[i] == cp) return 0x80 + i;
    return -1;
}

uint32_t cp1252_code_point(uint8_t byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    return HIGH_CONTROLS[byte - 0x80] != 0 ? HIGH_CONTROLS[byte - 0x80] : 0xFFFD;
}

std::string cp1252_to_utf8(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    for (const char* p = text; *p != 0; ++p)
        wtf8_append(cp1252_code_point(static_cast<uint8_t>(*p)), out);
    return out;
}

std::string utf8_to_cp1252(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    const size_t length = std::char_traits<char>::length(text);
    for (size_t at = 0; at < length;) {
        const uint32_t c = wtf8_next(text, length, at);
        const int byte = c == NOT_A_CHARACTER ? -1 : cp1252_from_code_point(c);
        // Zero is dropped along with -1, so the result holds no terminator inside it.
        if (byte > 0) out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace platform
