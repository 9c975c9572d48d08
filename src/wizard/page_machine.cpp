// One frame of the wizard: keys, the installation step, widget clicks.
#include <cstring>

#include "frame/input.h"
#include "platform/platform.h"
#include "wizard/messages.h"
#include "wizard/page_description.h"
#include "wizard/page_fonts.h"
#include "wizard/shown_path.h"
#include "wizard/updater.h"

bool UPDATER::run_frame() {
    if (!graphics_ready()) return false;

    // A button a screen reader pressed fires in this frame, as a click
    // would; a disabled one, or a slot the page has since changed, does nothing.
    const int pressed = take_activated_control();
    if (pressed >= 0 && pressed < WIDGET_SLOTS && widgets[pressed] != nullptr &&
        fires_when_pressed(*widgets[pressed]))
        widgets[pressed]->activate = true;

    if (keyboard != nullptr) {
        uint8_t typed = 0;
        int virtual_key = 0;
        if (keyboard->read(typed, virtual_key)) {
            const int key = KEYBOARD::translate_key(virtual_key);
            if (key == KEY_ESCAPE) done = true;
            if (enter_honoured(page) && key == KEY_ENTER && widgets[SLOT_ENTER_BUTTON] != nullptr) {
                widgets[SLOT_ENTER_BUTTON]->activate = true;
            } else if (page == PAGE_ENTER_FOLDER) {
                const size_t length = std::strlen(install_folder);
                if (key == KEY_BACKSPACE) {
                    remove_last_character(install_folder, platform::PATHS_ARE_UTF8);
                } else if (static_cast<int8_t>(typed) >= 32 &&
                           append_typed(install_folder, sizeof install_folder, typed,
                                        platform::PATHS_ARE_UTF8)) {
                    // Measured as the box shows it.
                    char shown[UPDATER_TEXT_SIZE];
                    shown_path(install_folder, platform::PATHS_ARE_UTF8, shown, sizeof shown);
                    if (text_width(CAPTION_FONT, shown) > folder_box.width)
                        install_folder[length] = '\0';
                }
                redraw_screen();
            }
        }
    }

    if (page == PAGE_UPDATING) install_step();

    for (int slot = 0; slot < WIDGET_SLOTS; ++slot) {
        WIDGET* widget = widgets[slot].get();
        if (!poll_widget(widget)) continue;
        // The widget may be released by the redraw its action causes.
        const int32_t action = widget->action;
        const int32_t target = widget->target;
        switch (action) {
        case ACT_LANGUAGE:
            language = target;
            set_title(MSG_TITLE[language]);
            go_to(find_installation() ? PAGE_READY : PAGE_NOT_INSTALLED);
            break;
        case ACT_GOTO: go_to(static_cast<int16_t>(target)); break;
        case ACT_EXIT:
            if (page == PAGE_COMPLETED) open_readme();
            done = true;
            break;
        case ACT_DELETE_QUICKSTART:
            delete_quickstart_files();
            go_to(PAGE_COMPLETED);
            break;
        case ACT_SKIP_QUICKSTART: go_to(PAGE_COMPLETED); break;
        default: break;
        }
    }

    // Copies the run still holds are committed once the run stops being
    // shown or the program is about to end (the shut-down does the same for
    // a window closed between two frames).
    if ((page != PAGE_UPDATING || done) && install_run != nullptr) install_run->finish();

    // The installation and a button firing by itself must not wait for an
    // event before the next frame; a run that waits for a held target needs
    // its next frame only at its next try.
    bool pending = page == PAGE_UPDATING;
    if (pending && install_run != nullptr) {
        const int retry_ms = install_run->ms_until_next_try();
        if (retry_ms > 0) {
            run_next_frame_within(retry_ms);
            pending = false;
        }
    }
    for (const std::unique_ptr<WIDGET>& widget : widgets)
        if (widget != nullptr && widget->activate) pending = true;
    if (pending) run_next_frame_at_once();

    // What the frame leaves on the page, for screen readers.
    static platform::PageDescription description;
    build_page_description(*this, description);
    describe_page(description);

    return !done;
}
