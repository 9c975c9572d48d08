// The install file table and the rules that pick out special entries.
#include "install/file_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Pins the shipped install table and checks the rules that recognise readme and pics.cfg entries.
// Order matters as much as content, because the package carries its sizes and images in table
// order and has no names to match them by. The first test checks the count, sampled positions and
// the totals for each subfolder; the second builds small tables of its own, since the shipped one
// has no special entry.
TEST(FileTable, HoldsTheFortySixFilesInPackageOrder) {
    const InstallTable& table = shipped_install_table();
    // Stops the test on a wrong count, since the spots below index up to 45.
    ASSERT_EQ(table.count, 46);
    ASSERT_EQ(table.entries, INSTALL_FILES);
    // One 32-bit size for each entry: 46 * 4 = 184.
    EXPECT_EQ(PACKAGE_HEADER_SIZE, 184u);

    struct Spot {
        int index;
        const char* name;
        const char* subfolder;
    };
    // Samples both ends and places where the subfolder changes, such as 35 to 37: data, root,
    // editor. Spelling is compared with its case.
    const Spot spots[] = {
        {0, "st0102.exe", "/"},
        {1, "st0102_GDI.exe", "/"},
        {2, "dan.lng", "/data/"},
        {12, "language.ldb", "/data/"},
        {15, "changes.txt", "/"},
        {28, "nation_comp_history.dat", "/data/"},
        {35, "staff_history.dat", "/data/"},
        {36, "hall_of_fame.bin", "/"},
        {37, "st0102ed.CNT", "/editor/"},
        {40, "ST0102ED.GID", "/editor/"},
        {41, "St0102ed.hlp", "/editor/"},
        {43, "WhatsNew.txt", "/editor/"},
        {45, "ZipSFX.bin", "/editor/"},
    };
    for (const Spot& spot : spots) {
        EXPECT_STREQ(table.entries[spot.index].file_name, spot.name) << spot.index;
        EXPECT_STREQ(table.entries[spot.index].subfolder, spot.subfolder) << spot.index;
    }

    // The packer finds the files side by side, so the names must differ;
    // the shipped table has no special entries.
    std::set<std::string> names;
    int in_root = 0, in_data = 0, in_editor = 0;
    for (int i = 0; i < table.count; ++i) {
        names.insert(table.entries[i].file_name);
        const std::string subfolder = table.entries[i].subfolder;
        // Each comparison adds 0 or 1. The expected totals 4, 33 and 9 make 46, so no entry can
        // have a fourth subfolder.
        in_root += subfolder == "/";
        in_data += subfolder == "/data/";
        in_editor += subfolder == "/editor/";
        EXPECT_FALSE(is_readme_entry(table, i));
        EXPECT_FALSE(is_pics_cfg_entry(table, i));
    }
    EXPECT_EQ(names.size(), 46u);
    EXPECT_EQ(in_root, 4);
    EXPECT_EQ(in_data, 33);
    EXPECT_EQ(in_editor, 9);
}

TEST(FileTable, SpecialEntriesAreNamedInAnyAsciiCase) {
    struct Case {
        const char* name;
        bool readme;
        bool pics;
    };
    // Near misses show that the whole name must match: one letter short, a trailing blank, or
    // extra text on either side is refused.
    const Case cases[] = {
        {"readme.txt", true, false},
        {"README.TXT", true, false},
        {"ReadMe.Txt", true, false},
        {"readme.tx", false, false},
        {"readme.txt ", false, false},
        {"xreadme.txt", false, false},
        {"readme_eng.txt", false, false},
        {"pics.cfg", false, true},
        {"PICS.CFG", false, true},
        {"pics.cfg.bak", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        // The tested name sits at index 1 of 2, so index 2 is the first one past the end.
        const InstallFile entries[] = {{"st0102.exe", "/"}, {c.name, "/data/"}};
        const InstallTable table{entries, 2};
        EXPECT_EQ(is_readme_entry(entries[1]), c.readme) << c.name;
        EXPECT_EQ(is_pics_cfg_entry(entries[1]), c.pics) << c.name;
        EXPECT_EQ(is_readme_entry(table, 1), c.readme) << c.name;
        EXPECT_EQ(is_pics_cfg_entry(table, 1), c.pics) << c.name;
        // An index outside 0 to count - 1 must answer false, whatever name the row holds.
        EXPECT_FALSE(is_readme_entry(table, 2));
        EXPECT_FALSE(is_pics_cfg_entry(table, -1));
    }
}

}  // namespace
