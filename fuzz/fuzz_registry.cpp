// Arbitrary bytes as the product's registry key file: reading its values
// must stay inside the buffers, and storing "Version" must keep every other
// value as it was and give back exactly what was stored.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "install/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t BUFFER = 200;

struct Setup {
    fs::path root;
    fs::path key_file;
    Setup() {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = base / ("updater-fuzz-registry-" + std::to_string(std::random_device()()));
        key_file = root / "Software" / "Quillmoor Ltd" / (std::string(PRODUCT_KEY_NAME) + ".reg");
        setenv("UPDATER_REGISTRY", root.c_str(), 1);
    }
};

// The value, or "(none)" when it cannot be read into a 200-byte buffer.
std::string read_value(const char* name) {
    char buffer[BUFFER];
    std::memset(buffer, 'x', sizeof buffer);
    if (!registry_read(PRODUCT_KEY_NAME, name, buffer, sizeof buffer)) return "(none)";
    if (std::memchr(buffer, '\0', sizeof buffer) == nullptr) std::abort();  // not terminated
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Setup setup;
    fs::create_directories(setup.key_file.parent_path());
    std::ofstream(setup.key_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string location = read_value("Location");
    read_value("Version");

    // The new text is built from the input too, so escaping is exercised.
    std::string text(reinterpret_cast<const char*>(data), size < 120 ? size : 120);
    text = text.c_str();  // a stored text ends at its first NUL
    if (!registry_write(PRODUCT_KEY_NAME, "Version", text.c_str())) std::abort();
    if (read_value("Version") != text) std::abort();
    if (read_value("Location") != location) std::abort();
    fs::remove_all(setup.root);
    return 0;
}
