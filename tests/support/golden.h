// Golden images: a drawing is compared pixel for pixel with
// tests/golden/<name>.png. On a mismatch <name>.actual.png and
// <name>.diff.png (differing pixels red) are written into
// <build>/golden-out/ and the check fails. With UPDATER_RECORD_GOLDEN=1 in the
// environment the golden file is written (or overwritten) instead.
//
//     EXPECT_TRUE(matches_golden("page_ready", program.backend()));
//     EXPECT_TRUE(matches_golden("text_run"));  // the whole back buffer
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "support/png.h"

namespace testing_support {

// 5-5-5 pixels (bit 15 ignored), stride in bytes.
::testing::AssertionResult matches_golden(const std::string& name, const uint16_t* pixels,
                                          int width, int height, int stride_bytes);
// What the headless backend has presented (its client-area screen).
::testing::AssertionResult matches_golden(const std::string& name,
                                          const platform::headless::HeadlessBackend& backend);
// The back buffer as it is now.
::testing::AssertionResult matches_golden(const std::string& name);
::testing::AssertionResult matches_golden(const std::string& name, const RgbImage& image);

inline void expect_matches_golden(const std::string& name, const uint16_t* pixels, int width,
                                  int height, int stride_bytes) {
    EXPECT_TRUE(matches_golden(name, pixels, width, height, stride_bytes));
}

}  // namespace testing_support
