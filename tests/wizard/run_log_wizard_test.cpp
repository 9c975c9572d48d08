// The wizard with a log: the key it read, the values and the pages it showed.
#include <fstream>
#include <string>
#include <vector>

#include "install/run_log.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

std::vector<std::string> events_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> events;
    // Behind the time stamp ("2026-12-16T16:40:01.123Z ").
    for (std::string line; std::getline(in, line);)
        events.push_back(line.size() > 25 ? line.substr(25) : line);
    return events;
}

TEST_F(WizardTest, ALogHoldsTheLookupAndEveryPageShown) {
    const fs::path folder = install_game("Version 3.69");
    const fs::path file = work.path() / "wizard.log";
    log_open(file.string().c_str(), false);
    start();
    ASSERT_EQ(updater().page, PAGE_READY);
    program.finish();
    log_close();
    const std::string executable = (folder / "st0102.exe").string();
    const std::vector<std::string> events = events_of(file);
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0], "page language");
    EXPECT_EQ(events[1].rfind("registry-key ", 0), 0u) << events[1];
    // The value as stored, not as shown.
    EXPECT_EQ(events[2], "installed-version Version 3.69");
    EXPECT_EQ(events[3], "location " + folder.string());
    EXPECT_EQ(events[4].rfind("executable ", 0), 0u) << events[4];
    EXPECT_EQ(events[5], "page ready");
    EXPECT_EQ(events[6], "end page ready");
}

}  // namespace
}  // namespace wizard_test
