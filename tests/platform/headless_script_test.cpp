// The input script of the headless backend: what it accepts, when its
// events arrive, and how a bad one is reported when the program starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/system.h"

namespace {

using platform::EventType;
using platform::headless::HeadlessBackend;

// The events of each pump, as "pump:type" texts, for the first pumps.
std::vector<std::string> events_by_pump(HeadlessBackend& backend, int pumps) {
    // Plays the part of the program's loop: it starts a pump, then takes events until none is
    // left, and notes the pump's number, counted from 0. A pump without events adds no text, so
    // waits show as gaps in the numbers.
    std::vector<std::string> seen;
    for (int pump = 0; pump < pumps; ++pump) {
        backend.pump_started();
        platform::Event event;
        while (backend.next_event(event)) {
            // Indexed by the numeric value of EventType, so the names must keep that enum's order;
            // a new type needs its name at the matching place.
            static const char* const NAMES[] = {"paint", "restored", "minimised", "close", "key",
                                                "char",  "move",     "down",      "up"};
            std::string text = std::to_string(pump) + ": " + NAMES[static_cast<int>(event.type)];
            if (event.type == EventType::key_down) text += " " + std::to_string(event.key);
            if (event.type == EventType::character) text += " " + std::to_string(event.ch);
            if (event.type == EventType::mouse_move)
                text += " " + std::to_string(event.x) + "," + std::to_string(event.y);
            seen.push_back(text);
        }
    }
    return seen;
}

TEST(HeadlessScript, EventsArriveAfterTheirFrames) {
    HeadlessBackend backend;
    // "frames 2" leaves pumps 0 and 1 empty, so the key arrives in pump 2. The empty command
    // between the semicolons is skipped, "frames 0" keeps "down" in the same pump, and "frames 1"
    // moves the last two events to pump 3.
    ASSERT_TRUE(
        backend.load_script(" frames 2; key 27;char 233 ;; move -32768 32767; frames 0; down; "
                            "frames 1; up; close"));
    const std::vector<std::string> expected = {
        "2: key 27", "2: char 233", "2: move -32768,32767", "2: down", "3: up", "3: close",
    };
    EXPECT_EQ(events_by_pump(backend, 6), expected);
}

TEST(HeadlessScript, BadScriptsAreRefusedWithWhatIsWrong) {
    struct Case {
        const char* script;
        const char* error;
    };
    // The limit holds for consecutive waits together, so 1000000000 followed by 1 is refused at
    // the second command. The message quotes a command just as it stands between the semicolons,
    // which is why ' frames 1' keeps its leading space.
    const Case cases[] = {
        {"frames 2147483647; frames 1",
         "'frames 2147483647': expected 'frames N', N from 0 to 1000000000 in all"},
        {"frames 1000000000; frames 1; key 27",
         "' frames 1': expected 'frames N', N from 0 to 1000000000 in all"},
        {"frames 99999999999999999999",
         "'frames 99999999999999999999': expected 'frames N', N from 0 to 1000000000 in all"},
        {"frames -1", "'frames -1': expected 'frames N', N from 0 to 1000000000 in all"},
        {"frames 3x", "'frames 3x': expected 'frames N', N from 0 to 1000000000 in all"},
        {"frames", "'frames': expected 'frames N', N from 0 to 1000000000 in all"},
        {"key 256", "'key 256': expected 'key N', N from 0 to 255"},
        {"key 27 28", "'key 27 28': expected 'key N', N from 0 to 255"},
        {"char -1", "'char -1': expected 'char N', N from 0 to 255"},
        {"move 1 40000", "'move 1 40000': expected 'move X Y', each from -32768 to 32767"},
        {"move 1", "'move 1': expected 'move X Y', each from -32768 to 32767"},
        {"down 1", "'down 1': expected 'down' alone"},
        {"frames 1; jump", "' jump': unknown command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        HeadlessBackend backend;
        std::string error;
        EXPECT_FALSE(backend.load_script(c.script, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(events_by_pump(backend, 3).empty());  // nothing of it is kept
    }
    // The largest waits still add up.
    HeadlessBackend backend;
    // An event ends the running total: 999999999 + 1 just reaches the limit, then the key starts a
    // new count and another 1000000000 is allowed.
    EXPECT_TRUE(
        backend.load_script("frames 999999999; frames 1; key 27; frames 1000000000; close"));
}

// The program's start-up says what is wrong with its script, not that its
// backend does not exist.
TEST(HeadlessScript, StartUpNamesABadScript) {
    // Has to be set before the backend is selected, because the script is read during that call.
    const testing_support::ScopedEnvironment script("UPDATER_HEADLESS_SCRIPT",
                                                    "frames 2147483647; frames 1");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::select_backend("headless"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "updater: bad UPDATER_HEADLESS_SCRIPT: 'frames 2147483647': expected 'frames N', N "
              "from 0 to "
              "1000000000 in all\n");
    testing::internal::CaptureStderr();
    // The bad script is still set here, yet only the unknown name is reported: the script matters
    // only once the headless backend is chosen.
    EXPECT_FALSE(platform::select_backend("none"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "updater: no backend named 'none'\n");
    // The selected backend belongs to the platform, not to this test, so it is reset for whatever
    // runs next in the same process.
    platform::set_backend(nullptr);
}

}  // namespace
