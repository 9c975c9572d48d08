// Start-up and shut-down of the application object.
#include "wizard/updater.h"

#include <cstdio>
#include <memory>
#include <new>

#include "frame/input.h"
#include "install/package.h"
#include "install/run_log.h"
#include "platform/platform.h"
#include "render/folder.h"
#include "wizard/explanation_here.h"
#include "wizard/messages.h"
#include "wizard/page_names.h"

namespace {

// What the start-up failure box says: its first line, then what is missing
// and where, what to do, and the log; in the code page the box takes.
std::string startup_failure_text(const char* first_line, int graphics_status,
                                 const platform::Failure& failure) {
    std::string held = first_line;
    for (const std::string& paragraph : explain_startup_failure_here(graphics_status, failure))
        held += "\n\n" + paragraph;
    return shown_text(held);
}

// What the log says was being done when opening the graphics failed.
const char* startup_step(int graphics_status) {
    switch (graphics_status) {
    case GFX_NO_WINDOW: return "open window";
    case GFX_FONT_MISSING:
    case GFX_FONT_SHORT:
    case GFX_FONT_NO_MEMORY:
    case GFX_GLYPH_NO_MEMORY: return "load font";
    case GFX_NO_FONT_TABLE: return "open font table";
    default: return "open back buffer";
    }
}

}  // namespace

UPDATER::UPDATER() {
    // The folder the fonts are read from: the working folder at start.
    FOLDER start_folder;

    done = false;
    language = 0;
    page = PAGE_LANGUAGE;
    shown_page = -1;
    file_counter = 0;

    // "-pack" anywhere in the arguments, as the options read it.
    const bool packing = get_options().pack;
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

    const int graphics =
        open_graphics(640, 480, MSG_TITLE[language], &start_folder);
    if (graphics != 0) {
        const platform::Failure failure = platform::last_failure();
        log_failure(startup_step(graphics));
        // The wizard cannot run: a caller must not read success. A packing
        // run has done its work already: its result stands alone.
        if (!packing) {
            message_box("Error",
                        startup_failure_text("Unable to open graphics", graphics, failure).c_str());
            set_exit_code(1);
        }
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
