// SPDX-License-Identifier: GPL-3.0-or-later
// Every reader of the game fed the shapes a file can take that are not the file it wants: a
// sparse file of gigabytes, a FIFO nobody writes, a link to /dev/zero and a folder. Each read
// runs in a child process of its own, which reports how long the read took, how far its peak
// memory rose and what the console said; a read that hangs is ended by the parent. Every one
// must end within a second (a generous bound: a hang or a read of gigabytes is what it
// catches) with a console line naming the file, having used no more than 16 MB of memory.
#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "core/DemoCommands.h"
#include "core/UserFiles.h"
#include "formats/PackageWriter.h"
#include "resources/PackageFormat.h"
#include "resources/PackageSystem.h"
#include "world/FlareList.h"
#include "world/Location.h"
#include "world/Model.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kReadBound = 1.0;        // seconds a read may take
constexpr long kMemoryBoundKb = 16 * 1024;  // peak memory it may add
constexpr int kHangMs = 10000;            // a child silent this long is hung, and killed

enum Shape { SPARSE_LARGE, FIFO, DEV_ZERO_LINK, FOLDER };

const char* ShapeName(Shape shape) {
    switch (shape) {
    case SPARSE_LARGE:
        return "a sparse 3 GB file";
    case FIFO:
        return "a FIFO";
    case DEV_ZERO_LINK:
        return "a link to /dev/zero";
    default:
        return "a folder";
    }
}

// One reader of the game: where its file lies (from the game's folder), how it is read, and
// what its console line names.
struct Reader {
    const char* label;
    const char* path;
    void (*read)();
    const char* names;
};

const Reader kReaders[] = {
    {"model", "data/x.hmd", [] { Model().Load(&packageSystem, "x.hmd"); }, "x.hmd"},
    {"location", "data/levels/x.hlc",
     [] { std::make_unique<Location>()->Load(&packageSystem, "levels\\x.hlc"); }, "x.hlc"},
    {"picture", "data/x.tga", [] { packageSystem.ReadFile("x.tga", kMaxPictureFileBytes); },
     "x.tga"},
    {"flare list", "data/x.hfl", [] { FlareList().Load(&packageSystem, "x.hfl"); }, "x.hfl"},
    {"sample", "data/sound/x.wav",
     [] { soundSystem.LoadSample(&packageSystem, "sound\\x.wav", 1); }, "x.wav"},
    {"music", "data/sound/x.ogg", [] { MusicTrack().Open(&packageSystem, "sound\\x.ogg"); },
     "x.ogg"},
    {"piano roll", "data/piano.hpr",
     [] { packageSystem.ReadFile("piano.hpr", kMaxPianoRollFileBytes); }, "piano.hpr"},
    {"package", "data/x.hpk", [] { packageSystem.ReadFile("inside.bin"); }, ""},
    {"demo", "demos/x.hdm", [] { RunCommand("DEMO_PLAY x"); }, "x.hdm"},
    {"configuration", "config.hbt", [] { RunScript("config.hbt", 0, FILE_NO_LINKS); },
     "config.hbt"},
    {"start-up script", "autoexec.hbt", [] { RunScript("autoexec.hbt", 0); }, "autoexec.hbt"},
};

// What a child reports of its read.
struct Outcome {
    bool ended = false;
    double seconds = 0.0;
    long growthKb = 0;
    std::string lines;  // the console's lines, oldest first, one per line
};

long PeakKb() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A package whose one entry, the name asked for, claims 3.75 GB in a sparse file that long.
void WriteSparsePackage(const fs::path& path) {
    std::vector<uint8_t> bytes = EncodePackage({{"inside.bin", {'x'}}});
    const uint32_t claimed = 0xF0000000u;
    for (int i = 0; i < 4; ++i) {
        bytes[kPackageHeaderSize + kPackageEntryNameSize + 1 + i] =
            static_cast<uint8_t>(claimed >> (8 * i));
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(PackageDataStart(1) + claimed)), 0);
    close(fd);
}

void MakeShape(Shape shape, const Reader& reader, const fs::path& path) {
    fs::create_directories(path.parent_path());
    switch (shape) {
    case SPARSE_LARGE:
        if (std::strcmp(reader.label, "package") == 0) {
            WriteSparsePackage(path);
        } else {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);
            close(fd);
        }
        break;
    case FIFO:
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        break;
    case DEV_ZERO_LINK:
        fs::create_symlink("/dev/zero", path);
        break;
    case FOLDER:
        fs::create_directories(path);
        break;
    }
}

// The child: in the game's folder, reads and writes its report to the pipe.
[[noreturn]] void ReadInChild(const Reader& reader, const fs::path& game, int report) {
    if (chdir(game.c_str()) != 0) {
        _exit(2);
    }
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "data");
    std::snprintf(userFiles.demoFolder, sizeof userFiles.demoFolder, "demos/");
    commandRegistry.Add(&demoCommands);
    console.echo = 0;
    console.Clear();
    const long before = PeakKb();
    const auto start = std::chrono::steady_clock::now();
    reader.read();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string text = std::to_string(seconds) + " " + std::to_string(PeakKb() - before) + "\n";
    for (int i = kConsoleLines - 1; i >= 0; --i) {
        if (console.log[i][0] != '\0') {
            text += std::string(console.log[i]) + "\n";
        }
    }
    const ssize_t written = write(report, text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
}

Outcome ReadAs(const Reader& reader, const fs::path& game) {
    Outcome outcome;
    int fds[2];
    if (pipe(fds) != 0) {
        return outcome;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        ReadInChild(reader, game, fds[1]);
    }
    close(fds[1]);
    std::string text;
    pollfd wait = {fds[0], POLLIN, 0};
    for (;;) {
        if (poll(&wait, 1, kHangMs) <= 0) {
            kill(child, SIGKILL);  // hung: the parent ends it
            break;
        }
        char bytes[4096];
        const ssize_t got = read(fds[0], bytes, sizeof bytes);
        if (got <= 0) {
            break;
        }
        text.append(bytes, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return outcome;
    }
    const size_t firstLine = text.find('\n');
    if (std::sscanf(text.c_str(), "%lf %ld", &outcome.seconds, &outcome.growthKb) != 2 ||
        firstLine == std::string::npos) {
        return outcome;
    }
    outcome.ended = true;
    outcome.lines = text.substr(firstLine + 1);
    return outcome;
}

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/halvek2_hostile_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

TEST_F(HostileFiles, EveryReaderEndsPromptlyWithALineAndLittleMemory) {
    int folder = 0;
    for (const Shape shape : {SPARSE_LARGE, FIFO, DEV_ZERO_LINK, FOLDER}) {
        for (const Reader& reader : kReaders) {
            const fs::path game = root / std::to_string(folder++);
            MakeShape(shape, reader, game / reader.path);
            if (HasFatalFailure()) {
                return;
            }
            const std::string label = std::string(reader.label) + " as " + ShapeName(shape);
            const Outcome outcome = ReadAs(reader, game);
            ASSERT_TRUE(outcome.ended) << label << ": the read did not end";
            EXPECT_LT(outcome.seconds, kReadBound) << label;
            EXPECT_LE(outcome.growthKb, kMemoryBoundKb) << label;
            // The sparse package names the entry it cannot take, the others their file.
            const std::string names =
                reader.names[0] != '\0' ? reader.names
                                        : (shape == SPARSE_LARGE ? "inside.bin" : "x.hpk");
            EXPECT_NE(outcome.lines.find(names), std::string::npos)
                << label << ": no line names it:\n"
                << outcome.lines;
            std::error_code ignored;
            fs::remove_all(game, ignored);
        }
    }
}

}  // namespace
