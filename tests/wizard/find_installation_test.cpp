// Start-up through the language page to the page the registry leads to.
#include <string>

#include "case_names.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

// Drives the wizard from start-up against a prepared registry and checks where it lands: the ready
// page when every lookup succeeds, the not-installed page when one fails. The fixture's
// install_game() writes a whole installation, a test may then damage it, and start() runs the
// lookup, so the registry has to be set up before start(). Parameter tables supply the version
// strings and the faults. The last test goes back to the language page to show that the lookup
// runs afresh.
struct VersionCase {
    const char* stored;
    const char* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VersionCase; without it a failing case would print as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << '"' << c.stored << "\" shown as \"" << c.shown << '"';
}

class ShownVersion : public WizardTest, public ::testing::WithParamInterface<VersionCase> {};

// No click comes between start() and the checks, so reaching the ready page shows that the
// language page moved on unaided.
TEST_P(ShownVersion, LanguagePassesOnByItselfToReadyWithTheRegistryVersion) {
    install_game(GetParam().stored);
    start();
    EXPECT_EQ(updater().page, PAGE_READY);
    EXPECT_STREQ(updater().installed_version, GetParam().shown);
    EXPECT_STREQ(slot(6).text, GetParam().shown);
    // The lookup leaves the stored value alone.
    char stored[UPDATER_TEXT_SIZE] = {};
    ASSERT_TRUE(registry_read(PRODUCT_KEY_NAME, "Version", stored, sizeof stored));
    EXPECT_STREQ(stored, GetParam().stored);
    EXPECT_EQ(backend().title, MSG_TITLE[0]);
}

// Only the first "3.69" is replaced for display: "3.69 after 3.69" becomes "3.70 after 3.69".
// "Version 3.6.9" lacks that run of characters and stays as it is. An empty Version still counts
// as present and leads to the ready page.
INSTANTIATE_TEST_SUITE_P(Versions, ShownVersion,
                         ::testing::Values(VersionCase{"Version 3.69", "Version 3.70"},
                                           VersionCase{"3.69 after 3.69", "3.70 after 3.69"},
                                           VersionCase{"Version 3.6.9", "Version 3.6.9"},
                                           VersionCase{"", ""}),
                         [](const auto& case_info) { return identifier(case_info.param.stored); });

TEST_F(WizardTest, ReadyTakesTheFolderFromTheRegistry) {
    const fs::path folder = install_game();
    start();
    EXPECT_EQ(updater().page, PAGE_READY);
    EXPECT_EQ(std::string(updater().install_folder), folder.string());
}

enum class Fault { no_key, no_version, no_location, long_location, no_executable, location_199 };

// Serves both the failure output and the generated test names, which must be unique within the
// suite. A new Fault without a case here would be named "unknown".
const char* fault_name(Fault fault) {
    switch (fault) {
    case Fault::no_key: return "no_key";
    case Fault::no_version: return "no_version";
    case Fault::no_location: return "no_location";
    case Fault::long_location: return "long_location";
    case Fault::no_executable: return "no_executable";
    case Fault::location_199: return "location_199";
    }
    return "unknown";
}

void PrintTo(Fault fault, std::ostream* os) { *os << fault_name(fault); }

struct ExpectedCheck {
    LookupProblem problem;
    const char* first_words;  // of the explanation
};

// The results are function-local statics, so the returned reference stays valid after the call.
const ExpectedCheck& expected_check(Fault fault) {
    static const ExpectedCheck NO_KEY{LookupProblem::no_key,
                                      "The game's registry key is missing: "};
    static const ExpectedCheck NO_VERSION{LookupProblem::no_version,
                                          "The game's registry key holds no Version: "};
    static const ExpectedCheck NO_LOCATION{
        LookupProblem::no_location,
        "The game's registry key holds no Location (the game's folder): "};
    static const ExpectedCheck TOO_LONG{
        LookupProblem::location_too_long,
        "The game's folder (Location in the registry) is too long for the updater: "};
    static const ExpectedCheck NO_EXECUTABLE{
        LookupProblem::no_executable,
        "st0102.exe is not in the game's folder (Location in the registry): "};
    switch (fault) {
    case Fault::no_key: return NO_KEY;
    case Fault::no_version: return NO_VERSION;
    case Fault::no_location: return NO_LOCATION;
    case Fault::long_location: return TOO_LONG;
    case Fault::location_199:  // read whole; its folder just holds no game
    case Fault::no_executable: break;
    }
    return NO_EXECUTABLE;
}

class NotInstalled : public WizardTest, public ::testing::WithParamInterface<Fault> {};

// Starts from a complete installation and spoils one thing, so that the check under test is the
// one that fails.
TEST_P(NotInstalled, LeadsToNotInstalled) {
    const fs::path folder = install_game();
    switch (GetParam()) {
    case Fault::no_key: registry.clear(); break;
    // Clearing removes Version and Location together; writing Location back leaves the key present
    // with just Version absent.
    case Fault::no_version: {
        registry.clear();
        registry_write(PRODUCT_KEY_NAME, "Location", folder.string().c_str());
        break;
    }
    case Fault::no_location: {
        registry.clear();
        registry_write(PRODUCT_KEY_NAME, "Version", "Version 3.69");
        break;
    }
    // One character past the limit: 200 is refused, while the 199 of the next case is still read
    // whole.
    case Fault::long_location:
        registry_write(PRODUCT_KEY_NAME, "Location", std::string(200, 'a').c_str());
        break;
    case Fault::location_199:
        // Read whole, and the paths made from it have room: what fails is
        // that no game is there.
        registry_write(PRODUCT_KEY_NAME, "Location", std::string(199, 'a').c_str());
        break;
    case Fault::no_executable: fs::remove(folder / "st0102.exe"); break;
    }
    start();
    EXPECT_EQ(updater().page, PAGE_NOT_INSTALLED);
    EXPECT_STREQ(slot(5).text, MSG_NOT_INSTALLED[0]);
    // The page says which check failed, below its own two lines.
    const ExpectedCheck& check = expected_check(GetParam());
    EXPECT_EQ(updater().captured_failure.page, FailurePage::not_installed);
    EXPECT_EQ(updater().captured_failure.lookup, check.problem);
    std::string said;
    // The explanation is wrapped over several lines; joining them with spaces lets the expected
    // opening match wherever the wrap fell.
    for (const ExplanationLine& line : updater().explanation) said += line.text + " ";
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(said.rfind(check.first_words, 0), 0u) << said;
    ASSERT_FALSE(updater().explanation.empty());
    EXPECT_GT(updater().explanation.front().y, slot(6).y + 17);
    if (GetParam() == Fault::location_199) {
        EXPECT_EQ(std::string(updater().install_folder), std::string(199, 'a'));
    }
    // When no usable Location was read, the folder holds the default.
    if (GetParam() == Fault::long_location || GetParam() == Fault::no_key) {
        EXPECT_STREQ(updater().install_folder, DEFAULT_INSTALL_FOLDER);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, NotInstalled,
                         ::testing::Values(Fault::no_key, Fault::no_version, Fault::no_location,
                                           Fault::long_location, Fault::no_executable,
                                           Fault::location_199),
                         [](const auto& case_info) {
                             return std::string(fault_name(case_info.param));
                         });

TEST_F(WizardTest, BackOnReadyReadsTheRegistryAgain) {
    // Holds no "3.69", so the "3.70" expected at the end can come only from the second lookup.
    install_game("Version 3.9.60");
    start();
    // Stands in for a typed folder, which the second lookup must overwrite with the registry's
    // Location.
    std::snprintf(updater().install_folder, UPDATER_TEXT_SIZE, "%s", "/typed/elsewhere");
    registry_write(PRODUCT_KEY_NAME, "Version", "Version 3.69 again");

    ASSERT_TRUE(program.click_caption("< Back"));
    ASSERT_TRUE(program.run_until([&] { return updater().page == PAGE_READY; }, 3));
    EXPECT_STREQ(updater().installed_version, "Version 3.70 again");
    EXPECT_EQ(std::string(updater().install_folder), (game.path() / "Stadiora").string());
}

}  // namespace
}  // namespace wizard_test
