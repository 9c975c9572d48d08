// A whole file's bytes, read and written in one call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Everything the file holds; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Makes the file hold exactly these bytes, creating it when it is missing.
void write_file(const std::filesystem::path& path, std::string_view bytes);
void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace testing_support
