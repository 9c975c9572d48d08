// Windows only: a pending file whose target another program holds open, what
// a replaced file keeps of the old one, and pending files dropped when the
// process must end at once.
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
    std::fwrite(text.data(), 1, text.size(), static_cast<std::FILE*>(platform::pending_file_stream(file)));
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

// A hold that passes: the commit says busy and changes nothing, the file
// stays pending (its temporary beside the target) and a later try moves it.
TEST(PendingFileWindows, ABusyTargetKeepsTheFilePendingForAnotherTry) {
    testing_support::TempFolder folder;
    const fs::path target = folder / "club.dat";
    std::ofstream(target, std::ios::binary) << "old";
    testing_support::HeldOpenFile holder(target);
    ASSERT_TRUE(holder.held());
    platform::PendingFile* file = create_with(target, "new");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(platform::pending_file_try_commit(file, true), platform::CommitResult::busy);
    EXPECT_EQ(platform::pending_file_try_commit(file, true), platform::CommitResult::busy);
    EXPECT_EQ(platform::pending_file_stream(file), nullptr);
    EXPECT_EQ(entries_in(folder.path()), 2u);
    holder.release();
    EXPECT_EQ(read_file(target), "old");
    ASSERT_EQ(platform::pending_file_try_commit(file, true), platform::CommitResult::committed);
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(entries_in(folder.path()), 1u);

    // Busy, then given up: the old content stays and nothing is left.
    testing_support::HeldOpenFile again(target);
    file = create_with(target, "newer");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(platform::pending_file_try_commit(file, false), platform::CommitResult::busy);
    platform::pending_file_discard(file);
    again.release();
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

// What the old file carried: its attributes but read-only (the run clears
// that on purpose), with the archive mark of new content; a file that
// replaces nothing gets only that mark, not its temporary's hidden one.
struct KeptAttributes {
    const char* name;
    uint32_t old_attributes;  // 0: no old file
    uint32_t kept;
};

void PrintTo(const KeptAttributes& c, std::ostream* out) { *out << c.name; }

class PendingFileAttributes : public ::testing::TestWithParam<KeptAttributes> {};

TEST_P(PendingFileAttributes, TheReplacementKeepsTheOldFilesAttributes) {
    namespace a = testing_support::attribute;
    testing_support::TempFolder folder;
    const fs::path target = folder / "pics.cfg";
    // Wine keeps hidden, system and archive but not the indexing mark: only
    // what the old file could carry is asked of the new one.
    uint32_t stored = ~uint32_t{0};
    if (GetParam().old_attributes != 0) {
        std::ofstream(target, std::ios::binary) << "old";
        ASSERT_TRUE(testing_support::set_file_attributes(target, GetParam().old_attributes));
        stored = testing_support::file_attributes(target) | a::ARCHIVE;
        ASSERT_TRUE(platform::make_writable(target.string().c_str()));
    }
    platform::PendingFile* file = create_with(target, "new");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(platform::pending_file_commit(file, true));
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(testing_support::file_attributes(target) & ~uint32_t{a::NORMAL}, GetParam().kept & stored);
}

namespace a = testing_support::attribute;
INSTANTIATE_TEST_SUITE_P(
    Cases, PendingFileAttributes,
    ::testing::Values(KeptAttributes{"no_old_file", 0, a::ARCHIVE},
                      KeptAttributes{"plain", a::NORMAL, a::ARCHIVE},
                      KeptAttributes{"hidden_system_not_indexed", a::HIDDEN | a::SYSTEM | a::NOT_INDEXED,
                                     a::HIDDEN | a::SYSTEM | a::NOT_INDEXED | a::ARCHIVE},
                      KeptAttributes{"read_only_hidden", a::READ_ONLY | a::HIDDEN, a::HIDDEN | a::ARCHIVE}),
    [](const ::testing::TestParamInfo<KeptAttributes>& info) { return std::string(info.param.name); });

// An access list an installer gave the old file (users may write it; or one
// cut off from its folder's) is the new file's, as the system reads it back.
// Where the system keeps no access lists as given (Wine maps them to Unix
// permissions), a list that reads back unlike a new file's still tells.
TEST(PendingFileWindows, TheReplacementKeepsTheOldFilesAccessList) {
    int told = 0;
    for (const char* list : {"D:(A;;FA;;;BU)", "D:P(A;;FA;;;BA)(A;;FR;;;BU)", "D:P(A;;FA;;;SY)",
                             "D:P(A;;FR;;;WD)(A;;FA;;;OW)"}) {
        testing_support::TempFolder folder;
        const fs::path target = folder / "club.dat";
        std::ofstream(target, std::ios::binary) << "old";
        std::ofstream(folder / "fresh.dat", std::ios::binary) << "fresh";
        ASSERT_TRUE(testing_support::set_access_list(target, list)) << list;
        const std::string before = testing_support::explicit_access_list(target);
        const std::string fresh = testing_support::explicit_access_list(folder / "fresh.dat");
        platform::PendingFile* file = create_with(target, "new");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(platform::pending_file_commit(file, true));
        EXPECT_EQ(read_file(target), "new");
        if (before == fresh) continue;
        ++told;
        EXPECT_EQ(testing_support::explicit_access_list(target), before) << list;
    }
    // tests/windows/access_list_call.sh shows the call made under Wine.
    if (told == 0) GTEST_SKIP() << "no access list reads back unlike a new file's here";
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
