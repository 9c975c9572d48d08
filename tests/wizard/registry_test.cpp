// The rules for reading and writing values, and on Linux the registry kept
// as files: where keys live and their format.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "install/registry.h"
#include "platform/platform.h"
#include "support/program.h"
#include "support/system.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

constexpr const char* KEY = "Software\\Quillmoor Ltd\\Stadiora 01-02";

[[maybe_unused]] std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class Registry : public ::testing::Test {
protected:
    testing_support::TempFolder root;
    RegistryFolder registry{root.path()};
    fs::path key_file = root.path() / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg";

    std::string read(const char* name, size_t capacity = 200) {
        std::string buffer(capacity, '#');
        if (!platform::registry_read(KEY, name, buffer.data(), capacity)) return "<none>";
        return buffer.c_str();
    }
};

#ifndef _WIN32
TEST_F(Registry, AKeyIsATextFileOfNameValueLinesInItsFolders) {
    ASSERT_TRUE(platform::registry_write(KEY, "Version", "Version 3.69"));
    ASSERT_TRUE(platform::registry_write(KEY, "Location", "C:\\Games\\Stadiora"));
    ASSERT_TRUE(platform::registry_write(KEY, "Version", "Version 3.9.68"));
    EXPECT_EQ(read_file(key_file), "Version=Version 3.9.68\nLocation=C:\\\\Games\\\\Stadiora\n");
    // Nothing else is left beside it, such as a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(key_file.parent_path()), fs::directory_iterator()), 1);
}

#endif

TEST_F(Registry, AnyTextRoundTrips) {
    const std::string texts[] = {
        "",         "plain",         "back\\slash",   "new\nline",  "\\n not a newline",
        "a=b=c",    "trailing\\",    "\r\ncarriage", "\xE9t\xE9", std::string(500, 'x'),
    };
    for (const std::string& text : texts) {
        ASSERT_TRUE(platform::registry_write(KEY, "Value", text.c_str()));
        EXPECT_EQ(read("Value", 1000), text);
    }
    // Names with the characters the format uses.
    for (const char* name : {"a=b", "back\\slash", "two\nlines", "=", "\\n"}) {
        ASSERT_TRUE(platform::registry_write(KEY, name, name));
        EXPECT_EQ(read(name), name);
    }
    EXPECT_EQ(read("Value", 1000), texts[std::size(texts) - 1]);
}

TEST_F(Registry, AValueIsReadOnlyWhenItFitsWithItsTerminator) {
    ASSERT_TRUE(platform::registry_write(KEY, "Location", std::string(199, 'a').c_str()));
    EXPECT_EQ(read("Location"), std::string(199, 'a'));
    EXPECT_EQ(read("Location", 199), "<none>");
    ASSERT_TRUE(platform::registry_write(KEY, "Location", std::string(200, 'a').c_str()));
    EXPECT_EQ(read("Location"), "<none>");
}

TEST_F(Registry, ValueNamesIgnoreLetterCaseAndMissingOnesAreNotRead) {
    EXPECT_EQ(read("Version"), "<none>");  // no key
    ASSERT_TRUE(platform::registry_write(KEY, "Version", "1"));
    EXPECT_EQ(read("VERSION"), "1");
    EXPECT_EQ(read("Location"), "<none>");
    ASSERT_TRUE(platform::registry_write(KEY, "version", "2"));
    EXPECT_EQ(read("Version"), "2");
#ifndef _WIN32
    EXPECT_EQ(read_file(key_file), "version=2\n");
#endif
}

TEST_F(Registry, TheProductOperationsUseTheCompanyPath) {
    ASSERT_TRUE(registry_write(PRODUCT_KEY_NAME, "Version", NEW_VERSION_TEXT));
    char buffer[200] = {};
    ASSERT_TRUE(platform::registry_read(KEY, "Version", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, NEW_VERSION_TEXT);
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
    for (const char* key : {"", "Software\\..\\x", "Software\\\\x", "Software\\a/b", ".", "x\\"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(platform::registry_write(key, "Value", "1"));
    }
    EXPECT_FALSE(fs::exists(root.path() / "x.reg"));
}

TEST_F(Registry, AKeyThisUserMayNotChangeCannotBeOpened) {
    ASSERT_TRUE(platform::registry_write(KEY, "Version", "1"));
    fs::permissions(key_file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (!testing_support::running_as_root()) {
        EXPECT_EQ(read("Version"), "<none>");
        EXPECT_FALSE(platform::registry_write(KEY, "Version", "2"));
        return;
    }
    // Permissions do not bind root: check as an ordinary user, in a child.
    EXPECT_EXIT(
        {
            if (!testing_support::become_nobody()) std::_Exit(3);
            if (read("Version") != "<none>") std::_Exit(1);
            if (platform::registry_write(KEY, "Version", "2")) std::_Exit(2);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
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
    const Case cases[] = {
        {"reg", "data", "home", "reg"},
        {"", "data", "home", "data/updater/registry"},
        {nullptr, "data", "home", "data/updater/registry"},
        {nullptr, "", "home", "home/.local/share/updater/registry"},
        {nullptr, nullptr, "home", "home/.local/share/updater/registry"},
    };
    auto set = [&](const char* name, const char* value) {
        if (value == nullptr) unsetenv(name);
        else if (*value == '\0') setenv(name, "", 1);
        else setenv(name, (folder.path() / value).c_str(), 1);
    };
    RegistryFolder restore_registry(folder.path());
    const char* old_data = std::getenv("XDG_DATA_HOME");
    const std::string saved_data = old_data != nullptr ? old_data : "";
    const std::string saved_home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        set("UPDATER_REGISTRY", c.registry);
        set("XDG_DATA_HOME", c.data_home);
        set("HOME", c.home);
        ASSERT_TRUE(platform::registry_write("Key", "Value", "1"));
        EXPECT_TRUE(fs::exists(folder.path() / c.expected / "Key.reg")) << c.expected;
        fs::remove_all(folder.path() / c.expected);
    }
    if (old_data != nullptr) setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    setenv("HOME", saved_home.c_str(), 1);
}
#endif

}  // namespace
}  // namespace wizard_test
