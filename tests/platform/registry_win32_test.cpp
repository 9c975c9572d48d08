// Windows only: the system registry as the program uses it, inside the
// test's own redirected HKEY_LOCAL_MACHINE.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/program.h"
#include "support/system.h"

namespace {

constexpr const char* KEY = "Software\\Quillmoor Ltd\\Stadiora 01-02";
constexpr const wchar_t* WIDE_KEY = L"Software\\Quillmoor Ltd\\Stadiora 01-02";
constexpr const wchar_t* WOW64_KEY = L"Software\\Wow6432Node\\Quillmoor Ltd\\Stadiora 01-02";

class SystemRegistry : public ::testing::Test {
protected:
    testing_support::TempFolder unused;
    testing_support::ScopedRegistry registry{unused.path()};

    // Stores raw bytes of any type, as another program might have.
    static void store(const wchar_t* key_path, const wchar_t* name, DWORD type, const void* data,
                      DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // The raw bytes and type of a value; empty when missing.
    static std::vector<BYTE> load(const wchar_t* key_path, const wchar_t* name, DWORD& type) {
        std::vector<BYTE> data(1024);
        DWORD size = static_cast<DWORD>(data.size());
        if (RegGetValueW(HKEY_LOCAL_MACHINE, key_path, name, RRF_RT_ANY | RRF_NOEXPAND, &type,
                         data.data(), &size) != ERROR_SUCCESS)
            return {};
        data.resize(size);
        return data;
    }

    static bool key_exists(const wchar_t* key_path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    // The text read with a 200-byte buffer, or "<none>" when the read failed
    // (and then the buffer must be untouched).
    static std::string read(const char* name) {
        std::string buffer(200, '#');
        if (!platform::read_machine_value(KEY, name, buffer.data(), buffer.size())) {
            EXPECT_EQ(buffer, std::string(200, '#')) << "changed by a failed read";
            return "<none>";
        }
        return buffer.c_str();
    }
};

// Texts are held as UTF-8, so any text the registry holds comes back whole,
// whatever the system's code page.
TEST_F(SystemRegistry, TextIsStoredAsRegSzWithItsTerminator) {
    const char* const held =
        "Version 3.9.68 (\xC3\x89t\xC3\xA9 \xD0\x98 \xE3\x82\xB2 \xF0\x9D\x84\x9E)";
    ASSERT_TRUE(platform::write_machine_value(KEY, "Version", held));
    DWORD type = 0;
    const std::vector<BYTE> data = load(WIDE_KEY, L"Version", type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    const std::wstring expected = L"Version 3.9.68 (\u00C9t\u00E9 \u0418 \u30B2 \U0001D11E)";
    ASSERT_EQ(data.size(), (expected.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(data.data())), expected);
    EXPECT_EQ(read("Version"), held);
    // Bytes that are not UTF-8 name nothing the registry could hold.
    EXPECT_FALSE(platform::write_machine_value(KEY, "Version", "Version \xE9"));
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

struct StoredValue {
    const char* label;
    DWORD type;
    std::wstring bytes_as_text;  // stored without a terminator unless it holds one
    std::string expected;
};

TEST_F(SystemRegistry, ValuesAreReadOnlyWhenTheyAreTextThatFits) {
    const StoredValue cases[] = {
        {"terminated", REG_SZ, std::wstring(L"abc") + L'\0', "abc"},
        {"unterminated", REG_SZ, L"abc", "abc"},
        {"text ends at the first NUL", REG_SZ, std::wstring(L"ab") + L'\0' + L"cd", "ab"},
        {"199 characters", REG_SZ, std::wstring(199, L'x') + L'\0', std::string(199, 'x')},
        {"199 unterminated", REG_SZ, std::wstring(199, L'x'), std::string(199, 'x')},
        {"200 characters", REG_SZ, std::wstring(200, L'x') + L'\0', "<none>"},
        {"200 unterminated", REG_SZ, std::wstring(200, L'x'), "<none>"},
        {"not text", REG_BINARY, std::wstring(L"abc") + L'\0', "<none>"},
        {"a number", REG_DWORD, L"ab", "<none>"},
        {"outside the code page", REG_SZ, std::wstring(L"\u4E2D") + L'\0', "\xE4\xB8\xAD"},
        {"beyond U+FFFF", REG_SZ, std::wstring(L"\U0001D11E") + L'\0', "\xF0\x9D\x84\x9E"},
        {"an unpaired surrogate", REG_SZ, std::wstring(1, wchar_t(0xD800)) + L'\0', "\xED\xA0\x80"},
        // The limit counts the bytes of the UTF-8 form: two for each é.
        {"199 bytes of UTF-8", REG_SZ, std::wstring(99, L'\u00E9') + L"x" + L'\0',
         repeated("\xC3\xA9", 99) + "x"},
        {"200 bytes of UTF-8", REG_SZ, std::wstring(100, L'\u00E9') + L'\0', "<none>"},
        {"expanded", REG_EXPAND_SZ, std::wstring(L"%SystemDrive%\\Games") + L'\0', "C:\\Games"},
        // The limit holds for the expanded text, not the stored one.
        {"expanded to 199 bytes", REG_EXPAND_SZ,
         std::wstring(L"%SystemDrive%") + std::wstring(197, L'x') + L'\0',
         "C:" + std::string(197, 'x')},
        {"expanded to 200 bytes", REG_EXPAND_SZ,
         std::wstring(L"%SystemDrive%") + std::wstring(198, L'x') + L'\0', "<none>"},
        {"several strings", REG_MULTI_SZ, std::wstring(L"abc") + L'\0' + L'\0', "<none>"},
    };
    for (const StoredValue& c : cases) {
        SCOPED_TRACE(c.label);
        store(WIDE_KEY, L"Location", c.type, c.bytes_as_text.data(),
              static_cast<DWORD>(c.bytes_as_text.size() * sizeof(wchar_t)));
        EXPECT_EQ(read("Location"), c.expected);
    }
    // An odd number of bytes: the system ends the text after the last byte,
    // so the half character's byte reads as a whole one.
    store(WIDE_KEY, L"Location", REG_SZ, "a\0b", 3);
    EXPECT_EQ(read("Location"), "ab");
}

// A 32-bit game's installer wrote its key into the 32-bit view; a 64-bit
// program finds it there when its own view has none, and writes it there.
TEST_F(SystemRegistry, AKeyOnlyInThe32BitViewIsUsedThere) {
    const std::wstring location = std::wstring(L"C:\\Games\\Stadiora") + L'\0';
    store(WOW64_KEY, L"Location", REG_SZ, location.data(),
          static_cast<DWORD>(location.size() * sizeof(wchar_t)));
    EXPECT_EQ(read("Location"), "C:\\Games\\Stadiora");
    ASSERT_TRUE(platform::write_machine_value(KEY, "Version", "2"));
    DWORD type = 0;
    EXPECT_FALSE(load(WOW64_KEY, L"Version", type).empty());
    EXPECT_FALSE(key_exists(WIDE_KEY));

    // Once the program's own view has the key, that one counts.
    const std::wstring own = std::wstring(L"D:\\Stadiora") + L'\0';
    store(WIDE_KEY, L"Location", REG_SZ, own.data(),
          static_cast<DWORD>(own.size() * sizeof(wchar_t)));
    EXPECT_EQ(read("Location"), "D:\\Stadiora");
    EXPECT_EQ(read("Version"), "<none>");
}

TEST_F(SystemRegistry, ANewKeyGoesIntoTheProgramsOwnView) {
    ASSERT_TRUE(platform::write_machine_value(KEY, "Version", "1"));
    EXPECT_TRUE(key_exists(WIDE_KEY));
    EXPECT_FALSE(key_exists(WOW64_KEY));
    EXPECT_FALSE(platform::write_machine_value("", "Version", "1"));  // never the root itself
}

}  // namespace
