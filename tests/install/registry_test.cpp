// The product's registry operations: every key below the company's path.
#include "install/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "support/file_content.h"
#include "support/program.h"
#include "support/system.h"

namespace {

// Written by bare key name, the value is first read back by its full path, so a prefix that
// registry_write and registry_read both got wrong would still be noticed.
TEST(Registry, TheProductOperationsUseTheCompanyPath) {
    testing_support::TempFolder root;
    testing_support::ScopedRegistry registry(root.path());
    ASSERT_TRUE(registry_write(PRODUCT_KEY_NAME, "Version", NEW_VERSION_TEXT));
    char buffer[200] = {};
    ASSERT_TRUE(platform::read_machine_value("Software\\Quillmoor Ltd\\Stadiora 01-02", "Version",
                                             buffer, sizeof buffer));
    EXPECT_STREQ(buffer, NEW_VERSION_TEXT);
    // Cleared so that text left from the first read cannot satisfy the second comparison.
    std::memset(buffer, 0, sizeof buffer);
    ASSERT_TRUE(registry_read(PRODUCT_KEY_NAME, "Version", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, NEW_VERSION_TEXT);
#ifndef _WIN32
    // Off Windows the key's last part is a .reg file in nested folders under root, holding the
    // value as name=text and a newline.
    EXPECT_EQ(
        testing_support::read_file(root / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg"),
        std::string("Version=") + NEW_VERSION_TEXT + "\n");
#endif
}

}  // namespace
