// One run per installation: a second holder is refused while the first
// holds the folder, takes it once the first lets go, and nothing is left
// in the folder afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "platform/platform.h"
#include "support/program.h"

namespace {

namespace fs = std::filesystem;

TEST(RunLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    testing_support::TempFolder folder;
    const std::string path = folder.path().string();
    platform::LockResult result = platform::LockResult::not_possible;
    platform::RunLock* first = platform::run_lock_take(path.c_str(), result);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(result, platform::LockResult::taken);

    EXPECT_EQ(platform::run_lock_take(path.c_str(), result), nullptr);
    EXPECT_EQ(result, platform::LockResult::held_elsewhere);
    // The same folder written another way is the same installation.
    const std::string other_spelling = path + "/";
    EXPECT_EQ(platform::run_lock_take(other_spelling.c_str(), result), nullptr);
    EXPECT_EQ(result, platform::LockResult::held_elsewhere);

    platform::run_lock_release(first);
    EXPECT_TRUE(fs::is_empty(folder.path())) << "the lock file is left";
    platform::RunLock* second = platform::run_lock_take(path.c_str(), result);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(result, platform::LockResult::taken);
    platform::run_lock_release(second);
    EXPECT_TRUE(fs::is_empty(folder.path()));

    // No folder: nothing held, and the run's own checks say why.
    const std::string missing = (folder.path() / "missing").string();
    EXPECT_EQ(platform::run_lock_take(missing.c_str(), result), nullptr);
    EXPECT_EQ(result, platform::LockResult::not_possible);
}

}  // namespace
