// What the wizard tells a player about a failure, below the page's own texts
// on an error page and in the start-up failure box: what failed (the file as
// the player knows it), the system's reason in its own words, the next step,
// and the log to hand to whoever helps. The texts are English, the one
// language offered. Pure logic: the facts go in, paragraphs come out, in the
// form paths are held (platform::PATHS_ARE_UTF8); whoever shows them turns
// them into the fonts' code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install/installation.h"
#include "install/package_check.h"
#include "install/target_checks.h"
#include "platform/last_failure.h"

// The error page a failure leads to.
enum class FailurePage : uint8_t { none, not_installed, source_error, write_error };

// A failure as the wizard captured it on its way to an error page: later
// calls may record other failures, so it keeps its own copy.
struct CapturedFailure {
    FailurePage page = FailurePage::none;
    LookupProblem lookup = LookupProblem::none;  // not installed: the check that failed
    platform::Failure failure;
    platform::ErrorClass error_class = platform::ErrorClass::other;
    RoomShortfall room;                               // a write error for want of room: how much
    PackageFault package_fault = PackageFault::none;  // a source error: another program's write
};

// Where the explanation is read and how it shows paths.
struct ExplanationContext {
    const char* working_folder = "";  // a relative path is shown inside it
    const char* log_path = nullptr;   // the open log; null when there is none
    bool windows = false;             // paths as Windows writes them, with backslashes
};

// The paragraphs explaining the failure, each to be wrapped on its own:
// what failed, the reason, the next step and, with a log, where it is.
// None for FailurePage::none.
std::vector<std::string> explain_failure(const CapturedFailure& captured,
                                         const ExplanationContext& where);

// The start-up failure box below its first line: graphics_status is what
// opening the graphics gave (a GFX_ code), failure what was recorded then.
std::vector<std::string> explain_startup_failure(int graphics_status,
                                                 const platform::Failure& failure,
                                                 platform::ErrorClass error_class,
                                                 const ExplanationContext& where);

// A path as the player knows it: inside the working folder when relative,
// with backslashes on Windows.
std::string shown_file(const char* path, const ExplanationContext& where);

// Megabytes of 1,000,000 bytes with one decimal ("56.5"), rounded.
std::string megabytes(uint64_t bytes);
