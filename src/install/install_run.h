// Pieces of the installation run that stand on their own.
#pragma once

#include <cstdio>

#include "install/file_table.h"

// True when "update.dat" in the working folder holds its header and every
// image its slots announce (no slot negative), so that nothing will come up
// short half-way through the run.
bool package_is_complete(const INSTALL_TABLE& table);

// Replaces the file at target with the image of entry index, never leaving it
// half-written: the image goes to a new file in the target's folder that is
// flushed to the disk and then moved over the target in one step. On false,
// source_problem tells a fault of the package from a fault of the target,
// and the target is as it was.
bool replace_with_entry(const INSTALL_TABLE& table, int index, const char* target,
                        bool& source_problem);

// The image of entry index copied from "update.dat" in the working folder
// into an open stream (the extraction of extract_file without the opening).
bool extract_file_to_stream(const INSTALL_TABLE& table, int index, std::FILE* target,
                            bool& source_problem);
