// The files an update replaces, in the order of the package and of the run.
#pragma once

#include <cstddef>

struct InstallFile {
    const char* file_name;
    const char* subfolder;  // "/", "/data/" or "/editor/": placed between folder and name
};

constexpr int INSTALL_FILE_COUNT = 46;
constexpr size_t PACKAGE_HEADER_SIZE = INSTALL_FILE_COUNT * 4;  // 184

struct InstallTable {
    const InstallFile* entries;
    int count;
};

// The table built into the program.
extern const InstallFile INSTALL_FILES[INSTALL_FILE_COUNT];
const InstallTable& shipped_install_table();

// True when the entry's name is "readme.txt" in any letter case.
bool is_readme_entry(const InstallFile& entry);
// True when the entry's name is "pics.cfg" in any letter case.
bool is_pics_cfg_entry(const InstallFile& entry);
// The same rules for entry index of a table (false outside the table).
bool is_readme_entry(const InstallTable& table, int index);
bool is_pics_cfg_entry(const InstallTable& table, int index);
