// What a failure recorded from a real system call means for the person who
// has to fix it: the class the explanation of an error page goes by, the
// same on Linux and Windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/program.h"

namespace {

using platform::ErrorClass;

ErrorClass class_of_last_failure() { return platform::error_class(platform::last_failure().code); }

TEST(ErrorClass, OfFailuresAsTheSystemReportsThem) {
    testing_support::TempFolder folder;
    const std::string missing = (folder / "missing" / "update.dat").string();
    ASSERT_EQ(platform::open_file(missing.c_str(), "rb"), nullptr);
    platform::record_system_error(missing.c_str());
    EXPECT_EQ(class_of_last_failure(), ErrorClass::not_found) << platform::last_failure().text;

    const std::string absent_file = (folder / "update.dat").string();
    ASSERT_EQ(platform::open_file(absent_file.c_str(), "rb"), nullptr);
    platform::record_system_error(absent_file.c_str());
    EXPECT_EQ(class_of_last_failure(), ErrorClass::not_found) << platform::last_failure().text;

#ifdef _WIN32
    // A folder cannot be opened for writing as a file: access is denied.
    ASSERT_EQ(platform::open_file(folder.path().string().c_str(), "wb"), nullptr);
    platform::record_system_error(folder.path().string().c_str());
    EXPECT_EQ(class_of_last_failure(), ErrorClass::denied) << platform::last_failure().text;
#endif

    // What the checks before the run record in the system's own terms.
    platform::record_no_space(folder.path().string().c_str());
    EXPECT_EQ(class_of_last_failure(), ErrorClass::no_space);
    platform::record_in_use(absent_file.c_str());
    EXPECT_EQ(class_of_last_failure(), ErrorClass::in_use);
    // A failure in the program's own words is no system error.
    platform::record_failure(absent_file.c_str(), "the package is 1 bytes");
    EXPECT_EQ(class_of_last_failure(), ErrorClass::other);
    platform::clear_failure();
}

}  // namespace
