// Source files and hand-made packages for the package tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "install/file_table.h"
#include "support/file_content.h"

namespace package_files {

// Bytes that differ from file to file and from position to position.
std::string pattern(size_t length, unsigned seed);
// Whole files, under the short names the package tests use.
inline void write(const std::filesystem::path& path, const std::string& bytes) {
    testing_support::write_file(path, bytes);
}
inline std::string read(const std::filesystem::path& path) {
    return testing_support::read_file(path);
}

// Writes one file per non-readme entry of table into folder, entry i being
// lengths[i] bytes long; gives the contents (empty for readme entries).
std::vector<std::string> write_sources(const std::filesystem::path& folder,
                                       const InstallTable& table,
                                       const std::vector<size_t>& lengths);

// The SHA-256 of bytes as 64 lower-case hex digits, through the system's
// hash, as a checksum file holds it.
std::string sha256_hex(const std::string& bytes);

// A package: 46 little-endian slots, then body.
std::string package(const std::vector<int32_t>& slots, const std::string& body);
// The slot values of a package file.
std::vector<int32_t> slots_of(const std::string& package);

// Every entry i with length (i * 211) % 4000 except a few that matter: an
// empty file, images of 65,536 and 65,537 bytes and a long last one.
std::vector<size_t> typical_lengths();

}  // namespace package_files
