/*
 * Converts a held path to the one-byte-per-character text the fonts draw, and edits the held path
 * at its end. Both edits work in place on the caller's terminated buffer and, for UTF-8, deal in
 * whole characters.
 */
#include "wizard/shown_path.h"

#include <cstring>
#include <string>

#include "platform/cp1252_text.h"
#include "platform/wtf8.h"

namespace {

// The byte that shows a character the fonts cannot draw.
constexpr char UNDRAWABLE = '?';

}  // namespace

void shown_path(const char* path, bool utf8, char* out, size_t capacity) {
    if (capacity == 0) return;
    std::string shown;
    const size_t length = std::strlen(path);
    if (!utf8) {
        shown.assign(path, length);
    } else {
        for (size_t at = 0; at < length;) {
            const uint32_t c = platform::wtf8_next(path, length, at);
            const int byte =
                c == platform::NOT_A_CHARACTER ? -1 : platform::cp1252_from_code_point(c);
            shown += byte >= 0 ? static_cast<char>(byte) : UNDRAWABLE;
        }
    }
    // One byte is kept for the terminator. With a capacity of 5, "abcdef" keeps 4 bytes and shows
    // as "cdef".
    const size_t kept = shown.size() < capacity - 1 ? shown.size() : capacity - 1;
    std::memcpy(out, shown.data() + (shown.size() - kept), kept);
    out[kept] = '\0';
}

bool append_typed(char* path, size_t capacity, uint8_t typed, bool utf8) {
    std::string bytes;
    if (utf8) platform::wtf8_append(platform::cp1252_code_point(typed), bytes);
    else bytes += static_cast<char>(typed);
    const size_t length = std::strlen(path);
    if (length + bytes.size() + 1 > capacity) return false;
    std::memcpy(path + length, bytes.c_str(), bytes.size() + 1);
    return true;
}

void remove_last_character(char* path, bool utf8) {
    const size_t length = std::strlen(path);
    if (length == 0) return;
    size_t start = length - 1;
    if (utf8) {
        // Back over continuation bytes to the lead byte, if the bytes from
        // there make exactly one character; otherwise one byte goes.
        size_t lead = length - 1;
        // Stops after three steps back, since a UTF-8 character has at most four bytes.
        while (lead > 0 && length - lead < 4 && (static_cast<uint8_t>(path[lead]) & 0xC0) == 0x80)
            --lead;
        size_t at = lead;
        // For C3 A9 at the end, lead reaches C3 and decoding ends at length, so both bytes go. For
        // a stray A9 after "a", decoding stops short of length and only A9 goes.
        if (platform::wtf8_next(path, length, at) != platform::NOT_A_CHARACTER && at == length)
            start = lead;
    }
    path[start] = '\0';
}
