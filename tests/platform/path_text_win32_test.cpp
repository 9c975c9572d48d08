// The wide form the file system calls get: absolute paths in the "\\?\" form
// the system does not reinterpret (a name ending in a space or a dot stays
// as it is), '\' throughout, "." and ".." resolved.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/path_text.h"

namespace {

TEST(PathToWide, GivesTheSystemAFormItDoesNotReinterpret) {
    struct Case {
        const char* path;
        const wchar_t* wide;
    };
    const Case cases[] = {
        {"C:\\Games\\Stadiora\\st0102.exe", L"\\\\?\\C:\\Games\\Stadiora\\st0102.exe"},
        {"C:\\Games\\Stadiora /data/ger.lng", L"\\\\?\\C:\\Games\\Stadiora \\data\\ger.lng"},
        {"C:/Games/Stadiora.", L"\\\\?\\C:\\Games\\Stadiora."},
        {"c:\\Games\\\\x\\.\\y\\..\\z\\", L"\\\\?\\c:\\Games\\x\\z"},
        {"C:\\..\\Games", L"\\\\?\\C:\\Games"},
        {"C:\\", L"\\\\?\\C:\\"},
        {"\\\\server\\share\\..\\..\\Games", L"\\\\?\\UNC\\server\\share\\Games"},
        {"\\\\?\\C:\\Games\\Stadiora ", L"\\\\?\\C:\\Games\\Stadiora "},
        {"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},
        {"update.dat", L"update.dat"},
        {"data/ger.lng", L"data\\ger.lng"},
        {"C:", L"C:"},
        {"\\Games", L"\\Games"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::wstring wide;
        ASSERT_TRUE(platform::win32::path_to_wide(c.path, wide));
        EXPECT_EQ(wide, c.wide);
    }
    std::wstring wide;
    EXPECT_FALSE(platform::win32::path_to_wide("C:\\\xFF", wide));
    EXPECT_TRUE(wide.empty());
}

TEST(PathToWide, PlainAndTextFormsAddNothing) {
    std::wstring wide;
    ASSERT_TRUE(platform::win32::path_to_plain_wide("C:/Games/Stadiora /readme.txt", wide));
    EXPECT_EQ(wide, L"C:\\Games\\Stadiora \\readme.txt");
    ASSERT_TRUE(platform::win32::text_to_wide("Software\\Quillmoor Ltd/x", wide));
    EXPECT_EQ(wide, L"Software\\Quillmoor Ltd/x");
}

}  // namespace
