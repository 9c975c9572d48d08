// The 46 files an update replaces, in package order.
#include "install/file_table.h"

#include "platform/ascii_case.h"

namespace {

// The slashes at both ends let a path be joined without further separators: a folder, "/data/" and
// "ger.lng".
constexpr const char* ROOT = "/";
constexpr const char* DATA = "/data/";
constexpr const char* EDITOR = "/editor/";

}  // namespace

// An entry's position is also the index of its header slot and sets where its image starts, so
// reordering the table without the package would write images under the wrong names. One entry too
// many does not compile, but one too few does, and leaves a null file_name at the end.
const InstallFile INSTALL_FILES[INSTALL_FILE_COUNT] = {
    {"st0102.exe", ROOT},
    {"st0102_GDI.exe", ROOT},
    {"dan.lng", DATA},
    {"eng.lng", DATA},
    {"esp.lng", DATA},
    {"fra.lng", DATA},
    {"ita.lng", DATA},
    {"nor.lng", DATA},
    {"por.lng", DATA},
    {"swe.lng", DATA},
    {"hol.lng", DATA},
    {"ger.lng", DATA},
    {"language.ldb", DATA},
    {"player_setup.cfg", DATA},
    {"weather.cfg", DATA},
    {"changes.txt", ROOT},
    {"city.dat", DATA},
    {"club.dat", DATA},
    {"club_comp.dat", DATA},
    {"club_comp_history.dat", DATA},
    {"colour.dat", DATA},
    {"common_names.dat", DATA},
    {"continent.dat", DATA},
    {"first_names.dat", DATA},
    {"index.dat", DATA},
    {"nat_club.dat", DATA},
    {"nation.dat", DATA},
    {"nation_comp.dat", DATA},
    {"nation_comp_history.dat", DATA},
    {"officials.dat", DATA},
    {"second_names.dat", DATA},
    {"stadium.dat", DATA},
    {"staff.dat", DATA},
    {"staff_comp.dat", DATA},
    {"staff_comp_history.dat", DATA},
    {"staff_history.dat", DATA},
    {"hall_of_fame.bin", ROOT},
    {"st0102ed.CNT", EDITOR},
    {"st0102ed.exe", EDITOR},
    {"st0102ed.exe.manifest", EDITOR},
    {"ST0102ED.GID", EDITOR},
    {"St0102ed.hlp", EDITOR},
    {"faq.txt", EDITOR},
    {"WhatsNew.txt", EDITOR},
    {"ZipDll.dll", EDITOR},
    {"ZipSFX.bin", EDITOR},
};

// The static table lives until the program ends, so a caller such as InstallRun may keep the
// reference.
const InstallTable& shipped_install_table() {
    static const InstallTable table{INSTALL_FILES, INSTALL_FILE_COUNT};
    return table;
}

// Entries matched here take no image from the package. INSTALL_FILES holds none, so this matters
// for other tables.
bool is_readme_entry(const InstallFile& entry) {
    return platform::same_ascii_text(entry.file_name, "readme.txt");
}

// The run passes over such an entry when its target cannot be written, instead of stopping there.
bool is_pics_cfg_entry(const InstallFile& entry) {
    return platform::same_ascii_text(entry.file_name, "pics.cfg");
}

// The range is tested first, so an index of -1 or table.count reads no entry.
bool is_readme_entry(const InstallTable& table, int index) {
    return index >= 0 && index < table.count && is_readme_entry(table.entries[index]);
}

bool is_pics_cfg_entry(const InstallTable& table, int index) {
    return index >= 0 && index < table.count && is_pics_cfg_entry(table.entries[index]);
}
