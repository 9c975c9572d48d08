// Scripted input for the headless backend, so that the real program can be
// driven without a display (demo runs, crash tests).
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/headless/headless.h"

namespace platform::headless {

bool HeadlessBackend::load_script(const char* text) {
    script.clear();
    script_wait = 0;
    std::stringstream all(text);
    std::string command;
    int wait = 0;
    while (std::getline(all, command, ';')) {
        std::stringstream words(command);
        std::string verb;
        if (!(words >> verb)) continue;
        Event event;
        if (verb == "frames") {
            int n = 0;
            if (!(words >> n) || n < 0) return false;
            wait += n;
            continue;
        }
        if (verb == "key") {
            event.type = EventType::key_down;
            if (!(words >> event.key)) return false;
        } else if (verb == "char") {
            int ch = 0;
            if (!(words >> ch) || ch < 0 || ch > 255) return false;
            event.type = EventType::character;
            event.ch = static_cast<uint8_t>(ch);
        } else if (verb == "move") {
            event.type = EventType::mouse_move;
            if (!(words >> event.x >> event.y)) return false;
        } else if (verb == "down") {
            event.type = EventType::button_down;
        } else if (verb == "up") {
            event.type = EventType::button_up;
        } else if (verb == "close") {
            event.type = EventType::close;
        } else {
            return false;
        }
        script.push_back({wait, event});
        wait = 0;
    }
    return true;
}

void HeadlessBackend::run_script() {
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
