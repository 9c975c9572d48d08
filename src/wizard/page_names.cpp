/*
 * Looks a page number up in a fixed table of names.
 */
#include "wizard/page_names.h"

#include "wizard/updater.h"

const char* page_name(int16_t page) {
    static const char* const NAMES[] = {
        "language",     "not-installed", "ready",           "updating",
        "completed",    "source-error",  "install-corrupt", "quickstart",
        "enter-folder", "write-error",   "incompatible",
    };
    // Checks only the count; the names' order must be kept in step with the page numbers by hand.
    static_assert(sizeof NAMES / sizeof NAMES[0] == PAGE_INCOMPATIBLE + 1);
    return page >= 0 && page <= PAGE_INCOMPATIBLE ? NAMES[page] : "unknown";
}
