// Files a commit replaced, freed off the committing thread: freeing a large
// file's blocks takes time (a file system mounted with discard trims them
// before the call returns), and the next rename need not wait for it.
#pragma once

#include <functional>

namespace platform::posix {

// Opens the file at path without reading it, so that a rename over it leaves
// it allocated until the descriptor is closed: the descriptor, or -1 when
// there is no file there.
int replaced_file_hold(const char* path);
// Closes a held file on the worker thread (started with the first one); on
// the calling thread when no worker can be started. -1 is ignored.
void replaced_file_release(int fd);

// Runs flush on the worker thread, before any file it still has to close,
// and returns at once (runs it here when no worker can be started); one at
// a time. flush_on_worker_wait gives its result once it has run.
void flush_on_worker(std::function<bool()> flush);
bool flush_on_worker_wait();
bool flush_on_worker_done();  // whether flush_on_worker_wait would return at once

}  // namespace platform::posix
