// Moving a file onto a name that must not exist yet (the readme entry).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/file_content.h"
#include "support/program.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

namespace {

#ifdef _WIN32
constexpr bool READ_ONLY_SYSTEM = true;  // permissions are the read-only attribute
#else
constexpr bool READ_ONLY_SYSTEM = false;
#endif

// A folder on a memory file system, which the temporary folder is not on;
// named after that folder, so it is as unique. Under Wine, drive Z: is the
// Linux root and the temporary folder is on drive C:.
class OtherFileSystem {
public:
#ifdef _WIN32
    static constexpr const char* SHARED_MEMORY = "Z:\\dev\\shm";
#else
    static constexpr const char* SHARED_MEMORY = "/dev/shm";
#endif
    explicit OtherFileSystem(const fs::path& like)
        : root(fs::path(SHARED_MEMORY) / like.filename()) {
        std::error_code error;
        usable = fs::is_directory(SHARED_MEMORY) && fs::create_directories(root, error);
    }
    ~OtherFileSystem() {
        std::error_code error;
        fs::remove_all(root, error);
    }
    OtherFileSystem(const OtherFileSystem&) = delete;
    OtherFileSystem& operator=(const OtherFileSystem&) = delete;
    fs::path root;
    bool usable = false;
};

TEST(MoveNoReplace, MovesWithinAndAcrossFileSystemsButNeverOntoAnExistingName) {
    testing_support::TempFolder folder;
    OtherFileSystem other(folder.path());
    if (!other.usable) GTEST_SKIP() << "no /dev/shm";
    for (const fs::path& from : {folder / "source.txt", other.root / "source.txt"}) {
        SCOPED_TRACE(from.string());
        const fs::path to = folder / "README.TXT";
        fs::remove(to);
        write_file(from, "the new readme");
        // The file keeps its permissions (Windows has only the read-only
        // attribute, cleared by the caller before a move).
        const fs::perms mode = READ_ONLY_SYSTEM ? fs::perms(0666) : fs::perms(0640);
        fs::permissions(from, mode);
        ASSERT_TRUE(platform::move_no_replace(from.string().c_str(), to.string().c_str()));
        EXPECT_EQ(read_file(to), "the new readme");
        EXPECT_EQ(fs::status(to).permissions(), mode);
        EXPECT_FALSE(fs::exists(from));

        write_file(from, "another");
        EXPECT_FALSE(platform::move_no_replace(from.string().c_str(), to.string().c_str()));
        EXPECT_EQ(read_file(to), "the new readme");
        EXPECT_EQ(read_file(from), "another");
        fs::remove(from);
    }
}

}  // namespace
