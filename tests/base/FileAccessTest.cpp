// SPDX-License-Identifier: GPL-3.0-or-later
// The shared file pieces: the aside writer (a fresh exclusive name beside the target, a link
// at the target replaced and never followed, nothing left behind by a failure, an existing
// file kept when asked), the bounded reader over every kind of file a name can hold, and the
// data-name rule.
#include "base/AsideWriter.h"
#include "base/BoundedRead.h"
#include "base/DataName.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A scratch folder for one test, removed however the test ends.
class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/halvek2_files_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::vector<std::string> Entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path root;
};

// ---- the aside writer ----------------------------------------------------------------------

using AsideWriterTest = Scratch;

TEST_F(AsideWriterTest, ReplacesTheTargetWholeWithTheUsersMode) {
    const fs::path target = root / "config.hbt";
    WriteAll(target, "old");
    chmod(target.c_str(), 0644);
    ASSERT_TRUE(WriteFileAside(target.c_str(), "new text", 8, kUserFileMode));
    EXPECT_EQ(ReadAll(target), "new text");
    struct stat info;
    ASSERT_EQ(lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Entries(root), std::vector<std::string>{"config.hbt"});
}

// A link planted at the target (or one the player made) is replaced by the new file: the file
// it pointed at is never written.
TEST_F(AsideWriterTest, ALinkAtTheTargetIsReplacedNotFollowed) {
    const fs::path victim = root / "victim";
    const fs::path target = root / "config.hbt";
    WriteAll(victim, "precious");
    fs::create_symlink(victim, target);
    ASSERT_TRUE(WriteFileAside(target.c_str(), "settings", 8, kUserFileMode));
    EXPECT_EQ(ReadAll(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadAll(target), "settings");
}

// Keeping an existing target: the write fails with EEXIST and what is there, a file or a
// link, stays exactly as it was; a free name is written.
TEST_F(AsideWriterTest, KeepExistingNeverReplaces) {
    const fs::path victim = root / "victim";
    WriteAll(victim, "precious");
    WriteAll(root / "taken.png", "first");
    fs::create_symlink(victim, root / "linked.png");
    for (const char* name : {"taken.png", "linked.png"}) {
        int error = 0;
        EXPECT_FALSE(WriteFileAside((root / name).c_str(), "second", 6, kUserFileMode,
                                    ASIDE_KEEP_EXISTING, &error))
            << name;
        EXPECT_EQ(error, EEXIST) << name;
    }
    EXPECT_EQ(ReadAll(root / "taken.png"), "first");
    EXPECT_TRUE(fs::is_symlink(root / "linked.png"));
    EXPECT_EQ(ReadAll(victim), "precious");
    ASSERT_TRUE(WriteFileAside((root / "free.png").c_str(), "third", 5, kUserFileMode,
                               ASIDE_KEEP_EXISTING));
    EXPECT_EQ(ReadAll(root / "free.png"), "third");
    EXPECT_EQ(Entries(root),
              (std::vector<std::string>{"free.png", "linked.png", "taken.png", "victim"}));
}

// Every way a write can fail leaves the target as it was and no aside file behind.
TEST_F(AsideWriterTest, AFailedWriteLeavesNothingBehind) {
    WriteAll(root / "kept", "old");
    fs::create_directories(root / "folder" / "inside");
    const struct {
        const char* label;
        fs::path target;
        int error;
    } cases[] = {
        {"a missing folder", root / "nowhere" / "file", ENOENT},
        {"a folder at the target", root / "folder", EISDIR},
        {"a path too long", root / std::string(kAsidePathBytes, 'p'), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        int error = 0;
        EXPECT_FALSE(WriteFileAside(c.target.c_str(), "x", 1, kUserFileMode, ASIDE_REPLACE, &error))
            << c.label;
        EXPECT_EQ(error, c.error) << c.label;
    }
    EXPECT_TRUE(fs::is_directory(root / "folder" / "inside"));
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"folder", "kept"}));
    EXPECT_EQ(ReadAll(root / "kept"), "old");
}

// A write that is begun and not committed (abandoned, or its writer goes out of scope) leaves
// the target alone and removes its aside file.
TEST_F(AsideWriterTest, AnUncommittedWriteIsAbandoned) {
    const fs::path target = root / "demo.hdm";
    WriteAll(target, "old");
    {
        AsideWriter writer;
        ASSERT_TRUE(writer.Begin(target.c_str(), kUserFileMode));
        ASSERT_TRUE(writer.Write("half", 4));
        EXPECT_EQ(Entries(root).size(), 2u) << "the aside file exists beside the target";
    }
    AsideWriter writer;
    ASSERT_TRUE(writer.Begin(target.c_str(), kUserFileMode));
    writer.Abandon();
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(Entries(root), std::vector<std::string>{"demo.hdm"});
    EXPECT_EQ(ReadAll(target), "old");
}

// ---- the bounded reader --------------------------------------------------------------------

using BoundedReadTest = Scratch;

struct ShapeCase {
    const char* label;
    const char* name;
    unsigned flags;
    FileReadStatus status;
    size_t bytes;  // read, when OK
};

// Every kind of thing a name can be, against a 100-byte limit: only regular files within the
// limit are read, a link only where links are allowed, and none of them blocks.
TEST_F(BoundedReadTest, ReadsOnlyRegularFilesWithinTheLimit) {
    WriteAll(root / "small", "hello");
    WriteAll(root / "empty", "");
    WriteAll(root / "exact", std::string(100, 'e'));
    WriteAll(root / "over", std::string(101, 'o'));
    {
        const int fd = open((root / "sparse").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);
        close(fd);
    }
    fs::create_directory(root / "folder");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", root / "zero");
    fs::create_symlink(root / "small", root / "link");
    fs::create_symlink(root / "gone", root / "dangling");
    const ShapeCase cases[] = {
        {"a small file", "small", 0, FILE_READ_OK, 5},
        {"an empty file", "empty", 0, FILE_READ_OK, 0},
        {"exactly the limit", "exact", 0, FILE_READ_OK, 100},
        {"one byte over", "over", 0, FILE_READ_TOO_LARGE, 0},
        {"a sparse 3 GB file", "sparse", 0, FILE_READ_TOO_LARGE, 0},
        {"a folder", "folder", 0, FILE_READ_NOT_REGULAR, 0},
        {"a FIFO", "fifo", 0, FILE_READ_NOT_REGULAR, 0},
        {"a link to /dev/zero", "zero", 0, FILE_READ_NOT_REGULAR, 0},
        {"a link to /dev/zero, no links", "zero", FILE_NO_LINKS, FILE_READ_LINK, 0},
        {"a link to a file", "link", 0, FILE_READ_OK, 5},
        {"a link to a file, no links", "link", FILE_NO_LINKS, FILE_READ_LINK, 0},
        {"a dangling link", "dangling", 0, FILE_READ_MISSING, 0},
        {"nothing", "missing", 0, FILE_READ_MISSING, 0},
        {"inside a file", "small/x", 0, FILE_READ_MISSING, 0},
    };
    for (const ShapeCase& c : cases) {
        std::vector<uint8_t> bytes(7, 1);
        const FileReadResult read =
            ReadBoundedFile((root / c.name).c_str(), 100, c.flags, &bytes);
        EXPECT_EQ(read.status, c.status) << c.label;
        EXPECT_EQ(bytes.size(), c.bytes) << c.label;
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadBoundedFile((root / "small").c_str(), 100, 0, &bytes).Ok());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
}

// A file whose size the system gives as 0 but which has bytes (a /proc file) is still read
// whole, and still no further than the limit.
TEST_F(BoundedReadTest, AFileOfNoStatedSizeIsReadUpToTheLimit) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadBoundedFile("/proc/self/status", 1 << 20, 0, &bytes).Ok());
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Name:"), std::string::npos);
    EXPECT_EQ(ReadBoundedFile("/proc/self/status", 16, 0, &bytes).status, FILE_READ_TOO_LARGE);
    EXPECT_TRUE(bytes.empty());
}

TEST(FileReadResult, SaysWhyInWords) {
    const struct {
        FileReadStatus status;
        int error;
        const char* text;
    } cases[] = {
        {FILE_READ_OK, 0, ""},
        {FILE_READ_MISSING, ENOENT, "is missing"},
        {FILE_READ_LINK, ELOOP, "is a link, which is not followed"},
        {FILE_READ_NOT_REGULAR, 0, "is not a regular file"},
        {FILE_READ_TOO_LARGE, 0, "is larger than 16777216 bytes"},
        {FILE_READ_FAILED, EACCES, "cannot be read: Permission denied"},
    };
    for (const auto& c : cases) {
        FileReadResult r;
        r.status = c.status;
        r.error = c.error;
        r.limit = 16777216;
        char buffer[96];
        EXPECT_STREQ(r.Text(buffer, sizeof buffer), c.text);
    }
}

// ---- data names ----------------------------------------------------------------------------

TEST(DataName, RefusesWhatCouldLeaveTheDataFolder) {
    const struct {
        const char* name;
        const char* fault;  // null: allowed
    } cases[] = {
        {"gui\\air.tga", nullptr},
        {"levels/01.hlc", nullptr},
        {"a..b\\..c\\d..", nullptr},
        {".\\texture.tga", nullptr},
        {"...\\x", nullptr},
        {"..\\..\\..\\outside\\secret.tga", "has a '..' part"},
        {"..\\..\\..\\..\\..\\etc\\passwd", "has a '..' part"},
        {"textures\\..\\..\\x.tga", "has a '..' part"},
        {"sub/../../x", "has a '..' part"},
        {"x\\..", "has a '..' part"},
        {"..", "has a '..' part"},
        {"\\etc\\passwd", "starts with a separator"},
        {"/etc/passwd", "starts with a separator"},
        {"C:\\Windows\\win.ini", "has a drive letter"},
        {"z:x", "has a drive letter"},
        {nullptr, "is empty"},
    };
    for (const auto& c : cases) {
        const char* fault = DataNameFault(c.name);
        if (c.fault == nullptr) {
            EXPECT_EQ(fault, nullptr) << c.name;
        } else {
            EXPECT_STREQ(fault, c.fault) << (c.name != nullptr ? c.name : "null");
        }
    }
}

}  // namespace
