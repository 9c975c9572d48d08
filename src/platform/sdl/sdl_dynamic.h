// SDL and Xlib are loaded when the window backend first calls them, not when
// the program starts: linked directly, SDL brings some fifty libraries (sound,
// input, Wayland, ...) that the loader maps before main() on every run, also
// on those that never open a window (packing, the headless backend).
//
// The build puts this header in front of every source file of this folder.
// After the libraries' own declarations, each function the backend calls is
// made a call through a pointer looked up on its first call. A function
// called here for the first time must be added to the lists below: until it
// is, the program does not link.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform::sdl::dynamic {

// A function of libSDL2-2.0.so.0 or libX11.so.6, the library loaded on the
// first call. Null when the library or the function is missing, except that
// without libSDL2 SDL_Init fails and SDL_GetError names the missing library.
void* sdl_function(const char* name);
void* x11_function(const char* name);

// Stands in for a missing function: does nothing and returns zero (false,
// null), which every caller here takes as failure or nothing to do.
template <class Function>
struct Absent;
template <class Result, class... Arguments>
struct Absent<Result (*)(Arguments...)> {
    static Result call(Arguments...) { return Result(); }
};

template <class Function>
Function function(void* address) {
    return address != nullptr ? reinterpret_cast<Function>(address) : &Absent<Function>::call;
}

}  // namespace platform::sdl::dynamic

// The type comes from the library's declaration, which decltype does not
// link to; each call site looks its function up once.
#define UPDATER_DYNAMIC_FUNCTION(lookup, name)                                \
    (::platform::sdl::dynamic::function<decltype(&::name)>([] {               \
        static void* const address = ::platform::sdl::dynamic::lookup(#name); \
        return address;                                                       \
    }()))
#define UPDATER_SDL(name) UPDATER_DYNAMIC_FUNCTION(sdl_function, name)
#define UPDATER_X11(name) UPDATER_DYNAMIC_FUNCTION(x11_function, name)

#define SDL_ConvertPixels UPDATER_SDL(SDL_ConvertPixels)
#define SDL_CreateColorCursor UPDATER_SDL(SDL_CreateColorCursor)
#define SDL_CreateRGBSurfaceFrom UPDATER_SDL(SDL_CreateRGBSurfaceFrom)
#define SDL_CreateSystemCursor UPDATER_SDL(SDL_CreateSystemCursor)
#define SDL_CreateWindow UPDATER_SDL(SDL_CreateWindow)
#define SDL_DestroyWindow UPDATER_SDL(SDL_DestroyWindow)
#define SDL_EventState UPDATER_SDL(SDL_EventState)
#define SDL_FreeCursor UPDATER_SDL(SDL_FreeCursor)
#define SDL_FreeSurface UPDATER_SDL(SDL_FreeSurface)
#define SDL_GetCursor UPDATER_SDL(SDL_GetCursor)
#define SDL_GetDisplayBounds UPDATER_SDL(SDL_GetDisplayBounds)
#define SDL_GetDisplayUsableBounds UPDATER_SDL(SDL_GetDisplayUsableBounds)
#define SDL_GetError UPDATER_SDL(SDL_GetError)
#define SDL_GetTicks UPDATER_SDL(SDL_GetTicks)
#define SDL_GetWindowBordersSize UPDATER_SDL(SDL_GetWindowBordersSize)
#define SDL_GetWindowPosition UPDATER_SDL(SDL_GetWindowPosition)
#define SDL_GetWindowSize UPDATER_SDL(SDL_GetWindowSize)
#define SDL_GetWindowSurface UPDATER_SDL(SDL_GetWindowSurface)
#define SDL_GetWindowWMInfo UPDATER_SDL(SDL_GetWindowWMInfo)
#define SDL_HideWindow UPDATER_SDL(SDL_HideWindow)
#define SDL_Init UPDATER_SDL(SDL_Init)
#define SDL_PeepEvents UPDATER_SDL(SDL_PeepEvents)
#define SDL_PollEvent UPDATER_SDL(SDL_PollEvent)
#define SDL_PumpEvents UPDATER_SDL(SDL_PumpEvents)
#define SDL_Quit UPDATER_SDL(SDL_Quit)
#define SDL_SetCursor UPDATER_SDL(SDL_SetCursor)
#define SDL_SetHint UPDATER_SDL(SDL_SetHint)
#define SDL_SetWindowIcon UPDATER_SDL(SDL_SetWindowIcon)
#define SDL_SetWindowPosition UPDATER_SDL(SDL_SetWindowPosition)
#define SDL_SetWindowSize UPDATER_SDL(SDL_SetWindowSize)
#define SDL_SetWindowTitle UPDATER_SDL(SDL_SetWindowTitle)
#define SDL_ShowCursor UPDATER_SDL(SDL_ShowCursor)
#define SDL_ShowSimpleMessageBox UPDATER_SDL(SDL_ShowSimpleMessageBox)
#define SDL_ShowWindow UPDATER_SDL(SDL_ShowWindow)
#define SDL_StartTextInput UPDATER_SDL(SDL_StartTextInput)
#define SDL_UpdateWindowSurface UPDATER_SDL(SDL_UpdateWindowSurface)
#define SDL_UpdateWindowSurfaceRects UPDATER_SDL(SDL_UpdateWindowSurfaceRects)
#define SDL_WaitEventTimeout UPDATER_SDL(SDL_WaitEventTimeout)

#define XFlush UPDATER_X11(XFlush)
#define XFree UPDATER_X11(XFree)
#define XGetWindowProperty UPDATER_X11(XGetWindowProperty)
#define XInternAtom UPDATER_X11(XInternAtom)
#define XPending UPDATER_X11(XPending)
#define XQueryPointer UPDATER_X11(XQueryPointer)
#define XSendEvent UPDATER_X11(XSendEvent)
#define XSetIOErrorHandler UPDATER_X11(XSetIOErrorHandler)
