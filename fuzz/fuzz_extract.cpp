// Arbitrary bytes as "update.dat": extracting every entry must never read or
// write out of bounds, whatever the slots say.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "install/package.h"

namespace fs = std::filesystem;

namespace {

// Working in memory keeps the many runs off the disk. The folder exists only
// during a run, so nothing is left behind however the fuzzer ends.
fs::path scratch_folder() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("updater-fuzz-" + std::to_string(std::random_device()()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path scratch = scratch_folder();
    // The package is looked for in the working folder; step into the scratch
    // folder only for the run, so the fuzzer's own relative paths still work.
    const fs::path previous = fs::current_path();
    fs::create_directories(scratch);
    fs::current_path(scratch);
    if (std::FILE* package = std::fopen("update.dat", "wb")) {
        std::fwrite(data, 1, size, package);
        std::fclose(package);
        for (int index = 0; index < INSTALL_FILE_COUNT; ++index) {
            bool source_problem = false;
            extract_file(index, "target.bin", source_problem);
        }
    }
    fs::current_path(previous);
    fs::remove_all(scratch);
    return 0;
}
