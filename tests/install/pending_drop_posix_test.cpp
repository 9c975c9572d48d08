// Dropping the pending files when the process must end at once (display
// lost): the temporary names still waiting for their move go, nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/pending_registry.h"
#include "support/file_content.h"
#include "support/program.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;
using platform::posix::pending_registry_add;
using platform::posix::pending_registry_remove;

namespace {

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(PendingFilesDropAll, RemovesTheNamesStillPendingAndNothingElse) {
    testing_support::TempFolder folder;
    for (const char* name : {".a.updating-1", ".b.updating-1", ".c.updating-1", "keep.txt"})
        write_file(folder / name, name);
    write_file(folder / "target.dat", "old");
    const int a = pending_registry_add((folder / ".a.updating-1").c_str());
    const int b = pending_registry_add((folder / ".b.updating-1").c_str());
    const int c = pending_registry_add((folder / ".c.updating-1").c_str());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    pending_registry_remove(b);  // moved over its target: no longer pending

    // A copy being written through the ordinary interface.
    platform::PendingFile* pending = platform::pending_file_create((folder / "target.dat").c_str());
    ASSERT_NE(pending, nullptr);
    const std::string new_content(100000, 'n');
    ASSERT_EQ(std::fwrite(new_content.data(), 1, new_content.size(),
                          platform::pending_file_stream(pending)),
              new_content.size());

    platform::pending_files_drop_all();
    EXPECT_EQ(names_in(folder.path()),
              (std::set<std::string>{".b.updating-1", "keep.txt", "target.dat"}));
    EXPECT_EQ(read_file(folder / "target.dat"), "old");
    EXPECT_EQ(read_file(folder / ".b.updating-1"), ".b.updating-1");

    // Dropped slots are free again, and a second drop finds nothing.
    platform::pending_file_discard(pending);
    pending_registry_remove(a);
    pending_registry_remove(c);
    write_file(folder / ".a.updating-1", "again");
    platform::pending_files_drop_all();
    EXPECT_EQ(read_file(folder / ".a.updating-1"), "again");
}

TEST(PendingFilesDropAll, ATableFullOrAPathTooLongIsRefusedWithoutHarm) {
    testing_support::TempFolder folder;
    EXPECT_EQ(pending_registry_add(std::string(5000, 'x').c_str()), -1);
    std::vector<int> slots;
    int slot = 0;
    for (int i = 0; i < 100 && slot >= 0; ++i) {
        const fs::path name = folder / ("." + std::to_string(i) + ".updating-1");
        write_file(name, "copy");
        slot = pending_registry_add(name.c_str());
        if (slot >= 0) slots.push_back(slot);
    }
    EXPECT_EQ(slot, -1) << "the table never filled";
    EXPECT_FALSE(slots.empty());
    platform::pending_files_drop_all();
    // Every recorded name is gone; the one that did not fit is still there.
    EXPECT_EQ(names_in(folder.path()),
              (std::set<std::string>{"." + std::to_string(slots.size()) + ".updating-1"}));
    for (int dropped : slots) pending_registry_remove(dropped);
    const int reused = pending_registry_add((folder / "again").c_str());
    EXPECT_GE(reused, 0);
    pending_registry_remove(reused);
}

}  // namespace
