// An "update.dat" that is no plain file (a FIFO here, a folder on Windows,
// which has no FIFOs in its folders) is a missing package: the run stops at
// once on the source error page, with nothing touched.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fstream>
#include <string>

#ifndef _WIN32
#include "support/fifo_watchdog.h"
#endif
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

class SpecialPackage : public WizardTest {};

TEST_F(SpecialPackage, AFifoNamedUpdateDatIsASourceError) {
    const fs::path folder = install_game();
    const fs::path package = work.path() / "update.dat";
#ifdef _WIN32
    ASSERT_TRUE(fs::create_directory(package));
#else
    ASSERT_EQ(mkfifo(package.c_str(), 0644), 0);
    testing_support::FifoWatchdog watchdog(package);
#endif

    start();
    ASSERT_EQ(updater().page, PAGE_READY);
    ASSERT_TRUE(program.click_caption("Next >"));
    EXPECT_TRUE(program.run_until([&] { return updater().page == PAGE_SOURCE_ERROR; }, 10));
#ifndef _WIN32
    EXPECT_FALSE(watchdog.released()) << "the run waited for a writer";
#endif
    EXPECT_EQ(updater().file_counter, 0);
    std::string executable;
    std::ifstream(folder / "st0102.exe") >> executable;
    EXPECT_EQ(executable, "MZ");
}

}  // namespace
}  // namespace wizard_test
