// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration script written at exit: its lines with and without the optional ones,
// CR LF line ends, the atomic replacement and the folders it cannot be written to.
#include "core/ConfigSettings.h"

#include "base/Console.h"
#include "core/UserFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kStars = "//***********************************************************";
const std::string kCreated = "//Created by Halvek2. Do not modify as any changes may be lost";

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back("<unterminated>" + text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

ConfigSettings Typical() {
    ConfigSettings s;
    s.fullScreen = 1;
    s.vsync = 0;
    s.width = 1024;
    s.height = 768;
    s.screenEffect = 2;
    s.cameraPosition[0] = 1.5f;
    s.cameraPosition[1] = -20.125f;
    s.cameraPosition[2] = 300.0f;
    s.cameraRotation[0] = 10.0f;
    s.cameraRotation[1] = 359.999f;
    s.cameraRotation[2] = 0.0f;
    return s;
}

struct LinesCase {
    const char* label;
    int32_t debugOverlay;
    int32_t debugPage;
    uint32_t highScore;
    std::vector<std::string> tail;  // lines after the nine fixed ones
};

void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.label;
}

class ConfigLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ConfigLines, WritesTheSettingsAsCommands) {
    const LinesCase& lc = GetParam();
    ConfigSettings s = Typical();
    s.debugOverlay = lc.debugOverlay;
    s.debugPage = lc.debugPage;
    s.highScore = lc.highScore;
    char buffer[2048];
    const int length = FormatConfig(s, buffer, sizeof(buffer));
    ASSERT_GT(length, 0);
    const std::string text(buffer, static_cast<size_t>(length));
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "every line ends with CR LF";
    std::vector<std::string> expected = {kStars,
                                         kCreated,
                                         kStars,
                                         "VID_FULL 1",
                                         "VID_VSYNC 0",
                                         "VID_SIZE 1024,768",
                                         "VID_QUALITY 2",
                                         "CAMERA_POS 1.50,-20.12,300.00",
                                         "CAMERA_ROT 10.00,360.00,0.00"};
    expected.insert(expected.end(), lc.tail.begin(), lc.tail.end());
    EXPECT_EQ(SplitCrLf(text), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigLines,
    ::testing::Values(LinesCase{"NineLines", 0, 3, 0, {}},
                      // The debug switches are for one run: never saved.
                      LinesCase{"DebugNotSaved", 1, 3, 0, {}},
                      LinesCase{"HighScore", 0, 0, 12345, {"HIGHSCORE 12345"}},
                      LinesCase{"Both", 2, 4, 7, {"HIGHSCORE 7"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ConfigLines, TooSmallBufferFails) {
    char buffer[100];
    EXPECT_EQ(FormatConfig(Typical(), buffer, sizeof(buffer)), -1);
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("halvek_config_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "config.hbt";
    }
    void TearDown() override {
        chmod(folder.c_str(), 0755);
        fs::remove_all(folder);
    }
    void WriteOld() {
        std::ofstream(path, std::ios::binary) << "VID_SIZE 800,600\r\n";
    }
    fs::path folder;
    fs::path path;
};

TEST_F(ConfigFile, ReplacesTheOldFileWhole) {
    WriteOld();
    ASSERT_EQ(WriteConfigFile(path.c_str(), Typical()), 1);
    char buffer[2048];
    const int length = FormatConfig(Typical(), buffer, sizeof(buffer));
    EXPECT_EQ(ReadAll(path), std::string(buffer, static_cast<size_t>(length)));
    // Only the configuration is left: no temporary file.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(ConfigFile, MissingFolderWritesNothing) {
    const fs::path missing = folder / "nowhere" / "config.hbt";
    EXPECT_EQ(WriteConfigFile(missing.c_str(), Typical()), 0);
    EXPECT_FALSE(fs::exists(missing));
}

// The file is written aside under a fresh name made exclusively, so whatever someone put at
// a name the writer might use (the fixed "config.hbt.tmp" of old) neither blocks the write
// nor is touched by it.
TEST_F(ConfigFile, ThingsAtTheOldTemporaryNameAreLeftAlone) {
    WriteOld();
    fs::create_directory(folder / "config.hbt.tmp");
    ASSERT_EQ(WriteConfigFile(path.c_str(), Typical()), 1);
    EXPECT_TRUE(fs::is_directory(folder / "config.hbt.tmp"));
    EXPECT_TRUE(fs::is_empty(folder / "config.hbt.tmp"));
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"config.hbt", "config.hbt.tmp"}));
}

TEST_F(ConfigFile, UnreplaceableTargetLeavesNoTemporaryFile) {
    fs::create_directory(path);  // a folder where the file should be
    fs::create_directory(path / "inside");
    EXPECT_EQ(WriteConfigFile(path.c_str(), Typical()), 0);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"config.hbt"});
}

// Makes a folder unwritable for as long as it lives: by its permissions, or for root (whom
// permissions do not bind) by the file system's immutable flag, under which no name in the
// folder can be made, removed or replaced. Where neither holds, made() is false.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const fs::path& folder) : folder_(folder) {
        if (geteuid() != 0) {
            made_ = chmod(folder_.c_str(), 0555) == 0;
            return;
        }
        const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            made_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            immutable_ = made_;
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    ~UnwritableFolder() {
        if (!immutable_) {
            chmod(folder_.c_str(), 0755);
            return;
        }
        const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    bool made() const { return made_; }

private:
    fs::path folder_;
    bool made_ = false;
    bool immutable_ = false;
};

TEST_F(ConfigFile, ReadOnlyFolderKeepsTheOldFile) {
    WriteOld();
    UnwritableFolder unwritable(folder);
    if (!unwritable.made()) {
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    }
    EXPECT_EQ(WriteConfigFile(path.c_str(), Typical()), 0);
    EXPECT_EQ(ReadAll(path), "VID_SIZE 800,600\r\n");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"config.hbt"});
}

// A writer killed at any step of the write (a process ended by SIGKILL cannot clean up) leaves
// the old file or the complete new one, never neither and never a mixture; a disk that fills
// up during the write (the temporary file on /dev/full) leaves the old file.
int killAtStep = 0;

void KillAtStep(int step) {
    if (step == killAtStep) {
        raise(SIGKILL);
    }
}

TEST_F(ConfigFile, InterruptedWriteLeavesTheOldOrTheNewFile) {
    char buffer[2048];
    const int length = FormatConfig(Typical(), buffer, sizeof(buffer));
    const std::string newText(buffer, static_cast<size_t>(length));
    const std::string oldText = "VID_SIZE 800,600\r\n";
    const struct {
        int step;
        bool newFile;
    } cases[] = {{CONFIG_STEP_OPENED, false}, {CONFIG_STEP_WRITTEN, false},
                 {CONFIG_STEP_FLUSHED, false}, {CONFIG_STEP_CLOSED, false},
                 {CONFIG_STEP_RENAMED, true}};
    for (const auto& c : cases) {
        WriteOld();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            killAtStep = c.step;
            configWriteProbe = KillAtStep;
            WriteConfigFile(path.c_str(), Typical());
            _exit(0);  // not reached: the probe kills the writer
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.step;
        EXPECT_EQ(ReadAll(path), c.newFile ? newText : oldText) << "killed at step " << c.step;
        // The next start (and the next write) recover: a left temporary file is replaced.
        ASSERT_EQ(WriteConfigFile(path.c_str(), Typical()), 1) << c.step;
        EXPECT_EQ(ReadAll(path), newText) << c.step;
    }
}

// A disk that fills up during the write: the writer runs in a child whose files may grow to 16
// bytes only (RLIMIT_FSIZE, as a full disk refuses the write), so the text cannot be written.
// The old file stays whole and nothing else is left in the folder.
TEST_F(ConfigFile, FullDiskKeepsTheOldFile) {
    WriteOld();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small = {16, 16};
        setrlimit(RLIMIT_FSIZE, &small);
        const int written = WriteConfigFile(path.c_str(), Typical());
        _exit(written == 0 && configWriteError == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the write was refused for the file's size";
    EXPECT_EQ(ReadAll(path), "VID_SIZE 800,600\r\n");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"config.hbt"});
}

// A save that fails is not silent: one line naming the file and the reason, in the console
// and on standard error. The old file is kept.
TEST_F(ConfigFile, AFailedSaveSaysSo) {
    const fs::path missing = folder / "nowhere" / "config.hbt";
    std::snprintf(userFiles.configScript, sizeof userFiles.configScript, "%s", missing.c_str());
    console.Clear();
    ::testing::internal::CaptureStderr();
    const int saved = SaveConfiguration();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    userFiles = UserFiles();
    EXPECT_EQ(saved, 0);
    const std::string line =
        "Could not save the settings to " + missing.string() + ": No such file or directory";
    EXPECT_EQ(errors, line + "\n");
    std::string logged;
    for (int i = kConsoleLines - 1; i >= 0; --i) {
        logged += console.log[i];
    }
    EXPECT_EQ(logged, line);
}

}  // namespace
