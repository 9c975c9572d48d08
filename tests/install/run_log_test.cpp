// The run's log: one line per event, each in the file as soon as it is
// written, appended to what the file held, always valid UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "install/run_log.h"
#include "platform/platform.h"
#include "support/file_content.h"
#include "support/program.h"
#include "support/system.h"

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

// The program's own log: dropped runs go whole, the file never passes its
// bound, and what is kept is the newest. (A small bound stands for 1 MB.)
TEST_F(RunLog, TheBoundedLogKeepsItsNewestWholeRunsAndNeverPassesTheBound) {
    constexpr uint64_t BOUND = 8192;
    // 40 earlier runs of 10 lines, over twice the bound.
    {
        std::ofstream out(file, std::ios::binary);
        for (int run = 0; run < 40; ++run) {
            out << "2026-12-16T16:40:01.112Z start updater 1.0.0 on Test " << run << "\n";
            for (int i = 1; i < 10; ++i)
                out << "2026-12-16T16:40:01.113Z replaced run " << run << " file " << i << "\n";
        }
    }
    ASSERT_GT(fs::file_size(file), 2 * BOUND);
    log_open_bounded(file.string().c_str(), BOUND);
    ASSERT_TRUE(log_active());
    EXPECT_EQ(std::string(log_path()), file.string());
    std::vector<std::string> lines = lines_of(file);
    EXPECT_LE(fs::file_size(file), BOUND / 2);
    ASSERT_EQ(lines.size() % 10, 0u);
    const size_t runs = lines.size() / 10;
    EXPECT_GE(runs, 5u);
    for (size_t k = 0; k < runs; ++k) {
        const int run = 40 - static_cast<int>(runs) + static_cast<int>(k);
        EXPECT_EQ(event_of(lines[k * 10]), "start updater 1.0.0 on Test " + std::to_string(run));
        EXPECT_EQ(event_of(lines[k * 10 + 9]), "replaced run " + std::to_string(run) + " file 9");
    }

    // This run's lines: however many, the file stays under the bound, ends
    // with the newest line, and holds only whole lines.
    const char* argv[] = {"updater", "-silent"};
    log_start(2, argv);
    for (int i = 0; i < 400; ++i) {
        log_event("replaced this run file %d", i);
        ASSERT_LE(fs::file_size(file), BOUND) << "after line " << i;
    }
    lines = lines_of(file);
    EXPECT_EQ(event_of(lines.back()), "replaced this run file 399");
    for (const std::string& line : lines) event_of(line);
    const std::string text = testing_support::read_file(file);
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(RunLog, ALogNamedByTheOptionIsNeverShortened) {
    const std::string earlier(64 * 1024, 'x');
    std::ofstream(file, std::ios::binary) << earlier << "\n";
    log_open(file.string().c_str(), false);
    log_event("exit 0");
    log_close();
    EXPECT_EQ(fs::file_size(file), earlier.size() + 1 + 25 + 7);
}

#ifdef _WIN32
TEST_F(RunLog, TheProgramsOwnLogIsInTheLocalApplicationData) {
    const char* local = std::getenv("LOCALAPPDATA");
    if (local == nullptr || *local == '\0') GTEST_SKIP() << "no LOCALAPPDATA here";
    char path[1100];
    ASSERT_TRUE(default_log_path(path, sizeof path, false));
    EXPECT_EQ(std::string(path), std::string(local) + "\\Stadiora 01-02 Update\\updater.log");
}
#else
TEST_F(RunLog, TheProgramsOwnLogIsInTheStateFolderOfTheXdgRules) {
    const std::string home = (folder / "home").string();
    const std::string state_home = (folder / "state").string();
    testing_support::ScopedEnvironment home_variable("HOME", home.c_str());
    char path[1100];
    struct Case {
        const char* state_home;  // null: unset
        std::string expected;
    } cases[] = {
        {nullptr, home + "/.local/state/updater/updater.log"},
        {"relative/state", home + "/.local/state/updater/updater.log"},
        {"", home + "/.local/state/updater/updater.log"},
        {state_home.c_str(), state_home + "/updater/updater.log"},
    };
    for (const Case& c : cases) {
        testing_support::ScopedEnvironment state("XDG_STATE_HOME", c.state_home);
        // Asked where it is, the folder is not made.
        ASSERT_TRUE(default_log_path(path, sizeof path, false));
        EXPECT_EQ(std::string(path), c.expected);
        EXPECT_FALSE(fs::exists(fs::path(c.expected).parent_path()));
    }
    testing_support::ScopedEnvironment state("XDG_STATE_HOME", nullptr);
    log_open_default();
    ASSERT_TRUE(log_active());
    EXPECT_EQ(std::string(log_path()), home + "/.local/state/updater/updater.log");
    log_event("exit 2");
    EXPECT_EQ(event_of(lines_of(log_path())[0]), "exit 2");
    // Made for this user alone.
    EXPECT_EQ(fs::status(home + "/.local/state/updater").permissions(), fs::perms::owner_all);
    log_close();

    // A place that cannot be made: no log, and nothing else changes.
    std::ofstream(folder / "file") << "a file, no folder";
    const std::string blocked_home = (folder / "file").string();
    testing_support::ScopedEnvironment blocked("XDG_STATE_HOME", blocked_home.c_str());
    log_open_default();
    EXPECT_FALSE(log_active());
    EXPECT_EQ(log_path(), nullptr);
}

// A disk that fills in the middle of a line: the line is cut back whole, the
// lines before it stay, and once there is room again lines go on.
TEST_F(RunLog, ALineTheDiskCannotTakeWholeIsLeftOutWhole) {
    if (!testing_support::running_as_root()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    const fs::path small = folder / "small";
    fs::create_directories(small);
    ASSERT_EQ(testing_support::run_command(
                  {"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", small.string()}),
              0);
    struct Unmount {
        fs::path at;
        ~Unmount() {
            log_close();  // an open file keeps the file system busy
            testing_support::run_command({"umount", at.string()});
        }
    } unmount{small};
    // The log fills its first page but for 10 bytes; a filler takes every
    // other page.
    const fs::path log = small / "u.log";
    const std::string earlier = std::string(4096 - 10 - 1, 'e') + "\n";
    std::ofstream(log, std::ios::binary) << earlier;
    {
        std::FILE* filler = std::fopen((small / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        std::fclose(filler);
    }
    log_open(log.string().c_str(), false);
    ASSERT_TRUE(log_active());
    // The failure the run reports stays the one it reports.
    platform::record_failure("update.dat", "the package is short");
    log_event("replaced %s", std::string(200, 'r').c_str());
    EXPECT_STREQ(platform::last_failure().path, "update.dat");
    EXPECT_STREQ(platform::last_failure().text, "the package is short");
    const std::string text = testing_support::read_file(log);
    EXPECT_EQ(text.size(), earlier.size());
    EXPECT_TRUE(text == earlier) << "the lines before were changed";

    fs::remove(small / "filler");
    log_event("exit 4");
    const std::vector<std::string> lines = lines_of(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(event_of(lines[1]), "exit 4");
}
#endif

}  // namespace
