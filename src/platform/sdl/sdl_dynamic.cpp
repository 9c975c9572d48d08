// Loads libSDL2 and libX11 for the window backend on first use (see
// sdl_dynamic.h). Each library is tried once; the same library already loaded
// by the other (SDL opens libX11 itself) is shared, not loaded twice.
#include "platform/sdl/sdl_dynamic.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/output.h"

namespace platform::sdl::dynamic {

namespace {

constexpr const char* SDL_LIBRARY_FILE = "libSDL2-2.0.so.0";
constexpr const char* X11_LIBRARY_FILE = "libX11.so.6";

struct Library {
    const char* file = nullptr;
    void* handle = nullptr;
    // Why the library could not be loaded.
    char error[512] = {};
};

Library open_library(const char* file) {
    Library library;
    library.file = file;
    library.handle = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    if (library.handle == nullptr) {
        const char* why = dlerror();
        std::snprintf(library.error, sizeof library.error, "%s", why != nullptr ? why : file);
    }
    return library;
}

const Library& sdl_library() {
    static const Library library = [] {
        Library opened = open_library(SDL_LIBRARY_FILE);
        // Without it there is no window; say why once, as the loader would have.
        if (opened.handle == nullptr)
            write_line(Stream::err, std::string("updater: ") + opened.error);
        return opened;
    }();
    return library;
}

const Library& x11_library() {
    static const Library library = open_library(X11_LIBRARY_FILE);
    return library;
}

void* find(const Library& library, const char* name) {
    if (library.handle == nullptr) return nullptr;
    void* address = dlsym(library.handle, name);
    if (address == nullptr)
        write_line(Stream::err, std::string("updater: ") + library.file + " has no " + name);
    return address;
}

// Stand-ins without libSDL2: starting SDL fails, and its error says why.
int init_without_library(Uint32) { return -1; }
const char* error_without_library() { return sdl_library().error; }

}  // namespace

void* sdl_function(const char* name) {
    const Library& library = sdl_library();
    if (library.handle == nullptr) {
        if (std::strcmp(name, "SDL_Init") == 0)
            return reinterpret_cast<void*>(&init_without_library);
        if (std::strcmp(name, "SDL_GetError") == 0)
            return reinterpret_cast<void*>(&error_without_library);
        return nullptr;
    }
    return find(library, name);
}

void* x11_function(const char* name) { return find(x11_library(), name); }

}  // namespace platform::sdl::dynamic
