// FOLDER: the working folder captured once, composed with names by DATAFILE.
#include "render/folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "render/datafile.h"
#include "support/program.h"

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::WorkingFolder;

namespace {

std::string first_line(const FOLDER& folder, const std::string& name) {
    DATAFILE file;
    char text[16] = {};
    if (!file.open(&folder, name.c_str(), 0, DATAFILE_READ)) return "<not opened>";
    file.read_bytes(text, 5);
    return text;
}

TEST(Folder, HoldsTheWorkingFolderOfItsMakingWithoutTrailingSeparator) {
    TempFolder temp;
    fs::create_directory(temp / "later");
    std::ofstream(temp / "font.fnt") << "hello";
    std::ofstream(temp / "later" / "font.fnt") << "wrong";

    WorkingFolder working(temp.path());
    FOLDER folder;
    ASSERT_NE(folder.path(), nullptr);
    EXPECT_EQ(std::string(folder.path()), fs::current_path().string());
    EXPECT_NE(std::string(folder.path()).back(), '/');

    // A later change of the working folder does not move it.
    WorkingFolder moved(temp / "later");
    EXPECT_EQ(first_line(folder, "font.fnt"), "hello");
}

TEST(Folder, RootIsHeldEmptySoThatNamesComposeBelowIt) {
    TempFolder temp;
    std::ofstream(temp / "font.fnt") << "rooty";
    // The root of the temporary folder's drive on Windows ("C:" + "\\").
    const fs::path root = temp.path().root_path();
    WorkingFolder working(root);
    FOLDER folder;
    ASSERT_NE(folder.path(), nullptr);
    EXPECT_EQ(std::string(folder.path()), root.root_name().string());
    // "" + "/" + "tmp/.../font.fnt" is the absolute name.
    const std::string below_root = (temp / "font.fnt").string().substr(root.string().size());
    EXPECT_EQ(first_line(folder, below_root), "rooty");
}

TEST(Folder, FullNameMustFitFiveHundredBytes) {
    TempFolder temp;
    std::ofstream(temp / "f") << "fits!";
    WorkingFolder working(temp.path());
    FOLDER folder;
    const size_t folder_length = std::string(folder.path()).size();
    ASSERT_LT(folder_length + 10, FOLDER_PATH_SIZE);

    // "./" steps pad the name to an exact full length (terminator excluded).
    auto name_of_full_length = [&](size_t full) {
        std::string name = "f";
        const size_t padding = full - folder_length - 1 - name.size();
        std::string steps;
        while (steps.size() + 2 <= padding) steps += "./";
        if (steps.size() < padding) steps = "/" + steps;  // an odd byte: a doubled separator
        return steps + name;
    };
    EXPECT_EQ(first_line(folder, name_of_full_length(FOLDER_PATH_SIZE - 1)), "fits!");
    EXPECT_EQ(first_line(folder, name_of_full_length(FOLDER_PATH_SIZE)), "<not opened>");
    EXPECT_EQ(first_line(folder, std::string(2000, 'x')), "<not opened>");
}

}  // namespace
