// Packing the update package, and copying one file image back out of it
// (its layout: install/package_header.h).
#pragma once

#include "install/file_table.h"

// Builds "update.dat" in the working folder from the table's files found there,
// and beside it its checksum file "update.dat.sha256" (install/checksum_file.h).
// The package is written under a temporary name and moved over "update.dat"
// only when complete; on false an existing "update.dat" is left as it was
// (without its checksum file when the failure came once the new package was
// on the disk). A file whose length changes between its measuring and its
// copying fails it.
bool pack_update_package();
bool pack_update_package(const InstallTable& table);

// Copies the image of entry index out of "update.dat" in the working folder
// into target_path. On false, source_problem tells a fault of the package
// (true) from a fault of the target (false); on true it is left alone.
bool extract_file(int index, const char* target_path, bool& source_problem);
bool extract_file(const InstallTable& table, int index, const char* target_path,
                  bool& source_problem);

// Called, when set, between the sizing pass and the copy pass of the packing
// (tests change a source file there); null in the program.
extern void (*pack_between_passes)(void* context);
extern void* pack_between_passes_context;
