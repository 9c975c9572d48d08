// Descriptor-level pieces shared by the POSIX file services.
#pragma once

#include <cstddef>

namespace platform::posix {

// Opens a plain file for reading without ever waiting: a FIFO would block
// the open until a writer comes. -1 when it cannot be opened or is no plain
// file.
int open_plain_descriptor(const char* path);

// Writes every byte, going on after interruptions and short writes.
bool write_all(int fd, const void* data, size_t length);

}  // namespace platform::posix
