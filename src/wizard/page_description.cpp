/*
 * Turns the wizard's current widgets and state into a flat list of texts, fields and buttons for
 * screen readers. The list is rebuilt from nothing on each call, and its parts are appended in the
 * order they should be read. It only reads the wizard, so it must run after the page has been laid
 * out. The two predicates near the end are also used when keys and presses are handled, which
 * keeps what is announced in line with what works.
 */
#include "wizard/page_description.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "install/registry.h"
#include "platform/cp1252_text.h"
#include "wizard/messages.h"
#include "wizard/page_fonts.h"
#include "wizard/updater.h"

namespace {

using platform::PageDescription;
using platform::PagePart;
using platform::PagePartKind;

// Returns null once the list is full, so callers check before filling in the rest of the part.
PagePart* add(PageDescription& out, PagePartKind kind, int x, int y, int width, int height) {
    if (out.count >= PageDescription::MAX_PARTS) return nullptr;
    PagePart& part = out.parts[out.count++];
    // The caller may reuse one description frame after frame; without this reset, a name or value
    // from an earlier page would remain in the part.
    part = PagePart{};
    part.kind = kind;
    part.x = x;
    part.y = y;
    part.width = width;
    part.height = height;
    return &part;
}

// The program's own texts are code page 1252; the description speaks UTF-8.
void set_text(char (&field)[PagePart::TEXT_SIZE], const char* cp1252) {
    // Passing the text through "%s" keeps a percent sign in it from being read as a format, and
    // the size cuts a long text to fit the field.
    std::snprintf(field, sizeof field, "%s", platform::cp1252_to_utf8(cp1252).c_str());
}

// A text drawn in the given font, covering what its letters cover.
void add_text(PageDescription& out, int x, int y, int font, const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    PagePart* part =
        add(out, PagePartKind::text, x, y, QMIO::text_width(font, text), QMIO::font_height(font));
    if (part != nullptr) set_text(part->name, text);
}

// An engraved caption on a frame is a button that does nothing here (Back
// on a page that only reports); the bare frames carry no text.
bool is_disabled_button(const WIDGET& widget) {
    // The text is what separates the two uses of ACT_FRAME: the panel and its sunken field are
    // placed with "" and so don't count as buttons.
    return widget.action == ACT_FRAME && widget.text[0] != '\0';
}

// SLOT_FIELD also holds the plain sunken field of the reporting pages, which matches neither
// branch and adds nothing.
void add_field(const UPDATER& updater, PageDescription& out) {
    const WIDGET* field = updater.widgets[SLOT_FIELD].get();
    if (field == nullptr) return;
    if (updater.page == PAGE_UPDATING) {
        PagePart* bar =
            add(out, PagePartKind::progress_bar, field->x, field->y, field->width, field->height);
        if (bar == nullptr) return;
        set_text(bar->name, MSG_UPDATING[updater.language]);
        const int total = updater.progress_total;
        // Whole-number division rounds down: 3 of 8 gives 300 / 8 = 37. A total of zero, before
        // the size is known, reports 0 instead of dividing by it.
        const int percent = total > 0 ? updater.progress_done * 100 / total : 0;
        std::snprintf(bar->value, sizeof bar->value, "%d%%", percent);
    } else if (field->action == ACT_TEXTBOX) {
        PagePart* box =
            add(out, PagePartKind::folder_box, field->x, field->y, field->width, field->height);
        if (box == nullptr) return;
        set_text(box->name, MSG_FOLDER_PROMPT[updater.language]);
        // The folder as it is held, not as the fonts show it (no '?' for
        // characters outside code page 1252, no cursor).
        if (platform::PATHS_ARE_UTF8)
            std::snprintf(box->value, sizeof box->value, "%s", updater.install_folder);
        else set_text(box->value, updater.install_folder);
    }
}

// Gathers slot numbers first and sorts those, because the slot order need not be the order on
// screen.
void add_buttons(const UPDATER& updater, PageDescription& out) {
    int slots[WIDGET_SLOTS];
    int count = 0;
    for (int slot = 0; slot < WIDGET_SLOTS; ++slot) {
        const WIDGET* widget = updater.widgets[slot].get();
        if (widget == nullptr || widget->text[0] == '\0') continue;
        if (fires_when_pressed(*widget) || is_disabled_button(*widget)) slots[count++] = slot;
    }
    const auto& widgets = updater.widgets;
    // On the quickstart page Yes and No share a y, so x decides: Yes at 180 pixels from the
    // panel's right edge comes before No at 90. Buttons at the same position keep their slot
    // order.
    std::stable_sort(slots, slots + count, [&](int a, int b) {
        if (widgets[a]->y != widgets[b]->y) return widgets[a]->y < widgets[b]->y;
        return widgets[a]->x < widgets[b]->x;
    });
    for (int i = 0; i < count; ++i) {
        const WIDGET& widget = *widgets[slots[i]];
        PagePart* button =
            add(out, PagePartKind::button, widget.x, widget.y, widget.width, widget.height);
        if (button == nullptr) return;
        set_text(button->name, widget.text);
        button->enabled = fires_when_pressed(widget);
        // Default only if Enter would really fire it: the button must be live, stand in the Enter
        // slot and be on a page that honours the key.
        button->is_default =
            button->enabled && slots[i] == SLOT_ENTER_BUTTON && enter_honoured(updater.page);
        // The slot comes back as the activated control when a screen reader presses the button,
        // and run_frame uses it to index the widgets.
        button->control = slots[i];
    }
}

}  // namespace

bool fires_when_pressed(const WIDGET& widget) {
    if (widget.text[0] == '\0') return false;  // poll_widget passes over it
    switch (widget.action) {
    case ACT_LANGUAGE:
    case ACT_GOTO:
    case ACT_EXIT:
    case ACT_DELETE_QUICKSTART:
    case ACT_SKIP_QUICKSTART: return true;
    // Frames, labels and the folder box end here.
    default: return false;
    }
}

// Both the key handling in run_frame and the default mark in add_buttons ask this, so a page added
// here changes the two together.
bool enter_honoured(int16_t page) {
    switch (page) {
    case PAGE_NOT_INSTALLED:
    case PAGE_READY:
    case PAGE_COMPLETED:
    case PAGE_SOURCE_ERROR:
    case PAGE_INSTALL_CORRUPT:
    case PAGE_QUICKSTART:
    case PAGE_ENTER_FOLDER:
    case PAGE_WRITE_ERROR: return true;
    default: return false;
    }
}

void build_page_description(const UPDATER& updater, PageDescription& out) {
    // Set before the early return, so even an empty description carries a page number.
    out.page = updater.shown_page;
    out.count = 0;
    if (updater.shown_page != updater.page) return;  // not laid out yet

    // The heading every page draws above its widgets.
    add_text(out, 10, 0, TITLE_FONT, MSG_TITLE[updater.language]);
    add_text(out, 10, QMIO::font_height(TITLE_FONT), VERSION_FONT, NEW_VERSION_TEXT);
    if (updater.page == PAGE_UPDATING)
        add_text(out, updater.progress_frame.x, updater.progress_frame.y - 40, VERSION_FONT,
                 MSG_UPDATING[updater.language]);
    // Label slots are filled from SLOT_FIRST_LINE upwards as the lines are laid out, so walking
    // them in order reads the text from top to bottom.
    for (int slot = SLOT_FIRST_LINE; slot < WIDGET_SLOTS; ++slot) {
        const WIDGET* widget = updater.widgets[slot].get();
        if (widget != nullptr && widget->action == ACT_LABEL)
            add_text(out, widget->x, widget->y, CAPTION_FONT, widget->text);
    }
    add_field(updater, out);
    add_buttons(updater, out);
}
