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

const fs::path& scratch() {
    static const fs::path folder = [] {
        fs::path made = scratch_folder();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(scratch(), ignored);
        });
        return made;
    }();
    return folder;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The package is looked for in the working folder; step into the scratch
    // folder only for the run, so the fuzzer's own relative paths still work.
    const fs::path previous = fs::current_path();
    fs::current_path(scratch());
    if (std::FILE* package = std::fopen("update.dat", "wb")) {
        std::fwrite(data, 1, size, package);
        std::fclose(package);
        for (int index = 0; index < INSTALL_FILE_COUNT; ++index) {
            bool source_problem = false;
            extract_file(index, "target.bin", source_problem);
        }
        std::remove("target.bin");
    }
    std::remove("update.dat");
    fs::current_path(previous);
    return 0;
}
