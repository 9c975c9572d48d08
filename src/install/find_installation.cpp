// Finding the installed game: its version and folder from the registry, and
// its executable in that folder.
#include <cstdio>
#include <cstring>
#include <vector>

#include "install/compose_path.h"
#include "install/installation.h"
#include "install/registry.h"
#include "install/run_log.h"
#include "platform/platform.h"

namespace {

// Why reading the value name failed: the key missing, refused to this user,
// the value too long (read again with room for any length), or missing.
LookupProblem read_problem(const char* name, LookupProblem missing, LookupProblem too_long) {
    if (!registry_key_exists(PRODUCT_KEY_NAME)) return LookupProblem::no_key;
    if (platform::error_class(platform::last_failure().code) == platform::ErrorClass::denied)
        return LookupProblem::key_refused;
    std::vector<char> whole(64 * 1024);
    // Read whole: the first read only lacked room (a read that succeeds
    // records nothing, so its failure stays the last one).
    if (registry_read(PRODUCT_KEY_NAME, name, whole.data(), whole.size())) return too_long;
    return missing;
}

// Reads value name of the product key into buffer and logs it after
// log_name; false, with why in problem, when it cannot be read.
bool read_value(const char* name, char (&buffer)[INSTALL_TEXT_SIZE], const char* log_name,
                LookupProblem missing, LookupProblem too_long, LookupProblem& problem) {
    if (!registry_read(PRODUCT_KEY_NAME, name, buffer, sizeof buffer)) {
        char step[40];
        std::snprintf(step, sizeof step, "read %s", name);
        log_failure(step);
        problem = read_problem(name, missing, too_long);
        return false;
    }
    log_event("%s %s", log_name, buffer);
    return true;
}

}  // namespace

InstallationLookup look_up_installation() {
    InstallationLookup found;
    found.result = LookupResult::no_version;
    if (log_active()) {
        char where[600];
        registry_location(PRODUCT_KEY_NAME, where, sizeof where);
        log_event("registry-key %s", where);
    }
    if (!read_value("Version", found.version, "installed-version", LookupProblem::no_version,
                    LookupProblem::version_too_long, found.problem))
        return found;
    // Installations recorded as 3.69 are shown as 3.70; the registry keeps
    // what it holds.
    if (char* old = std::strstr(found.version, "3.69")) {
        old[2] = '7';
        old[3] = '0';
    }
    found.result = LookupResult::no_location;
    if (!read_value("Location", found.folder, "location", LookupProblem::no_location,
                    LookupProblem::location_too_long, found.problem))
        return found;

    found.result = LookupResult::no_executable;
    InstallPath executable;
    // A path that does not fit cannot name the executable (the buffer has
    // room for every folder that can be read).
    if (!compose_path(executable, found.folder, "/st0102.exe")) {
        platform::record_failure(found.folder, "the folder's name is too long for its files");
        log_failure("find the executable in");
        found.problem = LookupProblem::location_too_long;
        return found;
    }
    // Never waited on: a FIFO or a device in its place is no executable.
    auto* file = platform::open_plain_file(executable);
    if (file == nullptr) {
        log_failure("open the executable");
        found.problem = LookupProblem::no_executable;
        return found;
    }
    std::fclose(file);
    log_event("executable %s", executable);
    found.result = LookupResult::found;
    return found;
}
