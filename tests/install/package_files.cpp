/*
 * Produces repeatable input for the package tests and decodes their output. write_sources fills a
 * folder with bytes from pattern, seeded by entry index, and returns them for comparison after
 * extraction. package and slots_of mirror each other over the header, so a test can set up slot
 * values the packer would not write.
 */
#include "package_files.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace package_files {

std::string pattern(size_t length, unsigned seed) {
    std::string bytes(length, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after a few steps.
        // A shorter length with the same seed gives a prefix of the longer result.
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string sha256_hex(const std::string& bytes) {
    platform::Sha256* hash = platform::sha256_create();
    EXPECT_NE(hash, nullptr);
    unsigned char digest[platform::SHA256_BYTES] = {};
    EXPECT_TRUE(platform::sha256_add(hash, bytes.data(), bytes.size()));
    EXPECT_TRUE(platform::sha256_finish(hash, digest));
    platform::sha256_destroy(hash);
    std::string hex;
    for (unsigned char byte : digest) {
        static const char DIGITS[] = "0123456789abcdef";
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 0x0F];
    }
    return hex;
}

std::vector<std::string> write_sources(const fs::path& folder, const InstallTable& table,
                                       const std::vector<size_t>& lengths) {
    std::vector<std::string> contents(static_cast<size_t>(table.count));
    for (int i = 0; i < table.count; ++i) {
        // A skipped entry keeps an empty string, so contents[i] still belongs to entry i.
        if (is_readme_entry(table.entries[i])) continue;
        contents[i] = pattern(lengths[i], static_cast<unsigned>(i));
        write(folder / table.entries[i].file_name, contents[i]);
    }
    return contents;
}

std::string package(const std::vector<int32_t>& slots, const std::string& body) {
    std::string bytes(PACKAGE_HEADER_SIZE, '\0');
    // Slots not given stay zero and surplus ones are dropped, so body always starts at
    // PACKAGE_HEADER_SIZE.
    for (size_t i = 0; i < slots.size() && i < INSTALL_FILE_COUNT; ++i) {
        const auto value = static_cast<uint32_t>(slots[i]);
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>(value >> (8 * b));
    }
    return bytes + body;
}

std::vector<int32_t> slots_of(const std::string& package) {
    std::vector<int32_t> slots;
    for (size_t i = 0; i + 4 <= package.size() && slots.size() < INSTALL_FILE_COUNT; i += 4) {
        uint32_t value = 0;
        // Without the unsigned cast, a byte like 0xFE could sign-extend over the higher bytes.
        for (int b = 0; b < 4; ++b)
            value |= uint32_t{static_cast<unsigned char>(package[i + b])} << (8 * b);
        slots.push_back(static_cast<int32_t>(value));
    }
    return slots;
}

std::vector<size_t> typical_lengths() {
    std::vector<size_t> lengths(INSTALL_FILE_COUNT);
    // Adding 1 rules out accidental empty files: entry 20 gets 4220 % 4000 + 1 = 221 bytes.
    for (size_t i = 0; i < lengths.size(); ++i) lengths[i] = (i * 211) % 4000 + 1;
    lengths[3] = 0;
    lengths[5] = 65536;
    lengths[6] = 65537;
    lengths[45] = 3 * 65536 + 7;
    return lengths;
}

}  // namespace package_files
