// The run's log: one line per event, each in the file as soon as it is
// written, appended to what the file held, always valid UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "install/run_log.h"
#include "platform/platform.h"
#include "support/program.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The event text of a line, after checking its time stamp.
std::string event_of(const std::string& line) {
    static const std::regex stamped(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z (.*)$)");
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, stamped)) << line;
    return match.size() == 2 ? match[1].str() : line;
}

class RunLog : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    fs::path file = folder / "u.log";
    void TearDown() override { log_close(); }
};

TEST_F(RunLog, EachLineIsInTheFileAsItIsWrittenAndRunsAppend) {
    std::ofstream(file, std::ios::binary) << "earlier run\n";
    log_open(file.string().c_str(), false);
    ASSERT_TRUE(log_active());
    log_event("replaced %s %d bytes", "data/x.dat", 12345);
    // Not closed yet: the line is already the system's.
    std::vector<std::string> lines = lines_of(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_EQ(event_of(lines[1]), "replaced data/x.dat 12345 bytes");
    log_close();
    log_event("not written");
    EXPECT_EQ(lines_of(file).size(), 2u);
}

TEST_F(RunLog, ControlCharactersAndBytesThatAreNoUtf8AreEscaped) {
    log_open(file.string().c_str(), false);
    log_event("location %s", "C:\\Spiele\\\xC3\xA9t\xE9\x01\xF0\x9F\x98\x80\xED\xA0\x80\x7F");
    const std::vector<std::string> lines = lines_of(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(event_of(lines[0]),
              "location C:\\Spiele\\\xC3\xA9t\\xE9\\x01\xF0\x9F\x98\x80\\xED\\xA0\\x80\\x7F");
}

TEST_F(RunLog, FailureLinesNameWhatThePathTheCodeAndTheText) {
    log_open(file.string().c_str(), false);
    platform::record_failure("update.dat", "the package is 10 bytes, its header announces 184");
    log_failure("check package");
    platform::record_no_space("/game/data");
    const platform::Failure no_space = platform::last_failure();
    ASSERT_NE(no_space.code, 0);
    log_failure("check targets");
    platform::add_failure_detail("held by game.exe");
    log_failure("replace");
    const std::vector<std::string> lines = lines_of(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(
        event_of(lines[0]),
        "failed check package: update.dat: the package is 10 bytes, its header announces 184");
    const std::string cause =
        "/game/data: error " + std::to_string(no_space.code) + ": " + no_space.text;
    EXPECT_EQ(event_of(lines[1]), "failed check targets: " + cause);
    EXPECT_EQ(event_of(lines[2]), "failed replace: " + cause + " (held by game.exe)");
}

TEST_F(RunLog, ALogThatCannotBeOpenedChangesNothing) {
    log_open((folder / "no" / "such" / "folder" / "u.log").string().c_str(), false);
    EXPECT_FALSE(log_active());
    log_event("nothing");
    EXPECT_FALSE(fs::exists(folder / "no"));
    // The failure to open it names the file.
    EXPECT_NE(std::string(platform::last_failure().path).find("u.log"), std::string::npos);
}

}  // namespace
