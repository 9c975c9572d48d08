// Readable names for parameterised wizard cases: stable from build to build,
// so `ctest -R` can pick them.
#pragma once

#include <cctype>
#include <iterator>
#include <string>

#include "wizard/updater.h"

namespace wizard_test {

inline const char* page_name(int page) {
    static const char* const NAMES[] = {"language",        "not_installed", "ready",
                                        "updating",        "completed",     "source_error",
                                        "install_corrupt", "quickstart",    "enter_folder",
                                        "write_error",     "incompatible"};
    return page >= 0 && page < static_cast<int>(std::size(NAMES)) ? NAMES[page] : "unknown_page";
}

// The letters and digits of a text, every other run as one underscore.
inline std::string identifier(const std::string& text) {
    std::string name;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "empty" : name;
}

}  // namespace wizard_test
