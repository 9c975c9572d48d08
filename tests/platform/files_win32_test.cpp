// Windows only: a pending file whose target another program holds open, and
// pending files dropped when the process must end at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "support/program.h"
#include "support/system.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t entries_in(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

platform::PendingFile* create_with(const fs::path& target, const std::string& text) {
    platform::PendingFile* file = platform::pending_file_create(target.string().c_str());
    if (file == nullptr) return nullptr;
    std::fwrite(text.data(), 1, text.size(), platform::pending_file_stream(file));
    return file;
}

TEST(PendingFileWindows, ATargetHeldOpenKeepsItsContentAndCanBeRetried) {
    testing_support::TempFolder folder;
    const fs::path target = folder / "club.dat";
    std::ofstream(target, std::ios::binary) << "old";
    testing_support::HeldOpenFile holder(target);
    ASSERT_TRUE(holder.held());
    platform::PendingFile* file = create_with(target, "new");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(platform::pending_file_commit(file, true));
    holder.release();
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(entries_in(folder.path()), 1u);

    file = create_with(target, "new");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(platform::pending_file_commit(file, true));
    EXPECT_EQ(read_file(target), "new");
}

TEST(PendingFileWindows, DroppedFilesNeverReachTheirTargets) {
    testing_support::TempFolder folder;
    const fs::path first = folder / "first.dat";
    const fs::path second = folder / "second.dat";
    std::ofstream(first, std::ios::binary) << "old";
    platform::PendingFile* a = create_with(first, "new");
    platform::PendingFile* b = create_with(second, "new");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    platform::pending_files_drop_all();
    // The process would end here; whatever it still tries changes nothing.
    EXPECT_FALSE(platform::pending_file_commit(a, true));
    platform::pending_file_discard(b);
    EXPECT_EQ(read_file(first), "old");
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

// The temporary beside the target is hidden while it is written; the
// target it becomes is not.
TEST(PendingFileWindows, TheTemporaryIsHiddenAndTheTargetIsNot) {
    testing_support::TempFolder folder;
    const fs::path target = folder / "club.dat";
    platform::PendingFile* file = create_with(target, "new");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(entries_in(folder.path()), 1u);
    const fs::path temporary = fs::directory_iterator(folder.path())->path();
    EXPECT_EQ(temporary.filename().string().rfind(".club.dat.updating-", 0), 0u) << temporary;
    EXPECT_TRUE(testing_support::file_is_hidden(temporary));
    ASSERT_TRUE(platform::pending_file_commit(file, true));
    EXPECT_FALSE(testing_support::file_is_hidden(target));
}

}  // namespace
