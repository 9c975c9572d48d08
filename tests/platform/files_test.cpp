// The file services of platform.h, the same on Linux and Windows: a file
// made writable again, a folder that is really a file, the directory search,
// the pending file that replaces its target in one step, the package read in
// place, the free space of a volume and what a path names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/file_content.h"
#include "support/program.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// Lists a folder's bare entry names in sorted order, because directory_iterator promises no order.
// Tests compare the result with an exact list, so a temporary left behind shows up as an extra
// name even if it is hidden.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(MakeWritable, GivesTheOwnerWriteAccessAndLeavesTheRest) {
    testing_support::TempFolder folder;
    const fs::path file = folder / "club.dat";
    write_file(file, "x");
    // 0444 takes write access from everyone, so the only bit make_writable may add is the owner's:
    // 0444 plus 0200 gives the 0644 expected below.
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
    // The file is gone by now, and both calls must report a missing file as a failure instead of
    // treating it as nothing to do.
    EXPECT_FALSE(platform::make_writable(file.string().c_str()));
    EXPECT_FALSE(platform::remove_file(file.string().c_str()));
}

// Where a folder is expected a plain file stands: nothing can be made in it.
TEST(FolderThatIsAFile, RefusesEveryService) {
    testing_support::TempFolder folder;
    const fs::path file = folder / "data";
    write_file(file, "not a folder");
    const std::string inside = (file / "club.dat").string();
    // Two different obstacles: here the folder's own name is taken by a file, while in the next
    // call a file stands where the parent folder should be.
    EXPECT_FALSE(platform::make_folder(file.string().c_str()));
    EXPECT_FALSE(platform::make_folder(inside.c_str()));
    EXPECT_EQ(platform::pending_file_create(inside.c_str()), nullptr);
    write_file(folder / "source", "s");
    EXPECT_FALSE(platform::move_no_replace((folder / "source").string().c_str(), inside.c_str()));
    // Captures nothing, so it converts to the plain function pointer the search takes. Being
    // called at all fails the test.
    auto never = [](const char*, void*) { ADD_FAILURE() << "nothing to find"; };
    EXPECT_FALSE(platform::find_files_with_extension(file.string().c_str(), "dat", never, nullptr));
    // A refusal must leave no trace either: the file keeps its bytes, and the failed move leaves
    // "source" under its old name.
    EXPECT_EQ(read_file(file), "not a folder");
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"data", "source"}));
}

TEST(FindFiles, MatchesTheExtensionInAnyCaseAndOnlyPlainFiles) {
    testing_support::TempFolder folder;
    // Only a dot followed by the extension counts. "qst" and "eqst" have no dot, "d.qst.bak" ends
    // in another extension, and ".qst" matches although nothing stands before its dot.
    for (const char* name :
         {"a.qst", "B.QST", "c.Qst", "keep.txt", "qst", "d.qst.bak", ".qst", "eqst"})
        write_file(folder / name, name);
    // The name matches but it is a folder, so it must be missing from the results.
    fs::create_directories(folder / "folder.qst");
    // With and without a trailing separator, of either kind.
    for (const std::string& path : {folder.path().string(), folder.path().string() + "/",
                                    folder.path().string() + platform::PATH_SEPARATOR}) {
        SCOPED_TRACE(path);
        std::vector<std::string> found;
        ASSERT_TRUE(platform::find_files_with_extension(
            path.c_str(), "qst",
            [](const char* name, void* context) {
                // The callback gets the bare file name, not the path. It is copied into a string
                // at once, so nothing here depends on how long the pointer stays valid.
                static_cast<std::vector<std::string>*>(context)->push_back(name);
            },
            &found));
        // The order of the search is not part of what is tested. Sorting goes by byte value, which
        // puts '.' before capitals and capitals before small letters, hence ".qst", "B.QST",
        // "a.qst".
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<std::string>{".qst", "B.QST", "a.qst", "c.Qst"}));
    }
    EXPECT_FALSE(platform::find_files_with_extension((folder / "missing").string().c_str(), "qst",
                                                     [](const char*, void*) {}, nullptr));
}

class PendingFileTest : public ::testing::Test {
protected:
    // Has to stay declared before target: members are initialised in the order of declaration, and
    // target's path is built from this folder.
    testing_support::TempFolder folder;
    fs::path target = folder / "club.dat";

    // Starts a pending file for target and writes text to its stream, where it may still sit in
    // the buffer. The caller owns the result and must commit or discard it. The checks are EXPECT
    // because gtest's ASSERT macros work only in functions returning void, so callers test for
    // null themselves.
    platform::PendingFile* create_with(const std::string& text) {
        platform::PendingFile* file = platform::pending_file_create(target.string().c_str());
        EXPECT_NE(file, nullptr);
        if (file == nullptr) return nullptr;
        auto* stream = platform::pending_file_stream(file);
        EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size());
        return file;
    }
};

TEST_F(PendingFileTest, TheTargetChangesOnlyAtCommitAndNothingIsLeftBeside) {
    write_file(target, "old");
    // The rounds build on each other: the first replaces "old" with "new", and the second must
    // find that "new" still in place until its own commit.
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
    // Nothing may stand under the target's name while the content is still being written; a reader
    // finds either no file or all 100000 bytes.
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(platform::pending_file_commit(file, true));
    EXPECT_EQ(read_file(target), std::string(100000, 'n'));
}

// A pattern no shifted or repeated piece of itself matches.
std::string pattern(size_t length) {
    std::string text(length, '\0');
    // The cast keeps the low eight bits. The product alone would repeat every 256 bytes, so the
    // second term adds one more for each 251 bytes passed: byte 0 is 0, while byte 256 is 1792 +
    // 1, stored as 1.
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(i * 7 + i / 251);
    return text;
}

// More than the copy's buffer, so the copy takes several rounds.
constexpr size_t SOURCE_LENGTH = 3 * 1024 * 1024 + 5;

TEST_F(PendingFileTest, AppendCopiesARangeOfTheSourceBehindWhatWasWritten) {
    write_file(target, "old");
    const fs::path source_path = folder / "update.dat";
    const std::string source_bytes = pattern(SOURCE_LENGTH);
    write_file(source_path, source_bytes);
    platform::SourceFile* source = platform::source_file_open(source_path.string().c_str());
    ASSERT_NE(source, nullptr);

    platform::PendingFile* file = create_with("head");  // still in the stream's buffer
    ASSERT_NE(file, nullptr);
    // Starts as true so that the check after the append proves a successful call sets it to false.
    bool source_fault = true;
    // The range leaves out both ends of the source: it skips the first 7 bytes and, 3145723 bytes
    // later, stops at 3145730, three short of the end. An offset or length off by one changes the
    // result.
    ASSERT_TRUE(platform::pending_file_append(file, source, 7, SOURCE_LENGTH - 10, source_fault));
    EXPECT_FALSE(source_fault);
    // An empty range is a success that adds nothing; the final comparison would show any stray
    // byte.
    ASSERT_TRUE(platform::pending_file_append(file, source, 0, 0, source_fault));
    platform::pending_file_start_write_back(file);
    // Starting the write-back and flushing only bring the pending bytes to disk. Neither may touch
    // the target, which still reads "old" until the commit.
    ASSERT_TRUE(platform::pending_files_flush(&file, 1));
    EXPECT_EQ(read_file(target), "old");
    ASSERT_TRUE(platform::pending_file_commit(file, false));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, about 3 MB each, on
    // a mismatch.
    EXPECT_TRUE(read_file(target) == "head" + source_bytes.substr(7, SOURCE_LENGTH - 10));

    // A source that ends before the range does is the source's fault, and
    // the target keeps its content.
    file = create_with("never seen");
    ASSERT_NE(file, nullptr);
    source_fault = false;
    // Only 10 bytes remain from this offset, so the eleventh is missing. The flag was set to false
    // just before, so true can only come from this call.
    EXPECT_FALSE(platform::pending_file_append(file, source, SOURCE_LENGTH - 10, 11, source_fault));
    EXPECT_TRUE(source_fault);
    // A failed append does not end the pending file; it still belongs to the caller, who has to
    // discard it.
    platform::pending_file_discard(file);
    platform::source_file_close(source);
    EXPECT_TRUE(read_file(target) == "head" + source_bytes.substr(7, SOURCE_LENGTH - 10));
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"club.dat", "update.dat"}));
}

TEST(SourceFile, ReadsAnyRangeAndRefusesWhatIsNoPlainFileAtOnce) {
    testing_support::TempFolder folder;
    const fs::path path = folder / "update.dat";
    const std::string bytes = pattern(SOURCE_LENGTH);
    write_file(path, bytes);
    platform::SourceFile* source = platform::source_file_open(path.string().c_str());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(platform::source_file_size(source), static_cast<int64_t>(SOURCE_LENGTH));
    std::string read(SOURCE_LENGTH - 3, '\0');
    ASSERT_TRUE(platform::source_file_read(source, 3, read.data(), read.size()));
    EXPECT_TRUE(read == bytes.substr(3));
    char tail[4] = {};
    ASSERT_TRUE(platform::source_file_read(source, SOURCE_LENGTH - 4, tail, 4));  // backwards too
    EXPECT_EQ(std::string(tail, 4), bytes.substr(SOURCE_LENGTH - 4));
    // Three bytes remain here and four are asked for: a range that runs past the end fails as a
    // whole instead of giving a short read.
    EXPECT_FALSE(platform::source_file_read(source, SOURCE_LENGTH - 3, tail, 4));
    EXPECT_FALSE(platform::source_file_read(source, -1, tail, 1));
    platform::source_file_close(source);

#ifdef _WIN32
    const fs::path device = "NUL";
#else
    const fs::path device = "/dev/null";
#endif
    // On Linux a folder and the null device can both be opened for reading, so a successful open
    // is not enough to accept a path; its kind has to be checked too.
    for (const fs::path& refused : {folder.path(), folder / "missing.dat", device}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(platform::source_file_open(refused.string().c_str()), nullptr);
    }
}

// The package as the run holds it, written by another program right after
// it was opened (the file itself just written too, as a download leaves
// it): on Linux every kind of write is seen, whatever the file system's
// clock tick; on Windows the write is refused while the package is open.
struct OtherProgram {
    const char* name;
    const char* mode;  // fopen's: each but "rb" writes
};

TEST(SourceFile, AWriteByAnotherProgramIsSeenOrRefused) {
    // Decided at run time rather than with #ifdef, so the expectations for both systems are
    // compiled everywhere.
    const bool windows = platform::PATH_SEPARATOR == '\\';
    const OtherProgram cases[] = {
        {"nothing, another program only reads", "rb"},
        {"the same bytes written again in place", "r+b"},
        {"bytes added at the end", "ab"},
        {"cut to nothing and written anew", "wb"},
    };
    testing_support::TempFolder folder;
    const fs::path path = folder / "update.dat";
    const std::string bytes = pattern(SOURCE_LENGTH);
    for (const OtherProgram& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh file, since the one before may have doubled or rewritten it.
        // This must come before the open, or the test's own write would count as a change.
        write_file(path, bytes);
        platform::SourceFile* source = platform::source_file_open(path.string().c_str(), true);
        ASSERT_NE(source, nullptr);
        std::FILE* other = std::fopen(path.string().c_str(), c.mode);
        // Looks for '+' only in second place: "r+b" counts as writing, but a new case spelled
        // "rb+" would be taken for reading.
        const bool writes = c.mode[0] != 'r' || c.mode[1] == '+';
        EXPECT_EQ(other != nullptr, !windows || !writes);
        if (other != nullptr) {
            if (writes) {
                EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), other), bytes.size());
            }
            // Closing flushes what fwrite left in the buffer, so the whole write has reached the
            // file before the source is asked about it.
            std::fclose(other);
        }
        // A reader changes nothing on either system. A writer makes this false on Linux, but on
        // Windows it stays true, because the other program could not open the file at all.
        EXPECT_EQ(platform::source_file_unchanged(source), !writes || windows);
        platform::source_file_close(source);
    }
}

// A package another program holds open for writing (a download still under
// way) is refused on Windows as a file in use; Linux cannot tell and opens it.
TEST(SourceFile, APackageOpenForWritingElsewhereIsRefusedOnWindows) {
    testing_support::TempFolder folder;
    const fs::path path = folder / "update.dat";
    write_file(path, pattern(SOURCE_LENGTH));
    std::FILE* writer = std::fopen(path.string().c_str(), "r+b");
    ASSERT_NE(writer, nullptr);
    // Clears any earlier failure, so the code checked at the end comes from the open that follows.
    platform::clear_failure();
    platform::SourceFile* source = platform::source_file_open(path.string().c_str(), true);
    // Closed before the results are checked, so neither way out of the test leaves the writer
    // open.
    std::fclose(writer);
    if (platform::PATH_SEPARATOR == '/') {
        EXPECT_NE(source, nullptr);
        platform::source_file_close(source);
        return;
    }
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(platform::error_class(platform::last_failure().code), platform::ErrorClass::in_use);
}

TEST(VolumeFreeSpace, AFolderAndItsFilesShareOneVolumeWithRoomOnIt) {
    testing_support::TempFolder folder;
    write_file(folder / "club.dat", "x");
    // The two volumes start out different and the free sizes at zero, so the checks below cannot
    // pass on values the calls never wrote.
    uint64_t folder_volume = 0, file_volume = 1, folder_free = 0, file_free = 0;
    ASSERT_TRUE(
        platform::volume_free_space(folder.path().string().c_str(), folder_volume, folder_free));
    ASSERT_TRUE(platform::volume_free_space((folder / "club.dat").string().c_str(), file_volume,
                                            file_free));
    EXPECT_EQ(folder_volume, file_volume);
    EXPECT_GT(folder_free, 0u);
    EXPECT_GT(file_free, 0u);
    uint64_t untouched_volume = 7, untouched_free = 7;
    EXPECT_FALSE(platform::volume_free_space((folder / "missing").string().c_str(),
                                             untouched_volume, untouched_free));
}

TEST(PathInfo, TellsWhatAPathNamesWithThePlainFilesSize) {
    testing_support::TempFolder folder;
    write_file(folder / "club.dat", std::string(70000, 'c'));
    write_file(folder / "empty.dat", "");
    fs::create_directories(folder / "data");
    struct Case {
        fs::path path;
        platform::PathKind kind;
        uint64_t size;
    };
    // A missing path is an answer, not an error: path_info returns true for it, even when the
    // folder above it is missing as well.
    const Case cases[] = {
        {folder / "club.dat", platform::PathKind::plain_file, 70000},
        {folder / "empty.dat", platform::PathKind::plain_file, 0},
        {folder / "data", platform::PathKind::folder, 0},
        {folder / "missing.dat", platform::PathKind::missing, 0},
        {folder / "missing" / "club.dat", platform::PathKind::missing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform::PathInfo info;
        // A size no case expects, so folders, missing paths and empty files pass only if the call
        // itself writes the 0.
        info.size = 99;
        ASSERT_TRUE(platform::path_info(c.path.string().c_str(), info));
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.size, c.size);
    }
    EXPECT_TRUE(platform::flush_folder_entries(folder.path().string().c_str()));
}

}  // namespace
