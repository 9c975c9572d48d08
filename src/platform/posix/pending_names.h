// The names of pending files that exist on disk right now, kept where an
// ending that skips the normal shut-down can still find and remove them.
#pragma once

namespace platform::posix {

// Records a temporary file's path; gives the slot to release it with, or -1
// when it cannot be recorded (no free slot, or the path too long), in which
// case a sudden end may leave that file behind.
int pending_name_add(const char* path);
// Forgets a slot once its file has been moved over its target or removed.
// -1 is ignored.
void pending_name_remove(int slot);

}  // namespace platform::posix
