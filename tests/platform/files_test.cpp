// The file services of platform.h, the same on Linux and Windows: a file
// made writable again, a folder that is really a file, the directory search
// and the pending file that replaces its target in one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/program.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(MakeWritable, GivesTheOwnerWriteAccessAndLeavesTheRest) {
    testing_support::TempFolder folder;
    const fs::path file = folder / "club.dat";
    write_file(file, "x");
    fs::permissions(file, fs::perms(0444));
    ASSERT_TRUE(platform::make_writable(file.string().c_str()));
#ifdef _WIN32
    // Windows keeps one read-only attribute for everyone.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms(0777), fs::perms(0666));
#else
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
#endif
    ASSERT_TRUE(platform::make_writable(file.string().c_str()));  // already writable
    EXPECT_TRUE(platform::remove_file(file.string().c_str()));
    EXPECT_FALSE(platform::make_writable(file.string().c_str()));
    EXPECT_FALSE(platform::remove_file(file.string().c_str()));
}

// Where a folder is expected a plain file stands: nothing can be made in it.
TEST(FolderThatIsAFile, RefusesEveryService) {
    testing_support::TempFolder folder;
    const fs::path file = folder / "data";
    write_file(file, "not a folder");
    const std::string inside = (file / "club.dat").string();
    EXPECT_FALSE(platform::make_folder(file.string().c_str()));
    EXPECT_FALSE(platform::make_folder(inside.c_str()));
    EXPECT_EQ(platform::pending_file_create(inside.c_str()), nullptr);
    write_file(folder / "source", "s");
    EXPECT_FALSE(platform::move_no_replace((folder / "source").string().c_str(), inside.c_str()));
    auto never = [](const char*, void*) { ADD_FAILURE() << "nothing to find"; };
    EXPECT_FALSE(platform::find_files_with_extension(file.string().c_str(), "dat", never, nullptr));
    EXPECT_EQ(read_file(file), "not a folder");
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"data", "source"}));
}

TEST(FindFiles, MatchesTheExtensionInAnyCaseAndOnlyPlainFiles) {
    testing_support::TempFolder folder;
    for (const char* name : {"a.qst", "B.QST", "c.Qst", "keep.txt", "qst", "d.qst.bak", ".qst", "eqst"})
        write_file(folder / name, name);
    fs::create_directories(folder / "folder.qst");
    // With and without a trailing separator, of either kind.
    for (const std::string& path : {folder.path().string(), folder.path().string() + "/",
                                    folder.path().string() + platform::PATH_SEPARATOR}) {
        SCOPED_TRACE(path);
        std::vector<std::string> found;
        ASSERT_TRUE(platform::find_files_with_extension(
            path.c_str(), "qst",
            [](const char* name, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(name); },
            &found));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<std::string>{".qst", "B.QST", "a.qst", "c.Qst"}));
    }
    EXPECT_FALSE(platform::find_files_with_extension((folder / "missing").string().c_str(), "qst",
                                                     [](const char*, void*) {}, nullptr));
}

class PendingFileTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    fs::path target = folder / "club.dat";

    platform::PendingFile* create_with(const std::string& text) {
        platform::PendingFile* file = platform::pending_file_create(target.string().c_str());
        EXPECT_NE(file, nullptr);
        if (file == nullptr) return nullptr;
        auto* stream = static_cast<std::FILE*>(platform::pending_file_stream(file));
        EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size());
        return file;
    }
};

TEST_F(PendingFileTest, TheTargetChangesOnlyAtCommitAndNothingIsLeftBeside) {
    write_file(target, "old");
    for (bool durable : {false, true}) {
        const std::string text = durable ? "new and durable" : "new";
        platform::PendingFile* file = create_with(text);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(read_file(target), durable ? "new" : "old");
        ASSERT_TRUE(platform::pending_file_commit(file, durable));
        EXPECT_EQ(read_file(target), text);
        EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"club.dat"});
    }
}

TEST_F(PendingFileTest, DiscardKeepsTheOldContentAndLeavesNothing) {
    write_file(target, "old");
    platform::PendingFile* file = create_with("never seen");
    ASSERT_NE(file, nullptr);
    platform::pending_file_discard(file);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"club.dat"});
}

TEST_F(PendingFileTest, ANewTargetAppearsComplete) {
    platform::PendingFile* file = create_with(std::string(100000, 'n'));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(platform::pending_file_commit(file, true));
    EXPECT_EQ(read_file(target), std::string(100000, 'n'));
}

}  // namespace
