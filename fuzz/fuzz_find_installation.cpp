// Arbitrary bytes as the product's registry key file, read the way the
// wizard reads it when a language is picked: "Version" and "Location" into
// their 200-byte fields, the first "3.69" shown as "3.70", and the game's
// executable looked for in the folder read. The fields must stay terminated
// inside their buffers, and the outcome must follow from what the key holds.
//
// A key whose "Location" is /tmp/updater-fuzz-installation/game finds an
// installation there (the seeds in fuzz/corpus/find_installation/ use it).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "install/registry.h"
#include "platform/headless/headless.h"
#include "wizard/updater.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
    fs::path root;
    fs::path key_file;
    UPDATER* updater = nullptr;
    Setup() {
        const fs::path base = "/tmp/updater-fuzz-installation";
        fs::create_directories(base / "game");
        std::ofstream(base / "game" / "st0102.exe") << "MZ";
        // The key file is rewritten for every input: memory, where there is some.
        const fs::path scratch = fs::exists("/dev/shm") ? fs::path("/dev/shm") : base;
        root = scratch / ("updater-fuzz-installation-" + std::to_string(getpid()));
        key_file = root / "Software" / "Quillmoor Ltd" / (std::string(PRODUCT_KEY_NAME) + ".reg");
        fs::create_directories(key_file.parent_path());
        setenv("UPDATER_REGISTRY", root.c_str(), 1);
        // The wizard's object on a backend without a display; it has no fonts
        // here, which only matters for drawing.
        platform::headless::select_fresh();
        updater = new UPDATER();
    }
    // The key's folder is this process's own; the game folder is shared.
    ~Setup() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

// The value as the registry gives it to a 200-byte buffer, or null.
bool read_value(const char* name, char (&buffer)[UPDATER_TEXT_SIZE]) {
    std::memset(buffer, 'x', sizeof buffer);
    return registry_read(PRODUCT_KEY_NAME, name, buffer, sizeof buffer);
}

bool terminated(const char (&text)[UPDATER_TEXT_SIZE]) {
    return std::memchr(text, '\0', sizeof text) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Setup setup;
    std::ofstream(setup.key_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    UPDATER& updater = *setup.updater;
    std::memset(updater.installed_version, 'v', sizeof updater.installed_version);
    std::memset(updater.install_folder, 'f', sizeof updater.install_folder);
    const bool found = updater.find_installation();

    char version[UPDATER_TEXT_SIZE];
    char location[UPDATER_TEXT_SIZE];
    const bool has_version = read_value("Version", version);
    const bool has_location = read_value("Location", location);
    if (has_version && !terminated(version)) std::abort();
    if (has_location && !terminated(location)) std::abort();

    if (!has_version) {
        if (found) std::abort();
        return 0;
    }
    // The version as shown: only its first "3.69" becomes "3.70".
    if (char* old = std::strstr(version, "3.69")) std::memcpy(old, "3.70", 4);
    if (!terminated(updater.installed_version) ||
        std::strcmp(updater.installed_version, version) != 0)
        std::abort();
    if (!has_location) {
        if (found) std::abort();
        return 0;
    }
    if (!terminated(updater.install_folder) || std::strcmp(updater.install_folder, location) != 0)
        std::abort();
    // Found exactly when the executable opens in that folder.
    const std::string executable = std::string(location) + "/st0102.exe";
    const bool opens =
        executable.size() < UPDATER_TEXT_SIZE && access(executable.c_str(), R_OK) == 0;
    if (found != opens) std::abort();
    return 0;
}
