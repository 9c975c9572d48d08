// Arbitrary bytes as the checksum file beside the package: reading it must
// stay inside the bytes, and whatever it accepts must be a line for
// update.dat whose digits give the digest it reports; the line the packer
// writes for that digest must read back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "install/checksum_file.h"

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether text holds the digest's 64 digits, in either case, somewhere.
bool holds_digits(const char* text, size_t length, const Sha256Digest& digest) {
    constexpr size_t DIGITS = 2 * platform::SHA256_BYTES;
    for (size_t at = 0; at + DIGITS <= length; ++at) {
        bool same = true;
        for (size_t i = 0; same && i < DIGITS; ++i) {
            const unsigned char byte = digest[i / 2];
            same = hex_value(text[at + i]) == (i % 2 == 0 ? byte >> 4 : byte & 0x0F);
        }
        if (same) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so a read past it is seen.
    const std::vector<char> copy(data, data + size);
    const char* bytes = copy.data();
    Sha256Digest digest;
    const char* problem = parse_checksum_file(bytes, size, digest);
    if (problem == nullptr) {
        if (size > CHECKSUM_FILE_MAX) std::abort();
        if (!holds_digits(bytes, size, digest)) std::abort();
        char line[CHECKSUM_LINE_SIZE];
        format_checksum_line(digest, line);
        Sha256Digest again;
        if (parse_checksum_file(line, std::strlen(line), again) != nullptr) std::abort();
        if (std::memcmp(digest, again, sizeof digest) != 0) std::abort();
    } else if (std::strncmp(problem, "the checksum file ", 18) != 0) {
        std::abort();
    }
    return 0;
}
