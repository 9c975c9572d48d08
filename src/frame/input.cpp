/*
 * Gives the application its view of the input latches and controls which cursor is shown. MOUSE
 * and KEYBOARD keep no input of their own: dispatch_event writes the latches in the context, and
 * these classes read and clear them. Each constructor registers its object in the context, where
 * the dispatcher finds it, and each destructor takes it out again.
 */
#include "frame/input.h"

#include <cstdlib>

#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "platform/platform.h"
#include "resources/resources.h"

namespace {

frame::InputState& input() { return frame::context().input; }

platform::Cursor cursor_of_mode(int mode) {
    const frame::Cursors& cursors = frame::context().cursors;
    switch (mode) {
    case CURSOR_NORMAL: return cursors.normal;
    case CURSOR_BUSY: return cursors.busy;
    case CURSOR_HAND: return cursors.hand;
    default: return nullptr;
    }
}

void release(platform::Cursor& cursor) {
    if (cursor != nullptr) {
        frame::context().backend().destroy_cursor(cursor);
        cursor = nullptr;
    }
}

}  // namespace

MOUSE::MOUSE() {
    frame::Context& context = frame::context();
    // The context has room for one MOUSE, so a second one ends the program with a message.
    if (context.mouse != nullptr) {
        QMIO::message_box("Error", "Second MOUSE class declared.");
        std::exit(-1);
    }
    context.mouse = this;
    platform::Backend& backend = context.backend();
    frame::Cursors& cursors = context.cursors;
    // Taken before set_mode below changes the cursor, so the destructor can put back the one found
    // at start.
    if (cursors.saved == nullptr) cursors.saved = backend.current_cursor();
    if (cursors.busy == nullptr)
        cursors.busy = backend.load_cursor(resources::cursor(RESOURCE_CURSOR_BUSY));
    if (cursors.normal == nullptr)
        cursors.normal = backend.load_cursor(resources::cursor(RESOURCE_CURSOR_NORMAL));
    if (cursors.hand == nullptr)
        cursors.hand = backend.load_cursor(resources::cursor(RESOURCE_CURSOR_HAND));
    // A cursor that could not be loaded is replaced by a system one; the hand falls back to the
    // plain arrow.
    if (cursors.busy == nullptr) cursors.busy = backend.system_cursor(platform::SystemCursor::wait);
    if (cursors.hand == nullptr)
        cursors.hand = backend.system_cursor(platform::SystemCursor::arrow);
    if (cursors.normal == nullptr)
        cursors.normal = backend.system_cursor(platform::SystemCursor::arrow);
    // No cursor has the mode -1, so set_mode sees a change and really shows the busy cursor.
    mode = -1;
    set_mode(CURSOR_BUSY);
}

MOUSE::~MOUSE() {
    frame::Context& context = frame::context();
    frame::Cursors& cursors = context.cursors;
    // The saved cursor goes back first, so that none of the three is still showing when it is
    // released.
    if (cursors.saved != nullptr) {
        context.backend().set_cursor(cursors.saved);
        cursors.saved = nullptr;
    }
    release(cursors.busy);
    release(cursors.normal);
    release(cursors.hand);
    if (context.mouse == this) context.mouse = nullptr;
}

// A mode outside the three is stored but leaves the cursor as it is, and refresh_cursor then
// leaves it alone too.
void MOUSE::set_mode(int new_mode) {
    if (new_mode == mode) return;
    mode = new_mode;
    platform::Backend& backend = frame::context().backend();
    backend.show_cursor(false);
    if (new_mode >= CURSOR_NORMAL && new_mode <= CURSOR_HAND)
        backend.set_cursor(cursor_of_mode(new_mode));
    backend.show_cursor(true);
}

void MOUSE::refresh_cursor() {
    if (mode < CURSOR_NORMAL || mode > CURSOR_HAND) return;
    platform::Backend& backend = frame::context().backend();
    platform::Cursor wanted = cursor_of_mode(mode);
    // This runs on every mouse move; stopping here when the cursor is already right avoids hiding
    // and showing it each time.
    if (backend.current_cursor() == wanted) return;
    backend.show_cursor(false);
    backend.set_cursor(wanted);
    backend.show_cursor(true);
}

void MOUSE::get_position(int16_t& x, int16_t& y) const {
    x = input().mouse_x;
    y = input().mouse_y;
}

void MOUSE::get_left_button(bool& down) const { down = input().left_button; }

void MOUSE::clear_buttons() { input().left_button = false; }

KEYBOARD::KEYBOARD() {
    frame::Context& context = frame::context();
    if (context.keyboard != nullptr) {
        QMIO::message_box("Error", "Second KEYBOARD class declared.");
        std::exit(-1);
    }
    context.keyboard = this;
}

KEYBOARD::~KEYBOARD() {
    frame::Context& context = frame::context();
    if (context.keyboard == this) context.keyboard = nullptr;
}

void KEYBOARD::clear() {
    input().last_key = 0;
    input().last_char = 0;
}

// Takes the latches and empties them, so a key press is reported once. The result is true when
// either a character or a key was waiting.
bool KEYBOARD::read(uint8_t& character, int& key) {
    character = input().last_char;
    key = input().last_key;
    clear();
    return character != 0 || key != 0;
}

int KEYBOARD::translate_key(int virtual_key) {
    switch (virtual_key) {
    case platform::VKEY_LEFT: return KEY_LEFT;
    case platform::VKEY_RIGHT: return KEY_RIGHT;
    case platform::VKEY_BACK: return KEY_BACKSPACE;
    case platform::VKEY_DELETE: return KEY_DELETE;
    case platform::VKEY_ESCAPE: return KEY_ESCAPE;
    case platform::VKEY_RETURN: return KEY_ENTER;
    case platform::VKEY_TAB: return KEY_TAB;
    case platform::VKEY_INSERT: return KEY_INSERT;
    case platform::VKEY_ADD: return KEY_PLUS;
    case platform::VKEY_SUBTRACT: return KEY_MINUS;
    default: break;
    }
    // F1 to F9 are consecutive on both sides, so the offset carries over: VKEY_F1 + 8 gives 11 + 8
    // = 19, which is KEY_F9.
    if (virtual_key >= platform::VKEY_F1 && virtual_key <= platform::VKEY_F1 + 8)
        return KEY_F1 + (virtual_key - platform::VKEY_F1);
    // The KEY_ values start at 1, so 0 can stand for a key without a translation.
    return 0;
}
