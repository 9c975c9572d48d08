#include "frame/input.h"

#include <cstdlib>

#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "platform/platform.h"
#include "resources/resources.h"

using frame::input;

namespace {

platform::Cursor saved_cursor = nullptr;
platform::Cursor normal_cursor = nullptr;
platform::Cursor busy_cursor = nullptr;
platform::Cursor hand_cursor = nullptr;

platform::Cursor cursor_of_mode(int mode) {
    switch (mode) {
    case CURSOR_NORMAL: return normal_cursor;
    case CURSOR_BUSY: return busy_cursor;
    case CURSOR_HAND: return hand_cursor;
    default: return nullptr;
    }
}

void release(platform::Cursor& cursor) {
    if (cursor != nullptr) {
        platform::backend().destroy_cursor(cursor);
        cursor = nullptr;
    }
}

}  // namespace

MOUSE::MOUSE() {
    if (frame::active_mouse != nullptr) {
        QMIO::message_box("Error", "Second MOUSE class declared.");
        std::exit(-1);
    }
    frame::active_mouse = this;
    platform::Backend& backend = platform::backend();
    if (saved_cursor == nullptr) saved_cursor = backend.current_cursor();
    if (busy_cursor == nullptr) busy_cursor = backend.load_cursor(resources::cursor(RESOURCE_CURSOR_BUSY));
    if (normal_cursor == nullptr)
        normal_cursor = backend.load_cursor(resources::cursor(RESOURCE_CURSOR_NORMAL));
    if (hand_cursor == nullptr) hand_cursor = backend.load_cursor(resources::cursor(RESOURCE_CURSOR_HAND));
    if (busy_cursor == nullptr) busy_cursor = backend.system_cursor(platform::SystemCursor::wait);
    if (hand_cursor == nullptr) hand_cursor = backend.system_cursor(platform::SystemCursor::arrow);
    if (normal_cursor == nullptr) normal_cursor = backend.system_cursor(platform::SystemCursor::arrow);
    mode = -1;
    set_mode(CURSOR_BUSY);
}

MOUSE::~MOUSE() {
    platform::Backend& backend = platform::backend();
    if (saved_cursor != nullptr) {
        backend.set_cursor(saved_cursor);
        saved_cursor = nullptr;
    }
    release(busy_cursor);
    release(normal_cursor);
    release(hand_cursor);
    if (frame::active_mouse == this) frame::active_mouse = nullptr;
}

void MOUSE::set_mode(int new_mode) {
    if (new_mode == mode) return;
    mode = new_mode;
    platform::Backend& backend = platform::backend();
    backend.show_cursor(false);
    if (new_mode >= CURSOR_NORMAL && new_mode <= CURSOR_HAND) backend.set_cursor(cursor_of_mode(new_mode));
    backend.show_cursor(true);
}

void MOUSE::refresh_cursor() {
    if (mode < CURSOR_NORMAL || mode > CURSOR_HAND) return;
    platform::Backend& backend = platform::backend();
    platform::Cursor wanted = cursor_of_mode(mode);
    if (backend.current_cursor() == wanted) return;
    backend.show_cursor(false);
    backend.set_cursor(wanted);
    backend.show_cursor(true);
}

void MOUSE::get_position(int16_t& x, int16_t& y) const {
    x = input.mouse_x;
    y = input.mouse_y;
}

void MOUSE::get_left_button(bool& down) const { down = input.left_button; }

void MOUSE::clear_buttons() { input.left_button = false; }

KEYBOARD::KEYBOARD() {
    if (frame::active_keyboard != nullptr) {
        QMIO::message_box("Error", "Second KEYBOARD class declared.");
        std::exit(-1);
    }
    frame::active_keyboard = this;
}

KEYBOARD::~KEYBOARD() {
    if (frame::active_keyboard == this) frame::active_keyboard = nullptr;
}

void KEYBOARD::clear() {
    input.last_key = 0;
    input.last_char = 0;
}

bool KEYBOARD::read(uint8_t& character, int& key) {
    character = input.last_char;
    key = input.last_key;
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
    if (virtual_key >= platform::VKEY_F1 && virtual_key <= platform::VKEY_F1 + 8)
        return KEY_F1 + (virtual_key - platform::VKEY_F1);
    return 0;
}
