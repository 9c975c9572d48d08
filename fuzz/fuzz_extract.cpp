// Arbitrary bytes as "update.dat": extracting every entry must never read or
// write out of bounds, whatever the slots say.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "install/package.h"

namespace fs = std::filesystem;

namespace {

// Working in memory keeps the many runs off the disk.
fs::path scratch_folder() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path folder = base / ("updater-fuzz-" + std::to_string(std::rand()) + "-" +
                              std::to_string(reinterpret_cast<uintptr_t>(&base) & 0xFFFFF));
    fs::create_directories(folder);
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const fs::path folder = scratch_folder();
    fs::current_path(folder);
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* package = std::fopen("update.dat", "wb");
    if (package == nullptr) return 0;
    std::fwrite(data, 1, size, package);
    std::fclose(package);
    for (int index = 0; index < INSTALL_FILE_COUNT; ++index) {
        bool source_problem = false;
        extract_file(index, "target.bin", source_problem);
    }
    std::remove("target.bin");
    return 0;
}
