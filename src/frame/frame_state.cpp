#include "frame/frame_state.h"

#include "frame/input.h"

namespace frame {

AppState app;
DisplayState display;
InputState input;
MOUSE* active_mouse = nullptr;
KEYBOARD* active_keyboard = nullptr;

void reset_state() {
    app = AppState{};
    display = DisplayState{};
    input = InputState{};
    active_mouse = nullptr;
    active_keyboard = nullptr;
}

}  // namespace frame
