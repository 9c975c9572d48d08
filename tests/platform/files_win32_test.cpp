// Windows only: a pending file whose target another program holds open, what
// a replaced file keeps of the old one, pending files dropped when the
// process must end at once, and names outside every code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/file_content.h"
#include "support/program.h"
#include "support/system.h"

namespace fs = std::filesystem;
using testing_support::read_file;

namespace {

size_t entries_in(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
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
    EXPECT_EQ(testing_support::file_attributes(target) & ~uint32_t{a::NORMAL},
              GetParam().kept & stored);
}

namespace a = testing_support::attribute;
INSTANTIATE_TEST_SUITE_P(
    Cases, PendingFileAttributes,
    ::testing::Values(
        KeptAttributes{"no_old_file", 0, a::ARCHIVE},
        KeptAttributes{"plain", a::NORMAL, a::ARCHIVE},
        KeptAttributes{"hidden_system_not_indexed", a::HIDDEN | a::SYSTEM | a::NOT_INDEXED,
                       a::HIDDEN | a::SYSTEM | a::NOT_INDEXED | a::ARCHIVE},
        KeptAttributes{"read_only_hidden", a::READ_ONLY | a::HIDDEN, a::HIDDEN | a::ARCHIVE}),
    [](const ::testing::TestParamInfo<KeptAttributes>& case_info) {
        return std::string(case_info.param.name);
    });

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

namespace {

void collect(const char* name, void* names) {
    static_cast<std::vector<std::string>*>(names)->push_back(name);
}

}  // namespace

// Names no ANSI code page spells all at once (Łódź, Игры, ゲーム, 𝄞) reach
// the program as UTF-8 and go back to the system as the same names; so does
// a lone surrogate, which NTFS allows in a name (Wine, keeping names in a
// Linux file system's UTF-8, cannot make one: that case is left out there).
// Made and checked with the wide calls themselves: the C++ library refuses
// a lone surrogate.
TEST(PathsWindows, NamesOutsideTheCodePageGoBothWays) {
    testing_support::TempFolder temp;
    const std::wstring wide_name =
        L"\u0141\u00F3d\u017A \u0418\u0433\u0440\u044B \u30B2\u30FC\u30E0 \U0001D11E";
    const std::string name =
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA \xD0\x98\xD0\xB3\xD1\x80\xD1\x8B "
        "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 \xF0\x9D\x84\x9E";
    const struct {
        std::wstring wide;
        std::string held;
    } names[] = {{wide_name, name}, {wide_name + L' ' + wchar_t(0xD800), name + " \xED\xA0\x80"}};
    wchar_t previous[MAX_PATH + 1];
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH + 1, previous), 0u);
    for (const auto& each : names) {
        SCOPED_TRACE(::testing::PrintToString(each.held));
        const std::wstring folder = temp.path().wstring() + L"\\" + each.wide;
        const std::wstring wide_file = folder + L"\\" + each.wide + L".fnt";
        if (CreateDirectoryW(folder.c_str(), nullptr) == 0) {
            EXPECT_NE(each.wide, wide_name) << "the folder could not be made";
            continue;
        }
        ASSERT_NE(SetCurrentDirectoryW(folder.c_str()), 0);

        char held[500];
        EXPECT_TRUE(platform::working_folder(held, sizeof held));
        EXPECT_TRUE(std::string(held).ends_with("\\" + each.held)) << held;
        char small[20];
        EXPECT_FALSE(platform::working_folder(small, sizeof small));

        // A file made, found and removed through the held path.
        const std::string file = std::string(held) + "\\" + each.held + ".fnt";
        if (auto* stream = platform::open_file(file.c_str(), "wb")) {
            std::fputs("x", stream);
            std::fclose(stream);
        }
        EXPECT_NE(GetFileAttributesW(wide_file.c_str()), INVALID_FILE_ATTRIBUTES);
        std::vector<std::string> found;
        EXPECT_TRUE(platform::find_files_with_extension(held, "fnt", collect, &found));
        EXPECT_EQ(found, std::vector<std::string>{each.held + ".fnt"});
        EXPECT_TRUE(platform::remove_file(file.c_str()));
        EXPECT_EQ(GetFileAttributesW(wide_file.c_str()), INVALID_FILE_ATTRIBUTES);

        SetCurrentDirectoryW(previous);
        DeleteFileW(wide_file.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    // Bytes that are not UTF-8 name nothing.
    EXPECT_EQ(platform::open_file("\xC5.fnt", "wb"), nullptr);
}
