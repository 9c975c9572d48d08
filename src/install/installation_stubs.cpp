// Temporary stand-ins until the installation run lands.
#include "wizard/updater.h"

void UPDATER::install_step() {}
void UPDATER::draw_progress_bar(int) {}
void UPDATER::open_readme() {}
bool UPDATER::delete_quickstart_files() { return true; }
