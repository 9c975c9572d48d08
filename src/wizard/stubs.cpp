// Temporary stand-ins until the wizard lands.
#include "frame/input.h"
#include "wizard/messages.h"
#include "wizard/updater.h"

// Draws nothing and keeps the main loop going until Escape sets done, the constructor has already
// set it, or the graphics are not ready.
MESSAGE_TABLE MSG_TITLE = {"Stadiora 01/02 Update", "", "", "", "", "", "", "", ""};

void UPDATER::redraw_screen() {}

bool UPDATER::run_frame() {
    if (!graphics_ready()) return false;
    if (keyboard != nullptr) {
        uint8_t ch = 0;
        int key = 0;
        if (keyboard->read(ch, key) && KEYBOARD::translate_key(key) == KEY_ESCAPE) done = true;
    }
    return !done;
}
