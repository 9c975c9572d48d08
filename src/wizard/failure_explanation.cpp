// The explanation of a failure: one function per kind of page, each picking
// the words for what failed and what to do from the captured facts.
#include "wizard/failure_explanation.h"

#include <cstring>

#include "install/package_header.h"
#include "render/status.h"

namespace {

using platform::ErrorClass;
using Paragraphs = std::vector<std::string>;

// Starts with a comma because it completes an instruction such as "Close the program that is using
// it"; the other constants are whole sentences.
constexpr const char* RUN_AGAIN = ", then run the updater again.";
constexpr const char* AS_ADMINISTRATOR = "Run the updater as administrator.";
constexpr const char* REINSTALL = "Reinstall the game, then run the updater again.";
constexpr const char* START_IN_FOLDER =
    "Start the updater from the folder that holds update.dat and its fonts, after extracting "
    "the whole archive.";

// Outside Windows a backslash is an ordinary character in a file name and must not split a path.
bool is_separator(char c, bool windows) { return c == '/' || (windows && c == '\\'); }

bool is_absolute(const char* path, bool windows) {
    if (is_separator(path[0], windows)) return true;
    // path[1] is read only after path[0] proved to be a letter, so an empty path is not read past
    // its terminator.
    const bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':';
    return windows && drive;
}

// Where the last separator of a shown path is; npos when it has none.
size_t last_separator(const std::string& path, bool windows) {
    return path.find_last_of(windows ? "\\/" : "/");
}

// The root keeps its separator: "/update.dat" gives "/", while "/games/update.dat" gives "/games".
// A bare name gives an empty text.
std::string folder_of(const std::string& path, bool windows) {
    const size_t cut = last_separator(path, windows);
    if (cut == std::string::npos) return "";
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

// A bare name comes back whole, and a path ending in a separator gives an empty name.
std::string name_of(const std::string& path, bool windows) {
    const size_t cut = last_separator(path, windows);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A text as a sentence: its first letter capital, a full stop at its end.
std::string sentence(std::string text) {
    // Only ASCII a to z are raised, by the fixed distance of 32 to the capitals; a system message
    // starting with another byte is left as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 32);
    if (!text.empty() && std::strchr(".!?", text.back()) == nullptr) text += '.';
    return text;
}

// The reason as the system gave it, in its own words (and language); a
// failure that is no system error carries the program's own words.
std::string reason(const platform::Failure& failure) {
    // An empty reason is dropped later by assemble, so the pages can pass it on without testing
    // it.
    if (failure.text[0] == '\0') return "";
    if (failure.code == 0) return sentence(failure.text);
    // Error 5 with the text "access is denied" becomes "The system says (error 5): Access is
    // denied."
    return "The system says (error " + std::to_string(failure.code) +
           "): " + sentence(failure.text);
}

// Adds the paragraphs that are not empty, then the log's.
Paragraphs assemble(std::initializer_list<std::string> parts, const ExplanationContext& where) {
    // The order of the parts is the order on the page: what failed, why, what to do. Empty parts
    // leave no gap, and the log's paragraph comes last, provided a log path is set.
    Paragraphs paragraphs;
    for (const std::string& part : parts)
        if (!part.empty()) paragraphs.push_back(part);
    if (where.log_path != nullptr && where.log_path[0] != '\0')
        paragraphs.push_back("If you need help, send this log: " +
                             shown_file(where.log_path, where));
    return paragraphs;
}

// "in use by notepad.exe (pid 1234)" names the holder; "another program"
// names none.
std::string holder_named(const platform::Failure& failure) {
    constexpr const char* PREFIX = "in use by ";
    const size_t prefix = std::strlen(PREFIX);
    // A detail with another beginning also gives an empty name, and write_error then uses its
    // general wording.
    if (std::strncmp(failure.detail, PREFIX, prefix) != 0) return "";
    const std::string holder = failure.detail + prefix;
    return holder == "another program" ? "" : holder;
}

// Picks the page by the lookup step that failed. For most steps the remedy depends on the error
// class as well: a refused access asks for administrator rights, anything else for a new
// installation.
Paragraphs not_installed(const CapturedFailure& captured, const ExplanationContext& where) {
    const platform::Failure& failure = captured.failure;
    // The registry's failures name a key (a file only where the registry
    // is one), and a too long Location its folder, both as they were read.
    const std::string path = failure.path;
    const std::string why = reason(failure);
    const bool denied = captured.error_class == ErrorClass::denied;
    switch (captured.lookup) {
    case LookupProblem::no_key:
        return assemble({"The game's registry key is missing: " + path, why, REINSTALL}, where);
    // This case already means a refusal, so the remedy does not depend on the error class.
    case LookupProblem::key_refused:
        return assemble(
            {"The updater may not change the game's registry key: " + path, why, AS_ADMINISTRATOR},
            where);
    case LookupProblem::no_version:
        return assemble({"The game's registry key holds no Version: " + path, why,
                         denied ? AS_ADMINISTRATOR : REINSTALL},
                        where);
    case LookupProblem::no_location:
        return assemble({"The game's registry key holds no Location (the game's folder): " + path,
                         why, denied ? AS_ADMINISTRATOR : REINSTALL},
                        where);
    case LookupProblem::version_too_long:
        // The system's words for "too long" say nothing more.
        return assemble(
            {"The game's Version in the registry is longer than 199 bytes: " + path, REINSTALL},
            where);
    case LookupProblem::location_too_long:
        return assemble(
            {"The game's folder (Location in the registry) is too long for the updater: "
             "with the names of its files its path must fit 199 bytes: " +
                 path,
             "Reinstall the game into a folder with a shorter path, then run the "
             "updater again."},
            where);
    case LookupProblem::no_executable: {
        // Here the path does name a file, so it is made absolute and then split into name and
        // folder for the sentence.
        const std::string executable = shown_file(failure.path, where);
        return assemble({name_of(executable, where.windows) +
                             " is not in the game's folder (Location in the registry): " +
                             folder_of(executable, where.windows),
                         why, denied ? AS_ADMINISTRATOR : REINSTALL},
                        where);
    }
    case LookupProblem::none: break;
    }
    // Reached when no lookup problem was recorded: only the reason, if there is one, and the
    // general remedy are left to show.
    return assemble({why, REINSTALL}, where);
}

// A fault found in the package itself is tested before the error class, since it says more than
// the system error that may come with it. Both switches fall through to the general text at the
// end when nothing specific matches.
Paragraphs source_error(const CapturedFailure& captured, const ExplanationContext& where) {
    const platform::Failure& failure = captured.failure;
    const std::string path = shown_file(failure.path, where);
    const std::string name = name_of(path, where.windows);
    const std::string why = reason(failure);
    switch (captured.package_fault) {
    case PackageFault::changed:
        // The recorded text says the same; a system error would say more.
        return assemble({"The update package changed while it was being installed: " + path,
                         failure.code != 0 ? why : "",
                         "Download the update again and close the program that is writing it, "
                         "then run the updater again."},
                        where);
    case PackageFault::being_written:
        return assemble({"Another program is writing the update package: " + path, why,
                         "Close it (let a download finish first), then run the updater again."},
                        where);
    case PackageFault::none: break;
    }
    switch (captured.error_class) {
    // The remedy is the starting folder and not a new download, because the file may simply lie
    // elsewhere.
    case ErrorClass::not_found:
        return assemble({name + " is not in the folder the updater was started from: " +
                             folder_of(path, where.windows),
                         why, START_IN_FOLDER},
                        where);
    case ErrorClass::denied:
        return assemble({"The updater may not read " + path, why, AS_ADMINISTRATOR}, where);
    default: break;
    }
    // Only the package is called damaged; for another source file, such as one that cannot be
    // opened for an unlisted reason, the text claims no more than that it cannot be read.
    const std::string what = name == PACKAGE_FILE_NAME
                                 ? "The update package is damaged or incomplete: " + path
                                 : "The updater cannot read " + path;
    return assemble({what, why,
                     "Download the update again and run the updater from the new "
                     "download."},
                    where);
}

// Tests the measured room first, since only that allows exact amounts in the advice, then the
// error class, and ends with a general text.
Paragraphs write_error(const CapturedFailure& captured, const ExplanationContext& where) {
    const platform::Failure& failure = captured.failure;
    const std::string path = shown_file(failure.path, where);
    const std::string why = reason(failure);
    // Strictly greater, so two zero values do not count as a shortage, and the unsigned
    // subtraction below cannot wrap.
    if (captured.room.needed > captured.room.free) {
        const uint64_t missing = captured.room.needed - captured.room.free;
        // Rounds up so that freeing the stated amount is enough: 2,000,001 missing bytes give 3
        // MB, where rounding to the nearest would say 2.
        const uint64_t to_free = (missing + 999999) / 1000000;  // whole MB, enough
        return assemble(
            {"There is not enough room for the update on the drive that holds " + path, why,
             "Free at least " + std::to_string(to_free) + " MB on that drive (the update needs " +
                 megabytes(captured.room.needed) + " MB there, " + megabytes(captured.room.free) +
                 " MB are free)" + RUN_AGAIN},
            where);
    }
    switch (captured.error_class) {
    // The write failed for lack of room although the recorded figures show no shortage, so no
    // amount is given.
    case ErrorClass::no_space:
        return assemble({"The drive is full: the updater cannot write " + path, why,
                         std::string("Free room on that drive") + RUN_AGAIN},
                        where);
    case ErrorClass::in_use: {
        // An empty holder means that no program is known by name, and the advice then speaks of
        // "the program that is using it".
        const std::string holder = holder_named(failure);
        if (holder.empty())
            return assemble({"Another program is using this file: " + path, why,
                             std::string("Close the program that is using it") + RUN_AGAIN},
                            where);
        return assemble(
            {"This file is in use by " + holder + ": " + path, why, "Close " + holder + RUN_AGAIN},
            where);
    }
    case ErrorClass::denied:
        return assemble({"The updater may not write " + path, why, AS_ADMINISTRATOR}, where);
    default: break;
    }
    return assemble({"The updater cannot write " + path, why, REINSTALL}, where);
}

}  // namespace

// Makes a path complete for the reader: with the working folder "C:\Games" on Windows,
// "data/a.dat" becomes "C:\Games\data\a.dat". A null or empty path gives an empty text, and
// without a working folder a relative path stays relative.
std::string shown_file(const char* path, const ExplanationContext& where) {
    if (path == nullptr || path[0] == '\0') return "";
    std::string shown;
    if (!is_absolute(path, where.windows) && where.working_folder != nullptr &&
        where.working_folder[0] != '\0') {
        shown = where.working_folder;
        // A folder that is a root already ends in a separator, and a second one would double it.
        // back() is valid because the folder was just found not to be empty.
        if (!is_separator(shown.back(), where.windows)) shown += where.windows ? '\\' : '/';
    }
    shown += path;
    // Done after joining, so slashes in the folder part are turned as well.
    if (where.windows)
        for (char& c : shown)
            if (c == '/') c = '\\';
    return shown;
}

std::string megabytes(uint64_t bytes) {
    // A megabyte is 1,000,000 bytes here, rounded to the nearest tenth: 1,250,000 gives 13 tenths
    // and the text "1.3", while 49,999 gives "0.0".
    const uint64_t tenths = (bytes + 50000) / 100000;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Without a page to explain, the result is empty and lacks even the log's paragraph, which the
// page functions add through assemble.
std::vector<std::string> explain_failure(const CapturedFailure& captured,
                                         const ExplanationContext& where) {
    switch (captured.page) {
    case FailurePage::not_installed: return not_installed(captured, where);
    case FailurePage::source_error: return source_error(captured, where);
    case FailurePage::write_error: return write_error(captured, where);
    case FailurePage::none: break;
    }
    return {};
}

// Chooses by graphics status first; the error class only refines the case of a font that could not
// be opened.
std::vector<std::string> explain_startup_failure(int graphics_status,
                                                 const platform::Failure& failure,
                                                 ErrorClass error_class,
                                                 const ExplanationContext& where) {
    const std::string path = shown_file(failure.path, where);
    const std::string name = name_of(path, where.windows);
    const std::string folder = folder_of(path, where.windows);
    const std::string why = reason(failure);
    switch (graphics_status) {
    case GFX_NO_WINDOW:
        return assemble({"No window can be opened here.",
                         "Start the updater on the desktop, or run it with -silent, which needs "
                         "no window."},
                        where);
    // FontSet::load returns this status whenever opening the file fails, so the error class has to
    // tell an absent file from one that is there but cannot be read.
    case GFX_FONT_MISSING:
        if (error_class == ErrorClass::not_found)
            return assemble({name + " is not in " + folder, START_IN_FOLDER}, where);
        return assemble({"The updater cannot read " + name + " in " + folder, why,
                         error_class == ErrorClass::denied ? AS_ADMINISTRATOR : START_IN_FOLDER},
                        where);
    case GFX_FONT_SHORT:
        return assemble({name + " is damaged or incomplete: " + path, why,
                         "Download the update again. " + std::string(START_IN_FOLDER)},
                        where);
    // Any other status, even 0, ends in the memory text below, so callers must pass the status of
    // a startup that failed.
    default: break;
    }
    // The back buffer, the font table, a font or a glyph found no memory.
    return assemble({"There is not enough memory for the window and its fonts.",
                     "Close other programs, then start the updater again."},
                    where);
}
