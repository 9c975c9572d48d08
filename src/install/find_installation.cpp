// Finding the installed game: its version and folder from the registry, and
// its executable in that folder.
#include <cstdio>
#include <cstring>

#include "install/installation.h"
#include "install/registry.h"
#include "platform/platform.h"

INSTALLATION_LOOKUP look_up_installation() {
    INSTALLATION_LOOKUP found;
    found.result = LookupResult::no_version;
    if (!registry_read(PRODUCT_KEY_NAME, "Version", found.version, sizeof found.version))
        return found;
    // Installations recorded as 3.69 are shown as 3.70; the registry keeps
    // what it holds.
    if (char* old = std::strstr(found.version, "3.69")) {
        old[2] = '7';
        old[3] = '0';
    }
    found.result = LookupResult::no_location;
    if (!registry_read(PRODUCT_KEY_NAME, "Location", found.folder, sizeof found.folder))
        return found;

    found.result = LookupResult::no_executable;
    char executable[INSTALL_TEXT_SIZE];
    const int length = std::snprintf(executable, sizeof executable, "%s/st0102.exe", found.folder);
    // A path that does not fit cannot name the executable.
    if (length < 0 || static_cast<size_t>(length) >= sizeof executable) return found;
    auto* file = static_cast<std::FILE*>(platform::open_file(executable, "rb"));
    if (file == nullptr) return found;
    std::fclose(file);
    found.result = LookupResult::found;
    return found;
}
