// The 5-5-5 colour format and its 8-bit channel arithmetic, shared by the
// drawing primitives and text.
#pragma once

#include <cstdint>

namespace render {

// A colour split into 8-bit channels with the low three bits zero.
struct Channels {
    int red;
    int green;
    int blue;
};

inline Channels split(uint16_t colour) {
    return {(colour >> 7) & 0xF8, (colour >> 2) & 0xF8, (colour << 3) & 0xFF};
}

// Rebuilds a computed colour (bit 15 clear) from 8-bit channels 0-255.
inline uint16_t join(int red, int green, int blue) {
    return static_cast<uint16_t>(((red & 0xF8) << 7) | ((green & 0xF8) << 2) | (blue >> 3));
}

}  // namespace render
