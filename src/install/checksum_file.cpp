// Writing and reading the package's checksum line.
#include "install/checksum_file.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t HEX_DIGITS = 2 * platform::SHA256_BYTES;

// Returns -1 for a character that is no hex digit, which lets parse_line test both halves of a
// byte before it shifts them.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// One line, its end already taken off: null when it is the package's line.
const char* parse_line(const char* line, size_t length, Sha256Digest& digest) {
    static const char* const NOT_A_LINE =
        "the checksum file is not a SHA-256 checksum line (64 hexadecimal digits, two spaces, "
        "update.dat)";
    size_t at = 0;
    while (at < length && blank(line[at])) ++at;
    // Asks for the 64 digits and one character more, so the read of line[at] after the digits
    // stays within the line.
    if (length - at < HEX_DIGITS + 1) return NOT_A_LINE;
    for (size_t i = 0; i < platform::SHA256_BYTES; ++i) {
        const int high = hex_value(line[at + 2 * i]);
        const int low = hex_value(line[at + 2 * i + 1]);
        if (high < 0 || low < 0) return NOT_A_LINE;
        // 'a' and '7' give 10 << 4 | 7 = 167. A line refused further on leaves digest overwritten,
        // so its content counts only after a null return.
        digest[i] = static_cast<unsigned char>(high << 4 | low);
    }
    at += HEX_DIGITS;
    if (!blank(line[at])) return NOT_A_LINE;
    ++at;
    // The mode mark: ' ' text, '*' binary (the same bytes are read either way).
    if (at < length && (line[at] == ' ' || line[at] == '*')) ++at;
    const size_t name_length = std::strlen(PACKAGE_FILE_NAME);
    // The name must match byte for byte up to the line's end: another letter case or a trailing
    // blank is refused.
    if (length - at != name_length || std::memcmp(line + at, PACKAGE_FILE_NAME, name_length) != 0)
        return length == at ? NOT_A_LINE : "the checksum file names another file than update.dat";
    return nullptr;
}

}  // namespace

void digest_to_hex(const Sha256Digest& digest, char (&out)[2 * platform::SHA256_BYTES + 1]) {
    static const char DIGITS[] = "0123456789abcdef";
    for (size_t i = 0; i < platform::SHA256_BYTES; ++i) {
        out[2 * i] = DIGITS[digest[i] >> 4];
        out[2 * i + 1] = DIGITS[digest[i] & 0x0F];
    }
    out[HEX_DIGITS] = '\0';
}

void format_checksum_line(const Sha256Digest& digest, char (&out)[CHECKSUM_LINE_SIZE]) {
    char hex[HEX_DIGITS + 1];
    digest_to_hex(digest, hex);
    // Fills the buffer exactly: 64 digits, 2 spaces, the 10 characters of update.dat, the newline
    // and the terminator make 78.
    std::snprintf(out, sizeof out, "%s  %s\n", hex, PACKAGE_FILE_NAME);
}

const char* parse_checksum_file(const char* bytes, size_t length, Sha256Digest& digest) {
    if (length > CHECKSUM_FILE_MAX) return "the checksum file is longer than a checksum line";
    int found = 0;
    const char* problem = nullptr;
    for (size_t start = 0; start < length;) {
        // The search is bounded by length, so bytes needs no terminator. For "abc\r\n", next is 5
        // and line_length is 4, then 3 without the CR.
        const char* end = static_cast<const char*>(std::memchr(bytes + start, '\n', length - start));
        const size_t next = end != nullptr ? static_cast<size_t>(end - bytes) + 1 : length;
        size_t line_length = (end != nullptr ? static_cast<size_t>(end - bytes) : length) - start;
        const char* line = bytes + start;
        // Moved on before the checks below, so that continue cannot meet the same line again.
        start = next;
        if (line_length > 0 && line[line_length - 1] == '\r') --line_length;
        if (line_length == 0 || line[0] == '#') continue;
        // A second line outranks a fault in the first, whose problem is returned only after the
        // loop.
        if (++found > 1) return "the checksum file holds more than one line";
        problem = parse_line(line, line_length, digest);
    }
    if (found == 0) return "the checksum file holds no checksum line";
    return problem;
}
