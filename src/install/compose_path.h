// Paths composed from a folder and fixed formats below it.
#pragma once

#include <cstdio>
#include <cstring>

#include "install/installation.h"
#include "platform/platform.h"

// Room for any folder the program accepts (INSTALL_TEXT_SIZE bytes with its
// terminator, as read from the registry or typed) and the longest name
// below it that a run makes ("/editor/st0102ed.exe.manifest" and the like):
// every folder that is read can be updated.
constexpr int INSTALL_NAME_ROOM = 64;
using InstallPath = char[INSTALL_TEXT_SIZE + INSTALL_NAME_ROOM];

// folder followed by what format makes of args, with the separators of that
// part written as the system writes them (on Windows "C:\Games\data\ger.lng",
// not "C:\Games/data/ger.lng": the path is shown in the log and on pages). A
// path that does not fit its buffer is refused, never cut.
template <typename... Args>
bool compose_path(InstallPath& buffer, const char* folder, const char* format, Args... args) {
    const int start = std::snprintf(buffer, sizeof buffer, "%s", folder);
    if (start < 0 || start >= static_cast<int>(sizeof buffer)) return false;
    char* rest = buffer + start;
    const size_t room = sizeof buffer - static_cast<size_t>(start);
    int length = 0;
    if constexpr (sizeof...(Args) == 0) length = std::snprintf(rest, room, "%s", format);
    else length = std::snprintf(rest, room, format, args...);
    if (length < 0 || static_cast<size_t>(length) >= room) return false;
    for (char* c = rest; *c != '\0'; ++c)
        if (*c == '/') *c = platform::PATH_SEPARATOR;
    return true;
}
