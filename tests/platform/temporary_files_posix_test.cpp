// The path pieces that name a file written aside, and the sweep of those a
// writer that ended left, for a target named with and without a folder.
#include "platform/posix/temporary_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/file_content.h"
#include "support/program.h"

namespace fs = std::filesystem;

namespace {

TEST(TemporaryFiles, APathSplitsIntoItsFolderAndName) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"game/data/city.dat", "game/data", "city.dat"},
        {"/games/st0102.exe", "/games", "st0102.exe"},
        {"/st0102.exe", "/", "st0102.exe"},
        {"city.dat", ".", "city.dat"},  // no '/': the working folder
        {"data/", "data", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::posix::folder_of(c.path), c.folder);
        EXPECT_EQ(platform::posix::name_of(c.path), c.name);
    }
}

TEST(TemporaryFiles, OnlyAPositiveNumberToTheEndNamesAnOwner) {
    EXPECT_EQ(platform::posix::owner_number("4711"), 4711);
    for (const char* digits : {"", "0", "-5", "12x", "x12"}) {
        SCOPED_TRACE(digits);
        EXPECT_EQ(platform::posix::owner_number(digits), 0);
    }
}

// A target named without a folder is written aside in the working folder,
// where the leftover of a writer that has ended is swept first.
TEST(TemporaryFiles, ATargetWithoutAFolderIsWrittenInTheWorkingFolder) {
    testing_support::TempFolder folder;
    testing_support::WorkingFolder working(folder.path());
    testing_support::write_file(folder / ".city.dat.updating-999999999", "left over");
    testing_support::write_file(folder / "city.dat", "old");
    platform::PendingFile* file = platform::pending_file_create("city.dat");
    ASSERT_NE(file, nullptr);
    std::fputs("new", platform::pending_file_stream(file));
    ASSERT_TRUE(platform::pending_file_commit(file, true));
    EXPECT_EQ(testing_support::read_file(folder / "city.dat"), "new");
    EXPECT_FALSE(fs::exists(folder / ".city.dat.updating-999999999"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

}  // namespace
