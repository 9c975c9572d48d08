// Placeholder images until the real ones are embedded.
#include "resources/resources.h"

#include <array>

namespace {
std::array<uint32_t, 32 * 32> blank{};
const platform::Image blank_image{32, 32, 0, 0, blank.data()};
const platform::Image none{};
}  // namespace

namespace resources {
const platform::Image& window_icon() { return blank_image; }
const platform::Image& cursor(int resource) {
    return (resource >= RESOURCE_CURSOR_NORMAL && resource <= RESOURCE_CURSOR_HAND) ? blank_image : none;
}
}  // namespace resources
