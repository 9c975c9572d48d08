// What can be known about the targets before the first one is touched.
#pragma once

#include "install/file_table.h"
#include "install/package_header.h"

// True when entries first.. of the table can be written into install_folder:
// every target path (and the readme's) fits its buffer, every target folder
// exists and takes new files from this user, and every file system holding
// targets has room for the run (the new bytes less the old bytes they
// replace, at the fullest moment, with two copies waiting at once). Touches
// nothing; readme_file is the working folder's readme that readme entries move.
bool targets_can_be_written(const INSTALL_TABLE& table, int first, const char* install_folder,
                            const PACKAGE_HEADER& header, const char* readme_file);
