// SDL key symbols to the virtual-key codes the program's keyboard handling
// expects.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::sdl {

// The virtual-key code of a key. Keys without a code of their own get
// 0x100 + their scancode, which no named key uses.
int32_t virtual_key(const SDL_Keysym& key);
// The character a key without text input makes (Backspace, Tab, Enter,
// Escape), or 0.
uint8_t control_character(int32_t virtual_key_code);

}  // namespace platform::sdl
