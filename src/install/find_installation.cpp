// Finding the installed game: its version and folder from the registry, and
// its executable in that folder.
#include <cstdio>
#include <cstring>

#include "install/registry.h"
#include "wizard/updater.h"

bool UPDATER::find_installation() {
    if (!registry_read(PRODUCT_KEY_NAME, "Version", installed_version, sizeof installed_version))
        return false;
    // Installations recorded as 3.69 are shown as 3.70; the registry keeps
    // what it holds.
    if (char* old = std::strstr(installed_version, "3.69")) {
        old[2] = '7';
        old[3] = '0';
    }
    if (!registry_read(PRODUCT_KEY_NAME, "Location", install_folder, sizeof install_folder))
        return false;

    char executable[UPDATER_TEXT_SIZE];
    const int length = std::snprintf(executable, sizeof executable, "%s/st0102.exe", install_folder);
    // A path that does not fit cannot name the executable.
    if (length < 0 || static_cast<size_t>(length) >= sizeof executable) return false;
    std::FILE* file = std::fopen(executable, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}
