/*
 * Supplies the facts of the current run to the failure explanations: working folder, log path and
 * the style of paths. Both explaining functions gather them anew on each call and return finished
 * paragraphs, while shown_text converts a single text for the fonts.
 */
#include "wizard/explanation_here.h"

#include "install/run_log.h"
#include "platform/platform.h"
#include "wizard/shown_path.h"

namespace {

// Holds the working folder's text that the context points into.
struct Here {
    Here() {
        platform::working_folder(working, sizeof working);
        where.working_folder = working;
        where.log_path = log_path();
        where.windows = platform::PATH_SEPARATOR == '\\';
    }
    char working[520] = {};
    ExplanationContext where;
};

}  // namespace

std::vector<std::string> explain_failure_here(const CapturedFailure& captured) {
    const Here here;
    return explain_failure(captured, here.where);
}

std::vector<std::string> explain_startup_failure_here(int graphics_status,
                                                      const platform::Failure& failure) {
    const Here here;
    return explain_startup_failure(graphics_status, failure, platform::error_class(failure.code),
                                   here.where);
}

std::string shown_text(const std::string& held) {
    // The extra byte is for the terminator, so an empty text gets a buffer too.
    std::vector<char> shown(held.size() + 1);
    shown_path(held.c_str(), platform::PATHS_ARE_UTF8, shown.data(), shown.size());
    return shown.data();
}
