// windows.h as the window code includes it: without the parts it never uses
// (sockets, cryptography, the common dialogs) and without the min and max
// macros that would break std::min and std::max.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
