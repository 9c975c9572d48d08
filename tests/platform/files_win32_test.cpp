// Windows only: a pending file whose target another program holds open,
// pending files dropped when the process must end at once, and names outside
// every code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

void collect(const char* name, void* names) { static_cast<std::vector<std::string>*>(names)->push_back(name); }

}  // namespace

// Names no ANSI code page spells all at once (Łódź, Игры, ゲーム, 𝄞) reach
// the program as UTF-8 and go back to the system as the same names; so does
// a lone surrogate, which NTFS allows in a name (Wine, keeping names in a
// Linux file system's UTF-8, cannot make one: that case is left out there).
// Made and checked with the wide calls themselves: the C++ library refuses
// a lone surrogate.
TEST(PathsWindows, NamesOutsideTheCodePageGoBothWays) {
    testing_support::TempFolder temp;
    const std::wstring wide_name = L"\u0141\u00F3d\u017A \u0418\u0433\u0440\u044B \u30B2\u30FC\u30E0 \U0001D11E";
    const std::string name = "\xC5\x81\xC3\xB3" "d\xC5\xBA \xD0\x98\xD0\xB3\xD1\x80\xD1\x8B "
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
        if (auto* stream = static_cast<std::FILE*>(platform::open_file(file.c_str(), "wb"))) {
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
