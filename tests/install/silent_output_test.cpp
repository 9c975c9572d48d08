// What a run without a window prints: the progress line and the one-line
// failure report.
#include <gtest/gtest.h>

#include <cstdio>

#include "install/silent_output.h"

namespace {

TEST(SilentOutput, ProgressCountsFilesAndWholeTenthsOfMegabytes) {
    char line[160];
    format_progress(line, sizeof line, 0, 46, 0, 55'299'999);
    EXPECT_STREQ(line, "updating: 0 of 46 files, 0.0 of 55.2 MB");
    format_progress(line, sizeof line, 12, 46, 3'499'999, 55'300'000);
    EXPECT_STREQ(line, "updating: 12 of 46 files, 3.4 of 55.3 MB");
    format_progress(line, sizeof line, 46, 46, 12'345'678'901, 12'345'678'901);
    EXPECT_STREQ(line, "updating: 46 of 46 files, 12345.6 of 12345.6 MB");
    // Without the package's sizes, files alone.
    format_progress(line, sizeof line, 3, 46, 0, 0);
    EXPECT_STREQ(line, "updating: 3 of 46 files");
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
