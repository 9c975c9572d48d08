// Paths composed from fixed formats into buffers of 200 bytes.
#pragma once

#include <cstdio>

#include "install/installation.h"

using InstallPath = char[INSTALL_TEXT_SIZE];

// A path that does not fit its buffer is refused, never cut.
template <typename... Args>
bool compose_path(InstallPath& buffer, const char* format, Args... args) {
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    return length >= 0 && length < static_cast<int>(sizeof buffer);
}
