// Files written aside under a temporary name and moved over their target:
// the pieces of a path that name them, and the removal of those a writer
// that ended too early left behind.
#pragma once

#include <functional>
#include <string>

namespace platform::posix {

// The folder holding path: "." for a bare name, "/" for a name in the root.
std::string folder_of(const std::string& path);
// The last part of path: path itself for a bare name.
std::string name_of(const std::string& path);

// The process id that digits, the end of a temporary name, give; 0 unless
// they are a positive number up to the end of the text.
long owner_number(const char* digits);

// Removes from folder every file whose name owner_of ties to a process that
// has ended (owner_of gives its id, or 0 for any other name). The files of
// this process and of those still running stay. False when the folder
// cannot be read.
bool remove_stale_temporaries(const std::string& folder,
                              const std::function<long(const char* name)>& owner_of);

}  // namespace platform::posix
