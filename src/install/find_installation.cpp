// Finding the installed game: its version and folder from the registry, and
// its executable in that folder.
#include <cstdio>
#include <cstring>

#include "install/compose_path.h"
#include "install/installation.h"
#include "install/registry.h"
#include "install/run_log.h"
#include "platform/platform.h"

InstallationLookup look_up_installation() {
    InstallationLookup found;
    found.result = LookupResult::no_version;
    if (log_active()) {
        char where[600];
        registry_location(PRODUCT_KEY_NAME, where, sizeof where);
        log_event("registry-key %s", where);
    }
    if (!registry_read(PRODUCT_KEY_NAME, "Version", found.version, sizeof found.version)) {
        log_failure("read Version");
        return found;
    }
    log_event("installed-version %s", found.version);
    // Installations recorded as 3.69 are shown as 3.70; the registry keeps
    // what it holds.
    if (char* old = std::strstr(found.version, "3.69")) {
        old[2] = '7';
        old[3] = '0';
    }
    found.result = LookupResult::no_location;
    if (!registry_read(PRODUCT_KEY_NAME, "Location", found.folder, sizeof found.folder)) {
        log_failure("read Location");
        return found;
    }
    log_event("location %s", found.folder);

    found.result = LookupResult::no_executable;
    InstallPath executable;
    // A path that does not fit cannot name the executable (the buffer has
    // room for every folder that can be read).
    if (!compose_path(executable, found.folder, "/st0102.exe")) {
        platform::record_failure(found.folder, "the folder's name is too long for its files");
        log_failure("find the executable in");
        return found;
    }
    auto* file = platform::open_file(executable, "rb");
    if (file == nullptr) {
        platform::record_system_error(executable);
        log_failure("open the executable");
        return found;
    }
    std::fclose(file);
    log_event("executable %s", executable);
    found.result = LookupResult::found;
    return found;
}
