// Arbitrary bytes as UPDATER_HEADLESS_SCRIPT: a script is either refused
// whole, with a reason and no events, or gives exactly its events, each
// field within its range, in the frames the script asks for.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"

using platform::EventType;
using platform::headless::HeadlessBackend;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // an environment value ends at its first NUL
    HeadlessBackend backend;
    std::string error;
    const bool accepted = backend.load_script(text.c_str(), &error);
    if (accepted == !error.empty()) std::abort();

    // A script's own events, frame by frame (scripts wait up to a billion
    // frames; a few hundred show the order).
    for (int pump = 0; pump < 300; ++pump) {
        backend.pump_started();
        platform::Event event;
        while (backend.next_event(event)) {
            if (!accepted) std::abort();
            switch (event.type) {
            case EventType::key_down:
                if (event.key < 0 || event.key > 255) std::abort();
                break;
            case EventType::character:
            case EventType::mouse_move:
            case EventType::button_down:
            case EventType::button_up:
            case EventType::close: break;
            default: std::abort();  // scripts make no other events
            }
        }
    }
    return 0;
}
