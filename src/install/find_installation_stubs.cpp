// Temporary stand-in until the registry lookup lands.
#include "wizard/updater.h"

bool UPDATER::find_installation() { return false; }
