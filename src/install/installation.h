// The installed game: finding it, opening its readme, deleting its
// quick-start files. Texts are held as the registry gives them (UTF-8 on
// Windows, the system's own bytes elsewhere: platform::PATHS_ARE_UTF8), in
// buffers of 200 bytes.
#pragma once

#include <cstdint>

constexpr int INSTALL_TEXT_SIZE = 200;

enum class LookupResult : uint8_t {
    found,
    no_version,     // "Version" missing, unreadable or too long
    no_location,    // "Location" missing, unreadable or too long
    no_executable,  // no "st0102.exe" can be opened in the folder
};

// Which check of the lookup failed, finer than the result: each asks the
// player for something else.
enum class LookupProblem : uint8_t {
    none,
    no_key,             // the product key is not there
    key_refused,        // the key is there, but this user may not change it
    no_version,         // "Version" missing or unreadable
    version_too_long,   // "Version" is there but does not fit 200 bytes
    no_location,        // "Location" missing or unreadable
    location_too_long,  // "Location" does not fit 200 bytes, or its files' paths do not
    no_executable,      // no "st0102.exe" can be opened in the folder
};

struct InstallationLookup {
    LookupResult result = LookupResult::no_version;
    LookupProblem problem = LookupProblem::none;
    // The installed version, "3.69" shown as 3.70; read unless no_version.
    char version[INSTALL_TEXT_SIZE] = {};
    // The install folder; read when found or no_executable.
    char folder[INSTALL_TEXT_SIZE] = {};

    bool version_read() const { return result != LookupResult::no_version; }
    bool folder_read() const {
        return result == LookupResult::found || result == LookupResult::no_executable;
    }
};

// Reads "Version" and "Location" from the product key and proves the
// installation by its executable, stopping at the first that fails.
InstallationLookup look_up_installation();

// Hands "readme.txt" of the install folder to the desktop.
void open_install_readme(const char* install_folder);

// Deletes every "*.qst" file of the folder's "qstart" folder.
void delete_quickstart_files(const char* install_folder);
