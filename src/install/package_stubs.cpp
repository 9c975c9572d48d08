// Temporary stand-ins until the package code lands.
#include "install/package.h"

bool pack_update_package() { return false; }
