// What a run without a window prints: the progress line and the one-line
// failure report.
#include <gtest/gtest.h>

#include <cstdio>

#include "install/silent_output.h"

namespace {

// Copies made and files replaced are told apart: a copy waits beside its
// target until its group is on the disk (once the line said "46 of 46
// files" while the run still waited on the 12th, then failed with 11).
TEST(SilentOutput, ProgressTellsCopiedFromReplacedAndWholeTenthsOfMegabytes) {
    char line[160];
    format_progress(line, sizeof line, 0, 46, 0, 55'299'999, 0);
    EXPECT_STREQ(line, "updating: 0 of 46 files copied (0.0 of 55.2 MB), 0 replaced");
    format_progress(line, sizeof line, 46, 46, 55'300'000, 55'300'000, 11);
    EXPECT_STREQ(line, "updating: 46 of 46 files copied (55.3 of 55.3 MB), 11 replaced");
    format_progress(line, sizeof line, 12, 46, 3'499'999, 12'345'678'901, 12);
    EXPECT_STREQ(line, "updating: 12 of 46 files copied (3.4 of 12345.6 MB), 12 replaced");
    // Without the package's sizes, files alone.
    format_progress(line, sizeof line, 3, 46, 0, 0, 0);
    EXPECT_STREQ(line, "updating: 3 of 46 files copied, 0 replaced");
}

TEST(SilentOutput, StopOutcomeSaysWhatWasReplacedAndWhatIsUnchanged) {
    char line[160];
    format_stop_outcome(line, sizeof line, 0, 46);
    EXPECT_STREQ(line, "no file changed");
    format_stop_outcome(line, sizeof line, 11, 46);
    EXPECT_STREQ(line, "11 of 46 files replaced, the other 35 unchanged");
}

// A newline in a folder's name once split the one-line report in two.
TEST(SilentOutput, ControlCharactersInAPathAreEscapedAsTheLogWritesThem) {
    platform::Failure failure;
    std::snprintf(failure.path, sizeof failure.path, "%s", "/games/new\nline\tand\x7f/x.dat");
    std::snprintf(failure.text, sizeof failure.text, "%s", "Permission denied");
    char line[1400];
    format_failure(line, sizeof line, "a target cannot be written", failure);
    EXPECT_STREQ(line,
                 "updater: a target cannot be written: /games/new\\x0Aline\\x09and\\x7F/x.dat: "
                 "Permission denied");
    char escaped[16];
    escape_controls(escaped, sizeof escaped, "caf\xc3\xa9 \r");
    EXPECT_STREQ(escaped, "caf\xc3\xa9 \\x0D");  // UTF-8 stays as it is
    escape_controls(escaped, 6, "ab\ncd");
    EXPECT_STREQ(escaped, "ab");  // never a piece of an escape
}

TEST(SilentOutput, FailureNamesWhatThePathAndTheSystemsText) {
    platform::Failure failure;
    std::snprintf(failure.path, sizeof failure.path, "%s", "/game/data/x.dat");
    failure.code = 13;
    std::snprintf(failure.text, sizeof failure.text, "%s", "Permission denied");
    char line[1400];
    format_failure(line, sizeof line, "a target cannot be written", failure);
    EXPECT_STREQ(line, "updater: a target cannot be written: /game/data/x.dat: Permission denied");
    std::snprintf(failure.detail, sizeof failure.detail, "%s", "held by game.exe (1234)");
    format_failure(line, sizeof line, "a target cannot be written", failure);
    EXPECT_STREQ(line,
                 "updater: a target cannot be written: /game/data/x.dat: Permission denied "
                 "(held by game.exe (1234))");
    format_failure(line, sizeof line, "no installation found", platform::Failure());
    EXPECT_STREQ(line, "updater: no installation found");
}

}  // namespace
