// Nothing to restrict here: the dynamic loader finds the libraries this
// program loads (libSDL2, libX11, libcrypto) in the system's own folders and
// the environment's, never in the program's folder (the build sets no
// $ORIGIN run path).
#include "platform/platform.h"

namespace platform {

void restrict_library_search() {}

}  // namespace platform
