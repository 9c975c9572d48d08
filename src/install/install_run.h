// Pieces of the installation run that stand on their own.
#pragma once

#include "install/file_table.h"

// Replaces the file at target with the image of entry index, never leaving it
// half-written: the image goes to a new file in the target's folder that is
// flushed to the disk and then moved over the target in one step. On false,
// source_problem tells a fault of the package from a fault of the target,
// and the target is as it was.
bool replace_with_entry(const INSTALL_TABLE& table, int index, const char* target,
                        bool& source_problem);
