// SPDX-License-Identifier: GPL-3.0-or-later
// Test support for running the real game binary as a player's desktop would: a private X
// server the test can end, a game folder of its own (its scripts, and a data folder that
// shows the built data plus the test's own files), the game process with its CPU time, and
// a watch on files the game opens, so a test can act at a known moment of a long step.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace gameprocess {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteWhole(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Xvfb on the first free display number, which it reports through a pipe once it accepts
// clients. Ended by the test (End) or, at the latest, when this object goes.
class PrivateDisplay {
public:
    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay() { Kill(SIGKILL); }

    bool Start(const char* screen) {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p = {fds[0], POLLIN, 0};
        const Clock::time_point start = Clock::now();
        while (SecondsSince(start) < 20.0 && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) > 0) {
                char c[16];
                const ssize_t n = read(fds[0], c, sizeof(c));
                if (n <= 0) {
                    break;
                }
                number.append(c, static_cast<size_t>(n));
            }
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            return false;
        }
        name = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    // Ends the server as a logout or a crashed display server would.
    void Kill(int signal) {
        if (pid > 0) {
            kill(pid, signal);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

    pid_t pid = -1;
    std::string name;   // ":N"
};

// The game's working folder: config.hbt, autoexec.hbt and data/. The data folder links every
// entry of the built data, so the test can add files of its own beside them.
class GameFolder {
public:
    GameFolder() {
        char pattern[] = "/tmp/halvek2_end_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        root = pattern;
        const fs::path built = fs::current_path() / "data";
        fs::create_directory(root / "data");
        for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
            fs::create_symlink(entry.path(), root / "data" / entry.path().filename());
        }
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;
    ~GameFolder() {
        std::error_code ignored;
        if (!root.empty()) {
            fs::remove_all(root, ignored);   // links are removed, never followed
        }
    }

    fs::path root;
};

// The game binary of the build folder (the tests' working directory), started in a folder
// with a display; standard error goes to a file there.
class GameProcess {
public:
    GameProcess() = default;
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    bool Start(const fs::path& folder, const std::string& display) {
        const std::string binary = (fs::current_path() / "halvek2").string();
        if (!fs::exists(binary)) {
            return false;
        }
        errorFile = folder / "stderr.txt";
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0) {
                _exit(127);
            }
            const int out = open(stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(), O_WRONLY);
            const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(errors, STDERR_FILENO);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("GALLIUM_DRIVER", "llvmpipe", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            // Two bake workers: enough to show a pool, without crowding the tests beside it.
            setenv("HALVEK_JOBS", "2", 1);
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid > 0;
    }

    // True while one of the process's threads has this name.
    bool HasThread(const std::string& name) const {
        std::error_code error;
        const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
        for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
            std::string comm = ReadWhole(task.path() / "comm");
            if (!comm.empty() && comm.back() == '\n') {
                comm.pop_back();
            }
            if (comm == name) {
                return true;
            }
        }
        return false;
    }

    // Waits until a thread of this name runs; false after `seconds` or once the process ended.
    bool WaitForThread(const std::string& name, double seconds) {
        const Clock::time_point start = Clock::now();
        while (!HasThread(name)) {
            if (SecondsSince(start) > seconds || !Running()) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Seconds of CPU the process has used so far, all its threads together.
    double CpuSeconds() const {
        const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            return 0.0;
        }
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        unsigned long long user = 0;
        unsigned long long system = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) {
                user = std::stoull(field);
            } else if (i == 15) {
                system = std::stoull(field);
            }
        }
        return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    // True until the process has ended. It has ended once its main thread has exited (every
    // other thread is then being taken down by the kernel, and runs no more of its code): on a
    // busy machine the last of them, such as Mesa's shader-cache writer of the lowest priority,
    // can wait seconds for the processor before the status can be collected, so the time of
    // the end is taken from the main thread.
    bool Running() {
        if (pid <= 0) {
            return false;
        }
        rusage usage = {};
        pid_t got = wait4(pid, &status, WNOHANG, &usage);
        if (got == 0 && MainThreadEnded()) {
            endedAt = Clock::now();
            got = wait4(pid, &status, 0, &usage);
        }
        if (got == pid) {
            if (endedAt == Clock::time_point()) {
                endedAt = Clock::now();
            }
            totalCpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            pid = -1;
            return false;
        }
        return true;
    }

    // Waits until the process has ended; false when it is still running after `seconds`.
    bool WaitForEnd(double seconds) {
        const Clock::time_point start = Clock::now();
        while (Running()) {
            if (SecondsSince(start) > seconds) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    pid_t pid = -1;
    int status = 0;          // wait status once ended
    double totalCpu = 0.0;   // seconds of CPU over the whole run, once ended
    Clock::time_point endedAt;   // when the end was seen, once ended
    fs::path errorFile;
    fs::path stdoutPath;  // where standard output goes (a FIFO the test holds); /dev/null when empty

private:
    // The main thread has exited: the process's state is zombie (or dead).
    bool MainThreadEnded() const {
        const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size()) {
            return false;
        }
        const char state = stat[close + 2];
        return state == 'Z' || state == 'X';
    }
};

// Reports the opens of files in one folder (inotify), so a test knows when the game has
// reached a step that reads a given file.
class OpenWatch {
public:
    explicit OpenWatch(const fs::path& folder) {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0) {
            inotify_add_watch(fd, folder.c_str(), IN_OPEN);
        }
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    ~OpenWatch() {
        if (fd >= 0) {
            close(fd);
        }
    }

    // Opens seen so far of files whose name begins with `prefix`.
    int Opens(const std::string& prefix) {
        Drain();
        return Seen(prefix);
    }

    // Waits until `count` opens of files whose name begins with `prefix` have been seen since
    // the watch began; false after `seconds`.
    bool WaitForOpens(const std::string& prefix, int count, double seconds) {
        const Clock::time_point start = Clock::now();
        while (Seen(prefix) < count) {
            if (SecondsSince(start) > seconds) {
                return false;
            }
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                Drain();
            }
        }
        return true;
    }

private:
    int Seen(const std::string& prefix) const {
        int n = 0;
        for (const std::string& name : opened) {
            n += name.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        }
        return n;
    }

    void Drain() {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof(buffer));
            if (got <= 0) {
                return;
            }
            for (ssize_t at = 0; at < got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    opened.emplace_back(event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd = -1;
    std::vector<std::string> opened;
};

}  // namespace gameprocess
