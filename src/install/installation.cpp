// What the wizard does to the installed game besides the run: opening its
// readme and deleting its quick-start files.
#include "install/installation.h"
#include "install/compose_path.h"
#include "platform/platform.h"

void open_install_readme(const char* install_folder) {
    InstallPath path;
    if (compose_path(path, install_folder, "/readme.txt"))
        platform::backend().open_document(path);
}

namespace {

void delete_found(const char* name, void* context) {
    const auto* install_folder = static_cast<const char*>(context);
    InstallPath path;
    if (!compose_path(path, install_folder, "/qstart/%s", name)) return;
    platform::make_writable(path);
    platform::remove_file(path);
}

}  // namespace

void delete_quickstart_files(const char* install_folder) {
    InstallPath folder;
    if (!compose_path(folder, install_folder, "/qstart")) return;
    platform::find_files_with_extension(folder, "qst", delete_found,
                                        const_cast<char*>(install_folder));
}
