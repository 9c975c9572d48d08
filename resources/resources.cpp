// The program's icon and cursors, looked up by resource number.
#include "resources/resources.h"

namespace resources::embedded {
extern const platform::Image icon;
extern const platform::Image cursor_normal;
extern const platform::Image cursor_busy;
extern const platform::Image cursor_hand;
}  // namespace resources::embedded

namespace resources {

const platform::Image& window_icon() { return embedded::icon; }

const platform::Image& cursor(int resource) {
    static const platform::Image none{};
    switch (resource) {
    case RESOURCE_CURSOR_NORMAL: return embedded::cursor_normal;
    case RESOURCE_CURSOR_BUSY: return embedded::cursor_busy;
    case RESOURCE_CURSOR_HAND: return embedded::cursor_hand;
    default: return none;
    }
}

}  // namespace resources
