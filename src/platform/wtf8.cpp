/*
 * Turns UTF-16 units into WTF-8 bytes and back, one character at a time. On the way in,
 * wtf8_to_utf16 loops over wtf8_next, which checks one sequence and moves the caller's offset, and
 * then writes one or two units. On the way out, utf16_to_wtf8 joins surrogate pairs first and
 * leaves the bytes to wtf8_append. No state is kept between calls.
 */
#include "platform/wtf8.h"

namespace platform {

namespace {

bool is_lead_surrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_trail_surrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

uint32_t wtf8_next(const char* text, size_t length, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t size = 0;
    uint32_t c = 0;
    uint32_t least = 0;  // below it the sequence is overlong
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // C0 and C1 could only start overlong forms, and F5 and above only values past U+10FFFF, so no
    // branch takes them and size stays 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        c = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        c = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        c = lead & 0x07u;
        least = 0x10000;
    }
    // The subtraction cannot wrap, because at is below length here.
    if (size == 0 || length - at < size) {
        ++at;
        return NOT_A_CHARACTER;
    }
    for (size_t i = 1; i < size; ++i) {
        const uint8_t trail = byte(at + i);
        if ((trail & 0xC0) != 0x80) {
            // Only the lead is skipped, so the byte that broke the sequence is looked at again as
            // a possible start.
            ++at;
            return NOT_A_CHARACTER;
        }
        c = (c << 6) | (trail & 0x3Fu);
    }
    // E0 80 80 decodes to 0, below 0x800, and is refused here. Surrogate values pass, as WTF-8
    // needs.
    if (c < least || c > 0x10FFFF) {
        ++at;
        return NOT_A_CHARACTER;
    }
    at += size;
    return c;
}

bool wtf8_to_utf16(const char* text, std::u16string& out) {
    out.clear();
    if (text == nullptr) return false;
    const size_t length = std::char_traits<char>::length(text);
    bool after_lead = false;  // the last character was a lone lead surrogate
    for (size_t at = 0; at < length;) {
        const uint32_t c = wtf8_next(text, length, at);
        // A pair written as two lone halves is not WTF-8: the pair has one
        // form, so that one name has one spelling.
        if (c == NOT_A_CHARACTER || (after_lead && is_trail_surrogate(c))) {
            out.clear();
            return false;
        }
        after_lead = is_lead_surrogate(c);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits, 0x3D, give D83D and
            // the lower ten, 0x200, give DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return true;
}

void wtf8_append(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf16_to_wtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        // A surrogate without its partner stays as it is and goes out as three bytes.
        if (is_lead_surrogate(c) && i + 1 < length && is_trail_surrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        wtf8_append(c, out);
    }
    return out;
}

}  // namespace platform
