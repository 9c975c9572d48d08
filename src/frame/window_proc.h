// The window procedure: what each platform event does to the frame's state.
#pragma once

#include "platform/platform.h"

namespace frame {
void main_window_proc(const platform::Event& event);
}
