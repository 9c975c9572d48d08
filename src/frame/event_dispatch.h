// What one platform event does to the frame's state (the window
// procedure's part of the message pump).
#pragma once

#include "platform/platform.h"

namespace frame {
void dispatch_event(const platform::Event& event);
}
