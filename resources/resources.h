// The program's icon and cursors, embedded in the binary at build time.
#pragma once

#include "platform/platform.h"

enum : int {
    RESOURCE_ICON = 100,
    RESOURCE_CURSOR_NORMAL = 101,
    RESOURCE_CURSOR_BUSY = 102,
    RESOURCE_CURSOR_HAND = 103,
};

namespace resources {
const platform::Image& window_icon();
// The cursor of a resource number; an image with no pixels for unknown numbers.
const platform::Image& cursor(int resource);
}  // namespace resources
