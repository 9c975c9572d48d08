// Windows ends a program without a console of its own through its window
// (or the session), never with a signal: nothing to catch here.
#include "platform/platform.h"

namespace platform {

void catch_interruptions() {}

void ignore_broken_pipes() {}

int interruption() { return 0; }

const char* interruption_name(int) { return "a signal"; }

}  // namespace platform
