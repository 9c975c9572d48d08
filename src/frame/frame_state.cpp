/*
 * Holds the one context in static storage, hands out references to it and resets it member by
 * member.
 */
#include "frame/frame_state.h"

namespace frame {

namespace {
// Initialised at compile time, so it is usable before any constructor of a static object runs.
constinit Context the_context;
}  // namespace

Context& context() { return the_context; }

void reset_state() {
    Context& c = the_context;
    c.app = AppState{};
    c.window = WindowState{};
    c.input = InputState{};
    c.mouse = nullptr;
    c.keyboard = nullptr;
    c.cursors = Cursors{};
    c.surface.reset();
    c.fonts.close();
}

}  // namespace frame
