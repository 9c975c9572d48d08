#include "frame/options.h"

#include <cstring>

ProgramOptions read_options(int argc, const char* const* argv) {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-silent") == 0) {
            options.silent = true;
        } else if (std::strcmp(argument, "-log") == 0) {
            // The file name is no option: a log named "my-pack.log" packs nothing.
            if (i + 1 < argc) options.log_file = argv[++i];
            else if (options.unknown == nullptr) options.unknown = argument;
        } else if (std::strstr(argument, "-pack") != nullptr) {
            options.pack = true;
        } else if (options.unknown == nullptr) {
            options.unknown = argument;
        }
    }
    return options;
}

std::string argument_text(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (!text.empty()) text += ' ';
        text += argv[i];
        if (std::strcmp(argv[i], "-log") == 0 && i + 1 < argc) ++i;
    }
    return text;
}
