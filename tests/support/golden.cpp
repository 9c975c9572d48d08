/*
 * Checks a drawing against a stored PNG and leaves image files behind when the two disagree. The
 * overloads for raw 5-5-5 pixels, for a headless backend and for the back buffer reduce their
 * source to an RgbImage, and the RgbImage overload then either records it or loads the golden file
 * and compares sizes before bytes. A mismatch is returned as an AssertionResult rather than
 * reported here, so a caller has to put the call in an EXPECT or ASSERT.
 */
#include "support/golden.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "frame/frame_state.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// Just the exact value 1 turns recording on; 0, an empty value or an unset variable leaves the
// comparison in force.
bool recording() {
    const char* value = std::getenv("UPDATER_RECORD_GOLDEN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

fs::path golden_path(const std::string& name) {
    return fs::path(UPDATER_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
}

fs::path output_folder() {
    const fs::path folder = fs::path(UPDATER_BINARY_DIR) / "golden-out";
    fs::create_directories(folder);
    return folder;
}

// Matching pixels dimmed to a third, differing ones pure red.
RgbImage difference(const RgbImage& expected, const RgbImage& actual, int& count) {
    // The copy supplies the dimensions and the buffer size. Both images must have the same size,
    // which the caller checks first, because the loop indexes expected by the length of actual.
    RgbImage diff = actual;
    count = 0;
    for (size_t i = 0; i < diff.rgb.size(); i += 3) {
        if (std::memcmp(&expected.rgb[i], &actual.rgb[i], 3) == 0) {
            // A matching 90,150,255 becomes 30,50,85; no dimmed channel exceeds 85, so the red
            // pixels stand out.
            for (int c = 0; c < 3; ++c)
                diff.rgb[i + c] = static_cast<uint8_t>(actual.rgb[i + c] / 3);
        } else {
            ++count;
            diff.rgb[i] = 255;
            diff.rgb[i + 1] = 0;
            diff.rgb[i + 2] = 0;
        }
    }
    return diff;
}

}  // namespace

::testing::AssertionResult matches_golden(const std::string& name, const RgbImage& actual) {
    const fs::path golden = golden_path(name);
    if (recording()) {
        fs::create_directories(golden.parent_path());
        if (!write_png(golden, actual))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess() << "recorded " << golden;
    }
    const fs::path actual_file = output_folder() / (name + ".actual.png");
    RgbImage expected;
    std::string error;
    if (!read_png(golden, expected, error)) {
        write_png(actual_file, actual);
        return ::testing::AssertionFailure()
               << "golden image " << golden << ": " << error << "; actual image in " << actual_file
               << " (run with UPDATER_RECORD_GOLDEN=1 to record it)";
    }
    // Comparing the bytes alone would not do: a 2x3 and a 3x2 image both hold 18 bytes, so equal
    // data could still have a different shape.
    if (expected.width != actual.width || expected.height != actual.height) {
        write_png(actual_file, actual);
        return ::testing::AssertionFailure()
               << name << ": size " << actual.width << "x" << actual.height << ", golden "
               << expected.width << "x" << expected.height << "; actual image in " << actual_file;
    }
    if (expected.rgb == actual.rgb) return ::testing::AssertionSuccess();
    int count = 0;
    const fs::path diff_file = output_folder() / (name + ".diff.png");
    // This call also sets count, so it has to come before the failure message is built.
    write_png(diff_file, difference(expected, actual, count));
    write_png(actual_file, actual);
    return ::testing::AssertionFailure()
           << name << ": " << count << " pixels differ from " << golden << "; see " << actual_file
           << " and " << diff_file;
}

::testing::AssertionResult matches_golden(const std::string& name, const uint16_t* pixels,
                                          int width, int height, int stride_bytes) {
    return matches_golden(name, image_from_555(pixels, width, height, stride_bytes));
}

::testing::AssertionResult matches_golden(const std::string& name,
                                          const platform::headless::HeadlessBackend& backend) {
    // The dimensions below decide how far the screen is read, so its pixel count has to match them
    // first.
    if (backend.screen.size() != static_cast<size_t>(backend.client.width) * backend.client.height)
        return ::testing::AssertionFailure() << name << ": nothing presented";
    return matches_golden(name, backend.screen.data(), backend.client.width, backend.client.height,
                          backend.client.width * 2);
}

::testing::AssertionResult matches_golden(const std::string& name) {
    const render::Surface& d = frame::context().surface;
    if (d.back_buffer == nullptr)
        return ::testing::AssertionFailure() << name << ": no back buffer";
    return matches_golden(name, d.back_buffer, d.screen_width, d.screen_height, d.stride);
}

}  // namespace testing_support
