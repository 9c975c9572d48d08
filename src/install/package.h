// The update package: a header of 46 sizes and the file images back to back.
#pragma once

#include <cstdint>
#include <cstdio>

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

// The two halves of extract_file, for callers that write the image
// somewhere else: open_package_image opens "update.dat" at the image of
// entry index and gives its length (null when the package is at fault);
// copy_package_image copies it to target and closes the package.
std::FILE* open_package_image(const InstallTable& table, int index, int64_t& image_size);
bool copy_package_image(std::FILE* package, int64_t image_size, std::FILE* target,
                        bool& source_problem);

// True when "update.dat" holds its header and every image its slots
// announce, with no slot negative: nothing will come up short half-way.
bool package_is_complete(const InstallTable& table);

// Called, when set, between the sizing pass and the copy pass of the packing
// (tests change a source file there); null in the program.
extern void (*pack_between_passes)(void* context);
extern void* pack_between_passes_context;
