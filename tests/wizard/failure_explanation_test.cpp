// The explanation of a failure: the exact words for a table of failures as
// each system reports them, the start-up box's, and how paragraphs are fitted
// into the room a page has.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render/status.h"
#include "wizard/failure_explanation.h"
#include "wizard/line_break.h"

namespace {

using platform::ErrorClass;
using Paragraphs = std::vector<std::string>;

// Fills a Failure as the program would after a failed call. The fields are fixed arrays: snprintf
// cuts a longer text and still ends it with a zero, and "%s" keeps a percent sign in a path from
// being read as a format.
platform::Failure failure(const char* path, long code, const char* text, const char* detail = "") {
    platform::Failure f;
    std::snprintf(f.path, sizeof f.path, "%s", path);
    f.code = code;
    std::snprintf(f.text, sizeof f.text, "%s", text);
    std::snprintf(f.detail, sizeof f.detail, "%s", detail);
    return f;
}

// One row of the table: what was captured when the run failed, and the paragraphs the page must
// then show. The rows are filled by position, so a new field goes at the end or into every row.
struct PageCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores only.
    const char* name;
    // Chooses the context, not the system the test runs on: rows of both kinds run everywhere, as
    // paths and slashes follow the context that is passed in.
    bool windows;
    FailurePage page;
    // Tells the not_installed rows apart; the rows of the other two pages leave it at none.
    LookupProblem lookup;
    // Decides the advice apart from the error number. With the same no_executable, not_found says
    // to reinstall the game, while denied says to run the updater as administrator.
    ErrorClass error_class;
    // With a code the text is quoted as the system's, "The system says (error 5): Input/output
    // error."; with code 0 it is the updater's own and stands as a sentence, "the key has no value
    // Location" becoming "The key has no value Location." A full stop is added only where the text
    // lacks one. The rows for a Version or Location that is too long show no reason, as their
    // first paragraph already gives it.
    platform::Failure failure;
    // What is lacking is rounded up to whole megabytes, so that freeing the amount named is
    // enough: 56455168 - 12000000 = 44455168 asks for 45 MB, and a single missing byte asks for 1
    // MB. Rows without figures, such as the disk that fills during the run, name no amount.
    RoomShortfall room;
    Paragraphs expected;  // without the log's paragraph
};

// GoogleTest finds this by the argument's type and prints the case's name when a test fails;
// without it the message would show the struct's raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// The rows pass this as the failing path but spell it out again in what they expect, so a change
// here shows up as a failed comparison.
const char* const LINUX_KEY =
    "/root/.local/share/updater/registry/Software/Quillmoor Ltd/Stadiora 01-02.reg";
// Starts with neither a drive nor a slash, yet the rows expect it as it stands: a registry key
// must not be taken for a file below the working folder.
const char* const WINDOWS_KEY = "HKEY_LOCAL_MACHINE\\Software\\Quillmoor Ltd\\Stadiora 01-02";
// Ends in a full stop already, and the expected paragraphs have just the one.
const char* const WINDOWS_IN_USE =
    "The process cannot access the file because it is being used by another process.";

// clang-format off
const PageCase PAGE_CASES[] = {
    {"no_key_linux", false, FailurePage::not_installed, LookupProblem::no_key, ErrorClass::not_found,
     failure(LINUX_KEY, 2, "No such file or directory"), {},
     {"The game's registry key is missing: /root/.local/share/updater/registry/Software/Quillmoor Ltd/Stadiora 01-02.reg",
      "The system says (error 2): No such file or directory.",
      "Reinstall the game, then run the updater again."}},
    {"no_key_windows", true, FailurePage::not_installed, LookupProblem::no_key, ErrorClass::not_found,
     failure(WINDOWS_KEY, 2, "The system cannot find the file specified."), {},
     {"The game's registry key is missing: HKEY_LOCAL_MACHINE\\Software\\Quillmoor Ltd\\Stadiora 01-02",
      "The system says (error 2): The system cannot find the file specified.",
      "Reinstall the game, then run the updater again."}},
    {"key_refused_windows", true, FailurePage::not_installed, LookupProblem::key_refused, ErrorClass::denied,
     failure(WINDOWS_KEY, 5, "Access is denied."), {},
     {"The updater may not change the game's registry key: HKEY_LOCAL_MACHINE\\Software\\Quillmoor Ltd\\Stadiora 01-02",
      "The system says (error 5): Access is denied.",
      "Run the updater as administrator."}},
    {"no_version_windows", true, FailurePage::not_installed, LookupProblem::no_version, ErrorClass::not_found,
     failure("HKEY_LOCAL_MACHINE\\Software\\Quillmoor Ltd\\Stadiora 01-02\\Version", 2,
             "The system cannot find the file specified."), {},
     {"The game's registry key holds no Version: HKEY_LOCAL_MACHINE\\Software\\Quillmoor Ltd\\Stadiora 01-02\\Version",
      "The system says (error 2): The system cannot find the file specified.",
      "Reinstall the game, then run the updater again."}},
    {"no_location_linux", false, FailurePage::not_installed, LookupProblem::no_location, ErrorClass::other,
     failure(LINUX_KEY, 0, "the key has no value Location"), {},
     {"The game's registry key holds no Location (the game's folder): /root/.local/share/updater/registry/Software/Quillmoor Ltd/Stadiora 01-02.reg",
      "The key has no value Location.",
      "Reinstall the game, then run the updater again."}},
    {"version_too_long_windows", true, FailurePage::not_installed, LookupProblem::version_too_long, ErrorClass::other,
     failure("HKEY_LOCAL_MACHINE\\Software\\Quillmoor Ltd\\Stadiora 01-02\\Version", 234, "More data is available."), {},
     {"The game's Version in the registry is longer than 199 bytes: HKEY_LOCAL_MACHINE\\Software\\Quillmoor Ltd\\Stadiora 01-02\\Version",
      "Reinstall the game, then run the updater again."}},
    {"location_too_long_for_its_files_linux", false, FailurePage::not_installed, LookupProblem::location_too_long,
     ErrorClass::other, failure("/games/aaaa", 0, "the folder's name is too long for its files"), {},
     {"The game's folder (Location in the registry) is too long for the updater: with the names of its files its path must fit 199 bytes: /games/aaaa",
      "Reinstall the game into a folder with a shorter path, then run the updater again."}},
    {"no_executable_windows", true, FailurePage::not_installed, LookupProblem::no_executable, ErrorClass::not_found,
     failure("C:\\Games\\Stadiora/st0102.exe", 2, "The system cannot find the file specified."), {},
     {"st0102.exe is not in the game's folder (Location in the registry): C:\\Games\\Stadiora",
      "The system says (error 2): The system cannot find the file specified.",
      "Reinstall the game, then run the updater again."}},
    {"executable_refused_linux", false, FailurePage::not_installed, LookupProblem::no_executable, ErrorClass::denied,
     failure("/games/st0102/st0102.exe", 13, "Permission denied"), {},
     {"st0102.exe is not in the game's folder (Location in the registry): /games/st0102",
      "The system says (error 13): Permission denied.",
      "Run the updater as administrator."}},
    {"package_missing_windows", true, FailurePage::source_error, LookupProblem::none, ErrorClass::not_found,
     failure("update.dat", 2, "The system cannot find the file specified."), {},
     {"update.dat is not in the folder the updater was started from: C:\\Users\\Ann\\Downloads\\Update",
      "The system says (error 2): The system cannot find the file specified.",
      "Start the updater from the folder that holds update.dat and its fonts, after extracting the whole archive."}},
    {"package_short_linux", false, FailurePage::source_error, LookupProblem::none, ErrorClass::other,
     failure("update.dat", 0, "the package is 1000 bytes, its header announces 56343734 (or a negative size)"), {},
     {"The update package is damaged or incomplete: /srv/update/update.dat",
      "The package is 1000 bytes, its header announces 56343734 (or a negative size).",
      "Download the update again and run the updater from the new download."}},
    {"package_checksum_windows", true, FailurePage::source_error, LookupProblem::none, ErrorClass::other,
     failure("D:\\Update/update.dat", 0, "its checksum does not match"), {},
     {"The update package is damaged or incomplete: D:\\Update\\update.dat",
      "Its checksum does not match.",
      "Download the update again and run the updater from the new download."}},
    {"package_read_fails_linux", false, FailurePage::source_error, LookupProblem::none, ErrorClass::other,
     failure("update.dat", 5, "Input/output error"), {},
     {"The update package is damaged or incomplete: /srv/update/update.dat",
      "The system says (error 5): Input/output error.",
      "Download the update again and run the updater from the new download."}},
    {"readme_missing_linux", false, FailurePage::source_error, LookupProblem::none, ErrorClass::not_found,
     failure("readme_eng.txt", 2, "No such file or directory"), {},
     {"readme_eng.txt is not in the folder the updater was started from: /srv/update",
      "The system says (error 2): No such file or directory.",
      "Start the updater from the folder that holds update.dat and its fonts, after extracting the whole archive."}},
    {"no_room_before_the_run_windows", true, FailurePage::write_error, LookupProblem::none, ErrorClass::no_space,
     failure("C:\\Games\\Stadiora/editor", 112, "There is not enough space on the disk."), {56455168, 12000000},
     {"There is not enough room for the update on the drive that holds C:\\Games\\Stadiora\\editor",
      "The system says (error 112): There is not enough space on the disk.",
      "Free at least 45 MB on that drive (the update needs 56.5 MB there, 12.0 MB are free), then run the updater again."}},
    {"no_room_by_a_byte_linux", false, FailurePage::write_error, LookupProblem::none, ErrorClass::no_space,
     failure("/games/st0102", 28, "No space left on device"), {1000001, 1000000},
     {"There is not enough room for the update on the drive that holds /games/st0102",
      "The system says (error 28): No space left on device.",
      "Free at least 1 MB on that drive (the update needs 1.0 MB there, 1.0 MB are free), then run the updater again."}},
    {"disk_filled_during_the_run_linux", false, FailurePage::write_error, LookupProblem::none, ErrorClass::no_space,
     failure("/games/st0102/editor/faq.txt", 28, "No space left on device"), {},
     {"The drive is full: the updater cannot write /games/st0102/editor/faq.txt",
      "The system says (error 28): No space left on device.",
      "Free room on that drive, then run the updater again."}},
    {"held_by_a_named_program_windows", true, FailurePage::write_error, LookupProblem::none, ErrorClass::in_use,
     failure("C:\\Games\\Stadiora/data/dan.lng", 32, WINDOWS_IN_USE, "in use by notepad.exe (pid 1234)"), {},
     {"This file is in use by notepad.exe (pid 1234): C:\\Games\\Stadiora\\data\\dan.lng",
      "The system says (error 32): The process cannot access the file because it is being used by another process.",
      "Close notepad.exe (pid 1234), then run the updater again."}},
    {"held_by_another_program_windows", true, FailurePage::write_error, LookupProblem::none, ErrorClass::in_use,
     failure("C:\\Games\\Stadiora/data/dan.lng", 32, WINDOWS_IN_USE, "in use by another program"), {},
     {"Another program is using this file: C:\\Games\\Stadiora\\data\\dan.lng",
      "The system says (error 32): The process cannot access the file because it is being used by another process.",
      "Close the program that is using it, then run the updater again."}},
    {"target_refused_linux", false, FailurePage::write_error, LookupProblem::none, ErrorClass::denied,
     failure("/games/st0102/data/dan.lng", 13, "Permission denied"), {},
     {"The updater may not write /games/st0102/data/dan.lng",
      "The system says (error 13): Permission denied.",
      "Run the updater as administrator."}},
    {"folder_in_the_way_linux", false, FailurePage::write_error, LookupProblem::none, ErrorClass::other,
     failure("/games/st0102/data/dan.lng", 0, "a folder stands where the file goes"), {},
     {"The updater cannot write /games/st0102/data/dan.lng",
      "A folder stands where the file goes.",
      "Reinstall the game, then run the updater again."}},
};
// clang-format on

class PageExplanation : public ::testing::TestWithParam<PageCase> {};

// The surroundings an explanation is written for: which system's path rules hold, the folder that
// relative paths start from, and the log. A null log stands for a run without one, and the
// paragraph about sending it is then left out.
ExplanationContext context_for(bool windows, const char* log) {
    ExplanationContext where;
    where.windows = windows;
    where.working_folder = windows ? "C:\\Users\\Ann\\Downloads\\Update" : "/srv/update";
    where.log_path = log;
    return where;
}

// Runs each row twice, without a log and with one, and compares whole lists, so a paragraph too
// many, missing or out of order fails as well as a wrong word.
TEST_P(PageExplanation, SaysWhatFailedWhyAndWhatToDo) {
    const PageCase& c = GetParam();
    // The rows do not set package_fault; the test of a package that another program writes covers
    // it.
    CapturedFailure captured;
    captured.page = c.page;
    captured.lookup = c.lookup;
    captured.failure = c.failure;
    captured.error_class = c.error_class;
    captured.room = c.room;
    EXPECT_EQ(explain_failure(captured, context_for(c.windows, nullptr)), c.expected);
    // With a log open the page names it last, as the player knows the path.
    Paragraphs with_log = c.expected;
    // The log is passed in below in another form than it is shown: the Windows path mixes both
    // slashes and must come out with backslashes only, and the relative "logs/update.log" must
    // come out below /srv/update.
    with_log.push_back(c.windows ? "If you need help, send this log: "
                                   "C:\\Users\\Ann\\AppData\\Local\\updater\\update.log"
                                 : "If you need help, send this log: /srv/update/logs/update.log");
    EXPECT_EQ(explain_failure(captured,
                              context_for(c.windows, c.windows ? "C:\\Users\\Ann\\AppData\\Local/"
                                                                 "updater/update.log"
                                                               : "logs/update.log")),
              with_log);
}

// Each row runs under its own name, as in
// Failures/PageExplanation.SaysWhatFailedWhyAndWhatToDo/no_key_linux. The prefix also keeps these
// apart from the plain tests below that use the suite name PageExplanation.
INSTANTIATE_TEST_SUITE_P(Failures, PageExplanation, ::testing::ValuesIn(PAGE_CASES),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Another program writing the package: while the run installs from it
// (seen on Linux) or holding it open for writing when the run starts
// (refused on Windows). The page says so and what to do, not that the
// download is damaged.
TEST(PageExplanation, APackageAnotherProgramWritesIsSaidToBeWrittenNotDamaged) {
    CapturedFailure changed;
    changed.page = FailurePage::source_error;
    changed.failure = failure("update.dat", 0,
                              "it changed while it was being installed: download the update "
                              "again and close the program that is writing it");
    // The one thing that tells this case from the damaged package: page, file and code 0 are the
    // same as in the row package_checksum_windows. The failure's text is not quoted as a reason,
    // because the first and last paragraphs say the same.
    changed.package_fault = PackageFault::changed;
    EXPECT_EQ(explain_failure(changed, context_for(false, nullptr)),
              (Paragraphs{"The update package changed while it was being installed: "
                          "/srv/update/update.dat",
                          "Download the update again and close the program that is writing it, "
                          "then run the updater again."}));
    // Here the system did refuse something, so its message stays in the middle paragraph. The
    // advice is to wait or close the other program, as downloading again would not help while the
    // file is held.
    CapturedFailure held;
    held.page = FailurePage::source_error;
    held.failure = failure("update.dat", 32, WINDOWS_IN_USE);
    held.error_class = ErrorClass::in_use;
    held.package_fault = PackageFault::being_written;
    EXPECT_EQ(explain_failure(held, context_for(true, nullptr)),
              (Paragraphs{"Another program is writing the update package: "
                          "C:\\Users\\Ann\\Downloads\\Update\\update.dat",
                          "The system says (error 32): The process cannot access the file "
                          "because it is being used by another process.",
                          "Close it (let a download finish first), then run the updater again."}));
}

TEST(PageExplanation, NothingCapturedExplainsNothing) {
    // The page is left at its default, and that alone decides: although a failure is filled in and
    // a log is named, the result is empty and does not even hold the log's paragraph.
    CapturedFailure none;
    none.failure = failure("/x", 2, "No such file or directory");
    EXPECT_TRUE(explain_failure(none, context_for(false, "/var/log/update.log")).empty());
}

// The counterpart of PageCase for failures before there is a window to show a page in. A start-up
// status takes the place of page and lookup, and the paragraphs are for a box.
struct StartupCase {
    const char* name;
    bool windows;
    // Not enough on its own: GFX_FONT_MISSING reads "is not in" the folder when the error class is
    // not_found, but "cannot read" when it is denied.
    int status;
    ErrorClass error_class;
    platform::Failure failure;
    // A missing font gets no paragraph with the system's message, since the first one says the
    // file is not there; a refused font does get it, because the reason leads to the advice.
    Paragraphs expected;
};

// Needed once more because GoogleTest picks the printer by type, and a StartupCase is not a
// PageCase.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

// Shared by the missing fonts and the damaged one, where it follows the advice to download again
// within the same paragraph. The page rows for a missing package or readme spell out the same
// sentence.
const char* const START_IN_FOLDER =
    "Start the updater from the folder that holds update.dat and its fonts, after extracting the "
    "whole archive.";

// clang-format off
const StartupCase STARTUP_CASES[] = {
    // Started from inside the archive: only the program was extracted.
    {"font_missing_windows", true, GFX_FONT_MISSING, ErrorClass::not_found,
     failure("C:\\Users\\Ann\\AppData\\Local\\Temp\\Temp1_update.zip\\arial_14.fnt", 2,
             "The system cannot find the file specified."),
     {"arial_14.fnt is not in C:\\Users\\Ann\\AppData\\Local\\Temp\\Temp1_update.zip", START_IN_FOLDER}},
    {"font_missing_linux", false, GFX_FONT_MISSING, ErrorClass::not_found,
     failure("/home/ann/arial_narrow_10.fnt", 2, "No such file or directory"),
     {"arial_narrow_10.fnt is not in /home/ann", START_IN_FOLDER}},
    {"font_refused_linux", false, GFX_FONT_MISSING, ErrorClass::denied,
     failure("/srv/update/arial_16.fnt", 13, "Permission denied"),
     {"The updater cannot read arial_16.fnt in /srv/update",
      "The system says (error 13): Permission denied.",
      "Run the updater as administrator."}},
    {"font_damaged_windows", true, GFX_FONT_SHORT, ErrorClass::other,
     failure("D:\\Update\\trade_cond_24_bold.fnt", 0, "the file is shorter than a font or is no font"),
     {"trade_cond_24_bold.fnt is damaged or incomplete: D:\\Update\\trade_cond_24_bold.fnt",
      "The file is shorter than a font or is no font.",
      std::string("Download the update again. ") + START_IN_FOLDER}},
    {"no_window_linux", false, GFX_NO_WINDOW, ErrorClass::other,
     failure("", 0, "no window could be opened"),
     {"No window can be opened here.",
      "Start the updater on the desktop, or run it with -silent, which needs no window."}},
    {"no_memory", false, GFX_NO_BUFFER, ErrorClass::other,
     failure("", 0, "not enough memory for the back buffer"),
     {"There is not enough memory for the window and its fonts.",
      "Close other programs, then start the updater again."}},
};
// clang-format on

class StartupExplanation : public ::testing::TestWithParam<StartupCase> {};

// As for the pages, each row is explained without a log and then with one, which must add a single
// paragraph at the end and change nothing before it.
TEST_P(StartupExplanation, SaysWhatIsMissingAndWhereItLooked) {
    const StartupCase& c = GetParam();
    EXPECT_EQ(explain_startup_failure(c.status, c.failure, c.error_class,
                                      context_for(c.windows, nullptr)),
              c.expected);
    Paragraphs with_log = c.expected;
    // The log is passed in as plain "update.log", so both systems must show it below their working
    // folder, each with its own slash.
    with_log.push_back("If you need help, send this log: " +
                       std::string(c.windows ? "C:\\Users\\Ann\\Downloads\\Update\\update.log"
                                             : "/srv/update/update.log"));
    EXPECT_EQ(explain_startup_failure(c.status, c.failure, c.error_class,
                                      context_for(c.windows, "update.log")),
              with_log);
}

INSTANTIATE_TEST_SUITE_P(Failures, StartupExplanation, ::testing::ValuesIn(STARTUP_CASES),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Covers how a path is shown: relative ones are completed, absolute ones kept, and slashes changed
// under Windows rules only. The context carries the rules, so both halves run on either system.
TEST(ShownFile, RelativePathsStandInTheWorkingFolderAndWindowsUsesBackslashes) {
    ExplanationContext linux_where = context_for(false, nullptr);
    EXPECT_EQ(shown_file("update.dat", linux_where), "/srv/update/update.dat");
    EXPECT_EQ(shown_file("/games/a\\b/c", linux_where), "/games/a\\b/c");  // '\' is a letter here
    EXPECT_EQ(shown_file("", linux_where), "");
    // The root already ends in a slash, so joining must not add a second one and give
    // "//update.dat".
    linux_where.working_folder = "/";
    EXPECT_EQ(shown_file("update.dat", linux_where), "/update.dat");
    const ExplanationContext windows_where = context_for(true, nullptr);
    EXPECT_EQ(shown_file("update.dat", windows_where),
              "C:\\Users\\Ann\\Downloads\\Update\\update.dat");
    // The slash inside the relative path is turned as well, not just the one that joins it to the
    // folder.
    EXPECT_EQ(shown_file("logs/update.log", windows_where),
              "C:\\Users\\Ann\\Downloads\\Update\\logs\\update.log");
    // A drive makes the path absolute, in small letters too, and its letter keeps its case.
    EXPECT_EQ(shown_file("c:/Games/Stadiora/data/dan.lng", windows_where),
              "c:\\Games\\Stadiora\\data\\dan.lng");
    // Two leading backslashes name a server's share: the path counts as absolute, and the pair
    // must not shrink to one.
    EXPECT_EQ(shown_file("\\\\server\\share/update.dat", windows_where),
              "\\\\server\\share\\update.dat");
}

// A megabyte is 1000000 bytes here, not 1048576, and the result is text without a unit.
TEST(Megabytes, AreMillionsOfBytesWithOneDecimalRounded) {
    EXPECT_EQ(megabytes(0), "0.0");
    // The border of rounding: 0.049999 goes down to 0.0, while 50000 bytes, half of the last
    // decimal, go up to 0.1.
    EXPECT_EQ(megabytes(49999), "0.0");
    EXPECT_EQ(megabytes(50000), "0.1");
    EXPECT_EQ(megabytes(56455168), "56.5");
    // Far more than 32 bits can hold, so the size has to be counted in 64: 75797.450752 rounds to
    // 75797.5, written without separators between the thousands.
    EXPECT_EQ(megabytes(75797450752), "75797.5");
}

// ---------------------------------------------------------------- fitting

// Every character 10 pixels wide.
int ten_per_character(const char* text) { return 10 * static_cast<int>(std::string(text).size()); }

using Lines = std::vector<std::string>;

TEST(FitParagraphs, AnEmptyLineBetweenParagraphsWhenAllFits) {
    // The first paragraph is 14 characters, 140 pixels, and breaks after "bbbb". That makes 4
    // lines of text, and 2 empty ones bring them to the 6 allowed. With 5 lines one empty line
    // would still fit, but they are dropped together, so the spacing stays even.
    const Paragraphs paragraphs = {"aaaa bbbb cccc", "dd", "eeee"};
    // 100 pixels hold lines of up to 9 characters.
    EXPECT_EQ(fit_paragraphs(paragraphs, 100, 6, ten_per_character),
              (Lines{"aaaa bbbb", "cccc", "", "dd", "", "eeee"}));
    // One line fewer: the paragraphs close up.
    EXPECT_EQ(fit_paragraphs(paragraphs, 100, 5, ten_per_character),
              (Lines{"aaaa bbbb", "cccc", "dd", "eeee"}));
    // No paragraphs give no lines, not a single empty one.
    EXPECT_EQ(fit_paragraphs({}, 100, 5, ten_per_character), Lines{});
}

// Each line's paragraph, for whoever tells the paragraphs whole: the empty
// lines between them belong to none, an empty paragraph makes no line.
TEST(FitParagraphs, TellsWhichParagraphEachLineShows) {
    // The numbers count the paragraphs as passed in: "dd" is 2 and "eeee" 3, although paragraph 1
    // shows nothing. A caller can therefore use them as indexes into its own list.
    const Paragraphs paragraphs = {"aaaa bbbb cccc", "", "dd", "eeee"};
    std::vector<int> of;
    EXPECT_EQ(fit_paragraphs(paragraphs, 100, 6, ten_per_character, &of),
              (Lines{"aaaa bbbb", "cccc", "", "dd", "", "eeee"}));
    // One number for each line returned, with -1 at the two empty lines, so both lists can be
    // walked side by side.
    EXPECT_EQ(of, (std::vector<int>{0, 0, -1, 2, -1, 3}));
    // Cut short and closed up: the lines left still name their paragraphs.
    EXPECT_EQ(fit_paragraphs(paragraphs, 100, 2, ten_per_character, &of),
              (Lines{"aaaa b...", "dd"}));
    // The same vector was passed again and now holds 2 numbers instead of 6: each call replaces
    // what was there. The "eeee" paragraph found no room, so its number is missing too.
    EXPECT_EQ(of, (std::vector<int>{0, 2}));
}

// How lines are shared out when even the closed-up text is too long: the longest paragraph is cut
// first, so that the short ones, with the step to take, stay whole. Only when there are fewer
// lines than paragraphs are the last ones dropped.
TEST(FitParagraphs, TheLongestParagraphGivesWayAndEndsInDots) {
    // A long path, then the step and the log: the path loses lines.
    const Paragraphs paragraphs = {"/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "do this",
                                   "log: /x"};
    // Of the 4 lines the two short paragraphs take one each, which leaves 2 for the path. The dots
    // count towards the width: "aaaaaa..." is 9 characters, 90 pixels, the longest that fits into
    // 100.
    EXPECT_EQ(fit_paragraphs(paragraphs, 100, 4, ten_per_character),
              (Lines{"/aaaaaaaa", "aaaaaa...", "do this", "log: /x"}));
    // No room for every paragraph even at one line each: the first ones stay.
    EXPECT_EQ(fit_paragraphs(paragraphs, 100, 2, ten_per_character),
              (Lines{"/aaaaa...", "do this"}));
    // A field without room for a line gives an empty list, not a cut line that would stand outside
    // it.
    EXPECT_EQ(fit_paragraphs(paragraphs, 100, 0, ten_per_character), Lines{});
}

}  // namespace
