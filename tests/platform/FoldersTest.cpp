// SPDX-License-Identifier: GPL-3.0-or-later
// Making the player's folders: every missing parent, mode 0700 for the new ones, a folder that
// is already there accepted, a path through a file refused.
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(MakeFolders, MakesEveryMissingParentAndAcceptsWhatExists) {
    char name[] = "/tmp/halvek2_folders_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string root = name;
    EXPECT_EQ(MakeFolders((root + "/a/b/c/").c_str()), 1);
    EXPECT_TRUE(fs::is_directory(root + "/a/b/c"));
    struct stat info;
    ASSERT_EQ(stat((root + "/a/b").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(MakeFolders((root + "/a/b").c_str()), 1);
    Write(root + "/file", "x");
    EXPECT_EQ(MakeFolders((root + "/file/sub").c_str()), 0);
    EXPECT_EQ(MakeFolders(""), 0);
    EXPECT_EQ(MakeFolders(nullptr), 0);
    fs::remove_all(root);
}

}  // namespace
