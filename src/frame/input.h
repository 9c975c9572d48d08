// Mouse and keyboard: single-instance classes that read the latches the
// window procedure fills while messages are pumped. The frame's context
// holds the one of each (frame_state.h).
#pragma once

#include <cstdint>

enum : int {
    CURSOR_NORMAL = 0,
    CURSOR_BUSY = 1,
    CURSOR_HAND = 2,
};

enum : int {
    KEY_LEFT = 1,
    KEY_RIGHT = 2,
    KEY_BACKSPACE = 3,
    KEY_DELETE = 4,
    KEY_ESCAPE = 5,
    KEY_ENTER = 6,
    KEY_TAB = 7,
    KEY_INSERT = 8,
    KEY_PLUS = 9,
    KEY_MINUS = 10,
    KEY_F1 = 11,
    KEY_F2 = 12,
    KEY_F3 = 13,
    KEY_F4 = 14,
    KEY_F5 = 15,
    KEY_F6 = 16,
    KEY_F7 = 17,
    KEY_F8 = 18,
    KEY_F9 = 19,
};

class MOUSE {
public:
    MOUSE();
    ~MOUSE();
    MOUSE(const MOUSE&) = delete;
    MOUSE& operator=(const MOUSE&) = delete;

    void set_mode(int mode);
    void refresh_cursor();
    void get_position(int16_t& x, int16_t& y) const;
    void get_left_button(bool& down) const;
    void clear_buttons();
    int get_mode() const { return mode; }

private:
    int mode = -1;
};

class KEYBOARD {
public:
    KEYBOARD();
    ~KEYBOARD();
    KEYBOARD(const KEYBOARD&) = delete;
    KEYBOARD& operator=(const KEYBOARD&) = delete;

    void clear();
    bool read(uint8_t& character, int& key);
    static int translate_key(int virtual_key);
};
