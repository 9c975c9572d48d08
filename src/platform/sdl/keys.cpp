/*
 * Turns an SDL key press into the numeric key code and, for four keys, the character the program's
 * events carry. Contiguous key ranges are computed, the keypad is resolved by Num Lock, and the
 * rest is looked up in a table. The SDL backend passes the resulting code on to the character
 * lookup. Nothing here keeps state between calls.
 */
#include "platform/sdl/keys.h"

#include "platform/platform.h"

namespace platform::sdl {

namespace {

struct KeyCode {
    SDL_Keycode sym;
    int32_t code;
};

// Searched from the top after the range checks, so several keys may share a code, as both Enter
// keys do. The keypad period's entry is reached only with Num Lock on.
constexpr KeyCode KEYS[] = {
    {SDLK_BACKSPACE, VKEY_BACK},
    {SDLK_TAB, VKEY_TAB},
    {SDLK_RETURN, VKEY_RETURN},
    {SDLK_KP_ENTER, VKEY_RETURN},
    {SDLK_ESCAPE, VKEY_ESCAPE},
    {SDLK_SPACE, VKEY_SPACE},
    {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},
    {SDLK_HOME, 36},
    {SDLK_LEFT, VKEY_LEFT},
    {SDLK_UP, 38},
    {SDLK_RIGHT, VKEY_RIGHT},
    {SDLK_DOWN, 40},
    {SDLK_INSERT, VKEY_INSERT},
    {SDLK_DELETE, VKEY_DELETE},
    {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},
    {SDLK_RALT, 18},
    {SDLK_PAUSE, 19},
    {SDLK_CAPSLOCK, 20},
    {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, VKEY_ADD},
    {SDLK_KP_MINUS, VKEY_SUBTRACT},
    {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111},
    {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},
    // The main keyboard's punctuation keys; + and - here are not the keypad's.
    {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, VKEY_OEM_PLUS},
    {SDLK_PLUS, VKEY_OEM_PLUS},
    {SDLK_COMMA, 188},
    {SDLK_MINUS, VKEY_OEM_MINUS},
    {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

}  // namespace

int32_t virtual_key(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VKEY_F1 + (sym - SDLK_F1);
    // SDL's codes for F13 to F24 do not follow on from F12, hence a second range; F14 gives
    // VKEY_F1 + 13.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return VKEY_F1 + 12 + (sym - SDLK_F13);
    if ((key.mod & KMOD_NUM) == 0) {
        // Without Num Lock the keypad's digits are the cursor keys.
        // 1 End, 2 Down, 3 Page Down, 4 Left, 5 Clear, 6 Right, 7 Home, 8 Up, 9 Page Up.
        static constexpr int32_t NAVIGATION[] = {35, 40, 34, VKEY_LEFT, 12, VKEY_RIGHT, 36, 38, 33};
        // Keypad 5 has index 4 and gives 12.
        if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return NAVIGATION[sym - SDLK_KP_1];
        if (sym == SDLK_KP_0) return VKEY_INSERT;
        if (sym == SDLK_KP_PERIOD) return VKEY_DELETE;
    }
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 97 + (sym - SDLK_KP_1);
    // SDL numbers keypad 0 after keypad 9, so it cannot join the range above.
    if (sym == SDLK_KP_0) return 96;
    for (const KeyCode& entry : KEYS)
        if (entry.sym == sym) return entry.code;
    return 0x100 + static_cast<int32_t>(key.scancode);
}

// Takes the result of virtual_key, so keypad Enter also gives 13; the backend queues a character
// event only for a nonzero result.
uint8_t control_character(int32_t code) {
    switch (code) {
    case VKEY_BACK: return 8;
    case VKEY_TAB: return 9;
    case VKEY_RETURN: return 13;
    case VKEY_ESCAPE: return 27;
    default: return 0;
    }
}

}  // namespace platform::sdl
