// What the window backend needs of the interruption catcher: a descriptor
// that becomes readable when a stop was asked for, so that a wait on the
// display wakes for it.
#pragma once

namespace platform::posix {

// -1 before catch_interruptions, or when no wake-up could be set up.
int interruption_wake_descriptor();

}  // namespace platform::posix
