// Scripted input for the headless backend, so that the real program can be
// driven without a display (demo runs, crash tests).
#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace platform::headless {

namespace {

// Far more frames than any run needs, and small enough that the waits of a
// whole script add up without overflow.
constexpr long long MAX_FRAMES = 1'000'000'000;

// One whole word as a number in [low, high]; false for anything else.
bool number(const std::string& word, long long low, long long high, long long& value) {
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    // Requiring stop to equal end rejects "12x", where parsing stops at the x. A value too large
    // for long long is reported through error, so the range test never sees a wrapped number.
    return error == std::errc() && stop == end && value >= low && value <= high;
}

// The command's words after the verb; exactly count of them.
bool arguments(std::stringstream& words, size_t count, std::vector<std::string>& out) {
    // out is shared between commands, so the words of the one before must go first.
    out.clear();
    std::string word;
    while (words >> word) out.push_back(word);
    return out.size() == count;
}

}  // namespace

// Splits the text at ';' and turns each command into a step that holds an event and the pumps to
// wait before it. Steps are stored as they are read, so a failure further on has to clear them
// again. text must not be null.
bool HeadlessBackend::load_script(const char* text, std::string* error) {
    script.clear();
    script_wait = 0;
    std::stringstream all(text);
    std::string command;
    long long wait = 0;
    std::vector<std::string> args;
    long long a = 0;
    long long b = 0;
    while (std::getline(all, command, ';')) {
        std::stringstream words(command);
        std::string verb;
        // Empty commands are skipped, so a trailing ';' or ";;" is no error.
        if (!(words >> verb)) continue;
        Event event;
        bool ok = false;
        if (verb == "frames") {
            // The sum is checked as well as the number, so several "frames" in a row cannot pass
            // the limit together, and the total fits the int it is cast to below.
            ok = arguments(words, 1, args) && number(args[0], 0, MAX_FRAMES, a) &&
                 wait + a <= MAX_FRAMES;
            if (ok) {
                // Only adds to the wait of the next event: "frames 2;frames 3;key 13" waits 5
                // pumps. Frames after the last event are dropped with the local variable.
                wait += a;
                continue;
            }
        } else if (verb == "key") {
            // When the check fails, a may still hold an earlier command's number; the event filled
            // from it is discarded at the test of ok.
            ok = arguments(words, 1, args) && number(args[0], 0, 255, a);
            event.type = EventType::key_down;
            event.key = static_cast<int32_t>(a);
        } else if (verb == "char") {
            ok = arguments(words, 1, args) && number(args[0], 0, 255, a);
            event.type = EventType::character;
            event.ch = static_cast<uint8_t>(a);
        } else if (verb == "move") {
            ok = arguments(words, 2, args) && number(args[0], INT16_MIN, INT16_MAX, a) &&
                 number(args[1], INT16_MIN, INT16_MAX, b);
            event.type = EventType::mouse_move;
            event.x = static_cast<int16_t>(a);
            event.y = static_cast<int16_t>(b);
        } else if (verb == "down" || verb == "up" || verb == "close") {
            ok = arguments(words, 0, args);
            event.type = verb == "down" ? EventType::button_down
                         : verb == "up" ? EventType::button_up
                                        : EventType::close;
        }
        if (!ok) {
            if (error != nullptr) {
                *error = "'" + command + "': ";
                *error += verb == "frames" ? "expected 'frames N', N from 0 to 1000000000 in all"
                          : verb == "key" || verb == "char"
                              ? "expected '" + verb + " N', N from 0 to 255"
                          : verb == "move" ? "expected 'move X Y', each from -32768 to 32767"
                          : verb == "down" || verb == "up" || verb == "close"
                              ? "expected '" + verb + "' alone"
                              : "unknown command";
            }
            script.clear();
            return false;
        }
        // With no "frames" before it the step waits 0 pumps and comes in the same pump as the
        // event ahead of it.
        script.push_back({static_cast<int>(wait), event});
        wait = 0;
    }
    return true;
}

void HeadlessBackend::run_script() {
    // For "frames 2;down;up" the first pump lowers the wait to 1 and the second to 0, each
    // returning without an event; the third pushes both down and up. A step is removed only once
    // its event has been pushed.
    while (!script.empty()) {
        ScriptStep& step = script.front();
        if (step.wait_pumps > 0) {
            --step.wait_pumps;
            return;
        }
        push(step.event);
        script.pop_front();
    }
}

}  // namespace platform::headless
