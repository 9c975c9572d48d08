// Start-up and shut-down of the application object.
#include "wizard/updater.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "frame/input.h"
#include "install/package.h"
#include "install/run_log.h"
#include "render/folder.h"
#include "wizard/messages.h"
#include "wizard/page_names.h"

UPDATER::UPDATER() {
    // The folder the fonts are read from: the working folder at start.
    FOLDER start_folder;

    done = false;
    language = 0;
    page = PAGE_LANGUAGE;
    shown_page = -1;
    file_counter = 0;

    const char* arguments = get_command_line();
    const bool packing = arguments != nullptr && std::strstr(arguments, "-pack") != nullptr;
    if (packing) {
        const bool packed = pack_update_package();
        message_box("Setup", packed ? "Packed files successfully !" : "Unable to pack files");
        // A script calling the packer must be able to tell failure.
        set_exit_code(packed ? 0 : 1);
        done = true;
    }

    mouse = new (std::nothrow) MOUSE();
    if (mouse == nullptr) {
        message_box("Error", "Unable to create mouse");
        done = true;
    } else {
        mouse->set_mode(CURSOR_NORMAL);
    }

    keyboard = new (std::nothrow) KEYBOARD();
    if (keyboard == nullptr) {
        message_box("Error", "Unable to create keyboard");
        done = true;
    }

    if (open_graphics(640, 480, MSG_TITLE[language], false, &start_folder, -1, -1, -1, -1) != 0) {
        message_box("Error", "Unable to open graphics");
        // The wizard cannot run: a caller must not read success. A packing
        // run has done its work already and keeps the packing result.
        if (!packing) set_exit_code(1);
        done = true;
    }

    std::snprintf(install_folder, sizeof install_folder, "%s", DEFAULT_INSTALL_FOLDER);
}

UPDATER::~UPDATER() {
    log_event("end page %s", page_name(page));
    for (std::unique_ptr<WIDGET>& widget : widgets) widget.reset();  // before the graphics close
    close_graphics();
    if (mouse != nullptr) {
        delete mouse;
        mouse = nullptr;
    }
    if (keyboard != nullptr) {
        delete keyboard;
        keyboard = nullptr;
    }
}

void UPDATER::go_to(int16_t new_page) {
    page = new_page;
    redraw_screen();
}
