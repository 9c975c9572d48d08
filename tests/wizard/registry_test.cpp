// The rules for reading and writing values, and on Linux the registry kept
// as files: where keys live and their format.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install/registry.h"
#include "platform/platform.h"
#include "support/file_content.h"
#include "support/program.h"
#include "support/system.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

using testing_support::read_file;

// Each backslash separates one folder level. In the file form the last part becomes the file name
// with ".reg" added, which is the path key_file spells out below.
constexpr const char* KEY = "Software\\Quillmoor Ltd\\Stadiora 01-02";

class Registry : public ::testing::Test {
protected:
    // Declaration order matters: registry and key_file are both built from root's path, so root
    // has to come first, and being first it is also destroyed last.
    testing_support::TempFolder root;
    RegistryFolder registry{root.path()};
    fs::path key_file = root.path() / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg";

    std::string read(const char* name, size_t capacity = 200) {
        std::string buffer(capacity, '#');
        if (!platform::read_machine_value(KEY, name, buffer.data(), capacity)) return "<none>";
        return buffer.c_str();
    }
};

#ifndef _WIN32
TEST_F(Registry, AKeyIsATextFileOfNameValueLinesInItsFolders) {
    ASSERT_TRUE(platform::write_machine_value(KEY, "Version", "Version 3.69"));
    ASSERT_TRUE(platform::write_machine_value(KEY, "Location", "C:\\Games\\Stadiora"));
    // A second store of the same name replaces the value on its existing line, so Version stays
    // ahead of Location and appears once.
    ASSERT_TRUE(platform::write_machine_value(KEY, "Version", "Version 3.9.68"));
    // The C++ literal halves the backslashes once more: the value C:\Games has one backslash, and
    // the file holds two, since the format escapes it.
    EXPECT_EQ(read_file(key_file), "Version=Version 3.9.68\nLocation=C:\\\\Games\\\\Stadiora\n");
    // Nothing else is left beside it, such as a temporary file.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(key_file.parent_path()), fs::directory_iterator()), 1);
}

#endif

TEST_F(Registry, AnyTextRoundTrips) {
    // Each text strains one rule of the line format: a real newline would split the line, a
    // backslash followed by the letter n must not come back as a newline, a trailing backslash
    // must not swallow the line end, and only the first unescaped '=' may separate name from
    // value.
    std::vector<std::string> texts = {
        "",
        "plain",
        "back\\slash",
        "new\nline",
        "\\n not a newline",
        "a=b=c",
        "trailing\\",
        "\r\ncarriage",
        "\xC3\xA9t\xC3\xA9 \xF0\x9D\x84\x9E",
    };
    // Held as bytes, any bytes; held as UTF-8 (Windows), only UTF-8 is text.
    if (!platform::PATHS_ARE_UTF8) texts.push_back("\xE9t\xE9");
    // Longer than the 199 characters a default read can hold, which is why the reads of "Value"
    // ask for 1000.
    texts.push_back(std::string(500, 'x'));
    for (const std::string& text : texts) {
        ASSERT_TRUE(platform::write_machine_value(KEY, "Value", text.c_str()));
        EXPECT_EQ(read("Value", 1000), text);
    }
    // Names with the characters the format uses.
    for (const char* name : {"a=b", "back\\slash", "two\nlines", "=", "\\n"}) {
        // The name doubles as its own value, so a name that was cut or confused with another would
        // return the wrong text.
        ASSERT_TRUE(platform::write_machine_value(KEY, name, name));
        EXPECT_EQ(read(name), name);
    }
    // The oddly named values were added beside "Value" and must not have disturbed it: it still
    // holds the last text of the list, the 500 x's.
    EXPECT_EQ(read("Value", 1000), texts.back());
}

TEST_F(Registry, AValueIsReadOnlyWhenItFitsWithItsTerminator) {
    // The limit from both sides: 199 characters and the terminator fill 200 bytes exactly. The
    // same value fails with a capacity of 199, and a value of 200 characters would need 201. A
    // value that does not fit is refused as a whole, not cut short.
    ASSERT_TRUE(platform::write_machine_value(KEY, "Location", std::string(199, 'a').c_str()));
    EXPECT_EQ(read("Location"), std::string(199, 'a'));
    EXPECT_EQ(read("Location", 199), "<none>");
    ASSERT_TRUE(platform::write_machine_value(KEY, "Location", std::string(200, 'a').c_str()));
    EXPECT_EQ(read("Location"), "<none>");
}

TEST_F(Registry, ValueNamesIgnoreLetterCaseAndMissingOnesAreNotRead) {
    EXPECT_EQ(read("Version"), "<none>");  // no key
    ASSERT_TRUE(platform::write_machine_value(KEY, "Version", "1"));
    EXPECT_EQ(read("VERSION"), "1");
    EXPECT_EQ(read("Location"), "<none>");
    // A store under another letter case replaces the value instead of adding a second one, and the
    // line takes over the newest spelling of the name, as the file check below shows.
    ASSERT_TRUE(platform::write_machine_value(KEY, "version", "2"));
    EXPECT_EQ(read("Version"), "2");
#ifndef _WIN32
    EXPECT_EQ(read_file(key_file), "version=2\n");
#endif
}

TEST_F(Registry, TheProductOperationsUseTheCompanyPath) {
    // Written through the product function and read through the platform one with the full path,
    // then read back through the product function, so both directions are shown to reach the same
    // key.
    ASSERT_TRUE(registry_write(PRODUCT_KEY_NAME, "Version", NEW_VERSION_TEXT));
    char buffer[200] = {};
    ASSERT_TRUE(platform::read_machine_value(KEY, "Version", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, NEW_VERSION_TEXT);
    // Cleared so that the second comparison cannot pass on text left over from the first read.
    std::memset(buffer, 0, sizeof buffer);
    ASSERT_TRUE(registry_read(PRODUCT_KEY_NAME, "Version", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, NEW_VERSION_TEXT);
#ifndef _WIN32
    EXPECT_EQ(read_file(key_file), std::string("Version=") + NEW_VERSION_TEXT + "\n");
#endif
}

#ifndef _WIN32
// Files, permissions and the environment of the file registry.

TEST_F(Registry, KeysStayBelowTheRoot) {
    // Refused here are an empty key, a step to the parent folder, an empty part in the middle or
    // at the end, a forward slash inside a part, and a lone dot.
    for (const char* key : {"", "Software\\..\\x", "Software\\\\x", "Software\\a/b", ".", "x\\"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(platform::write_machine_value(key, "Value", "1"));
    }
    // Where "Software\..\x" would have landed had its parent step been followed.
    EXPECT_FALSE(fs::exists(root.path() / "x.reg"));
}

TEST_F(Registry, AKeyThisUserMayNotChangeCannotBeOpened) {
    ASSERT_TRUE(platform::write_machine_value(KEY, "Version", "1"));
    // Only the write bits go, so the file could still be opened for reading. The read below must
    // fail all the same: reading a value requires the right to change the key.
    fs::permissions(key_file,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // The direct check works only for an ordinary user. For root the same two steps run in the
    // child process of EXPECT_EXIT, so giving up root there leaves this process as it was. Its
    // exit code tells which step went wrong: 3 for the change of user, 1 for the read, 2 for the
    // write.
    if (!testing_support::running_as_root()) {
        EXPECT_EQ(read("Version"), "<none>");
        EXPECT_FALSE(platform::write_machine_value(KEY, "Version", "2"));
        return;
    }
    // Permissions do not bind root: check as an ordinary user, in a child.
    EXPECT_EXIT(
        {
            if (!testing_support::become_nobody()) std::_Exit(3);
            if (read("Version") != "<none>") std::_Exit(1);
            if (platform::write_machine_value(KEY, "Version", "2")) std::_Exit(2);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Key files edited by hand: storing a value changes its own line and
// nothing else, whatever else the file holds and however its lines end.
TEST_F(Registry, StoringAValueKeepsEveryOtherLineAsItWas) {
    struct Case {
        const char* what;
        std::string before;
        std::string after;  // once "Version" is stored as "2"
    };
    // A replaced line keeps its own end, even in a file of mixed ends, and a new line after CRLF
    // lines ends in CRLF. In the case ending in CR, no line feed follows, so the CR belongs to the
    // value. Closing that line with a bare line feed would turn the CR into part of the line end,
    // so CRLF is added and the value keeps its CR.
    const Case cases[] = {
        {"comments, sections, blank lines and hand-written backslashes",
         "; written by hand\n[Stadiora]\nVersion=1\n\nOther=C:\\Games\\Stadiora\nodd line\n",
         "; written by hand\n[Stadiora]\nVersion=2\n\nOther=C:\\Games\\Stadiora\nodd line\n"},
        {"CRLF line ends", "Version=1\r\nLocation=/games/st\r\n",
         "Version=2\r\nLocation=/games/st\r\n"},
        {"CRLF, a new value", "Location=/games/st\r\n", "Location=/games/st\r\nVersion=2\r\n"},
        {"last line without an end", "Location=/games/st", "Location=/games/st\nVersion=2\n"},
        {"last line without an end, its value ending in CR", "Location=/games/st\r",
         "Location=/games/st\r\r\nVersion=2\n"},
        {"mixed ends", "Version=1\nA=b\r\n", "Version=2\nA=b\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing has been stored through the registry yet in the first round, and opening a
        // stream does not create folders.
        fs::create_directories(key_file.parent_path());
        // Binary mode keeps the line ends as given, and opening truncates, so each case starts
        // from its own text. The temporary stream closes at the end of the statement, before the
        // registry reads the file.
        std::ofstream(key_file, std::ios::binary) << c.before;
        const std::string location = read("Location");
        ASSERT_TRUE(platform::write_machine_value(KEY, "Version", "2"));
        EXPECT_EQ(read_file(key_file), c.after);
        EXPECT_EQ(read("Location"), location);
        EXPECT_EQ(read("Version"), "2");
    }
}

TEST_F(Registry, ValuesReadFromHandWrittenFiles) {
    fs::create_directories(key_file.parent_path());
    std::ofstream(key_file, std::ios::binary)
        << "Location=/games/st0102\r\n"
        << "Path=C:\\Games\\Stadiora\\\n"  // backslashes that start no escape
        << "Escapes=a\\\\b\\nc\\rd\\=e\n"  // every escape the program writes
        << "Carriage=ends in CR\\r\r\n";
    // The CR before the line feed belongs to the line end, not to the value.
    EXPECT_EQ(read("Location"), "/games/st0102");
    // A backslash before G, before S or at the end of the line starts no escape and is kept as it
    // stands.
    EXPECT_EQ(read("Path"), "C:\\Games\\Stadiora\\");
    EXPECT_EQ(read("Escapes"), "a\\b\nc\rd=e");
    // The escaped \r is part of the value, while the real CR after it is part of the line end.
    EXPECT_EQ(read("Carriage"), "ends in CR\r");
    // A value ending in a carriage return still round-trips.
    ASSERT_TRUE(platform::write_machine_value(KEY, "Carriage", "again\r"));
    EXPECT_EQ(read("Carriage"), "again\r");
}

// A writer that dies while storing (here: its file size limit is hit while
// the new key is written) leaves its temporary file; the next writer clears it.
TEST_F(Registry, AWriterThatDiedWhileStoringLeavesNothingForGood) {
    ASSERT_TRUE(platform::write_machine_value(KEY, "Location", "/games/st0102"));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Eight bytes are fewer than "Location=" alone, so the child cannot finish writing the
        // key. Passing the limit raises SIGXFSZ, which ends the process in the middle of the
        // store.
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        platform::write_machine_value(KEY, "Version", "Version 3.9.68");
        // Reached only if the store survived the limit, and then the signal check in the parent
        // fails. _Exit runs no destructors, so the child cannot remove the folders the parent
        // still uses.
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const auto files_beside_key = [&] {
        return std::distance(fs::directory_iterator(key_file.parent_path()),
                             fs::directory_iterator());
    };
    ASSERT_EQ(files_beside_key(), 2);  // the key and the dead writer's file

    ASSERT_TRUE(platform::write_machine_value(KEY, "Version", "Version 3.9.68"));
    EXPECT_EQ(files_beside_key(), 1);
    // Location is still there because the dead writer had filled a separate file and never
    // replaced the key.
    EXPECT_EQ(read_file(key_file), "Location=/games/st0102\nVersion=Version 3.9.68\n");
}

// The root folder: the override, else the data folder of the XDG rules.
TEST(RegistryRoot, FollowsTheEnvironment) {
    testing_support::TempFolder folder;
    struct Case {
        const char* registry;  // null: unset
        const char* data_home;
        const char* home;
        fs::path expected;
    };
    // An empty variable counts as unset: an empty UPDATER_REGISTRY falls through to the data
    // folder, and an empty XDG_DATA_HOME to the one below HOME.
    const Case cases[] = {
        {"reg", "data", "home", "reg"},
        {"", "data", "home", "data/updater/registry"},
        {nullptr, "data", "home", "data/updater/registry"},
        {nullptr, "", "home", "home/.local/share/updater/registry"},
        {nullptr, nullptr, "home", "home/.local/share/updater/registry"},
    };
    // Places each value below the test's folder. The empty string is passed on as it is, since
    // joining it to the folder would give a path that is not empty.
    auto set = [&](const char* name, const char* value) {
        if (value == nullptr) unsetenv(name);
        else if (*value == '\0') setenv(name, "", 1);
        else setenv(name, (folder.path() / value).c_str(), 1);
    };
    RegistryFolder restore_registry(folder.path());
    const char* old_data = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the text getenv returned. Afterwards old_data only
    // tells whether the variable was set at all.
    const std::string saved_data = old_data != nullptr ? old_data : "";
    const std::string saved_home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        set("UPDATER_REGISTRY", c.registry);
        set("XDG_DATA_HOME", c.data_home);
        set("HOME", c.home);
        ASSERT_TRUE(platform::write_machine_value("Key", "Value", "1"));
        EXPECT_TRUE(fs::exists(folder.path() / c.expected / "Key.reg")) << c.expected;
        // Several cases expect the same folder, so a file left by one could make the next pass
        // without a write of its own.
        fs::remove_all(folder.path() / c.expected);
    }
    if (old_data != nullptr) setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    setenv("HOME", saved_home.c_str(), 1);
}
#endif

}  // namespace
}  // namespace wizard_test
