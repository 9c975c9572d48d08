#include "support/file_content.h"

#include <fstream>
#include <iterator>

namespace testing_support {

std::string read_file(const std::filesystem::path& path) {
    // In one read: byte by byte, an image of tens of MB takes seconds under
    // the sanitizers.
    std::ifstream in(path, std::ios::binary);
    std::string text;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error) text.resize(static_cast<size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace testing_support
