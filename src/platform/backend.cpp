// Chooses the backend by name at start.
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace headless {
Backend* make_backend();
}
#ifdef UPDATER_HAVE_SDL
namespace sdl {
Backend* make_backend();
}
#endif
#ifdef UPDATER_HAVE_WIN32_WINDOW
namespace win32 {
Backend* make_backend();
}
#endif

namespace {

// Null until select_backend or set_backend stores one; backend() dereferences it unchecked, so one
// of them must have succeeded before the first call.
Backend* current = nullptr;

struct BackendEntry {
    const char* name;
    Backend* (*make)();
};

const BackendEntry BACKENDS[] = {
#ifdef UPDATER_HAVE_SDL
    {"sdl", sdl::make_backend},
#endif
#ifdef UPDATER_HAVE_WIN32_WINDOW
    {"win32", win32::make_backend},
#endif
    {"headless", headless::make_backend},
};

}  // namespace

bool select_backend(const char* name) {
    for (const BackendEntry& entry : BACKENDS) {
        if (std::strcmp(entry.name, name) == 0) {
            // A backend that cannot start has said why.
            current = entry.make();
            // A null result has already replaced the earlier backend by now. The headless
            // make_backend makes itself current before it reads its script, so storing the null is
            // what withdraws it when the script is bad.
            return current != nullptr;
        }
    }
    write_line(Stream::err, std::string("updater: no backend named '") + name + "'");
    return false;
}

const char* default_backend_name() {
#ifdef UPDATER_HAVE_WIN32_WINDOW
    return "win32";
#else
    return "sdl";
#endif
}

Backend& backend() { return *current; }

void set_backend(Backend* new_backend) { current = new_backend; }

}  // namespace platform
