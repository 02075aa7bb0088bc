// SPDX-License-Identifier: GPL-3.0-or-later
// Running the game as a program, as a player's shell would: a scratch folder of its own per
// test, the program started with chosen arguments, environment and working folder, waited
// for, or ended by a signal.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// The build folder: the game program, its data, the CPack configuration.
inline const std::string kBuild = HALVEK_BINARY_DIR;
inline const std::string kGame = kBuild + "/halvek2";

// A fresh folder under /tmp, removed with everything in it at the end of the test.
struct Scratch {
    std::string path;
    Scratch() {
        char name[] = "/tmp/halvek2_ship_XXXXXX";
        if (mkdtemp(name) != nullptr) {
            path = name;
        }
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string operator/(const std::string& leaf) const { return path + "/" + leaf; }
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// One environment change for the started program: a value, or unset when value is null.
struct EnvSetting {
    const char* name;
    const char* value;
};

// Starts the program with the arguments (args[0] is the program's path) in the folder, the
// environment changed as given; standard output and error go to the log file. -1 on failure.
inline pid_t StartProgram(const std::vector<std::string>& args, const std::string& folder,
                          const std::vector<EnvSetting>& env, const std::string& log) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
        close(out);
    }
    for (const EnvSetting& e : env) {
        if (e.value != nullptr) {
            setenv(e.name, e.value, 1);
        } else {
            unsetenv(e.name);
        }
    }
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    if (chdir(folder.c_str()) == 0) {
        execv(argv[0], argv.data());
    }
    _exit(127);
}

// The exit status once the program ends; -1 when it was ended by a signal, -2 when it was
// still running after the time-out (it is then killed).
inline int WaitForExit(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -2;
}

// True once the file exists with some bytes in it, false after the time-out.
inline bool WaitForFile(const std::string& path, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
        std::error_code ec;
        if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Runs the program to its end (at most a minute); its exit status as WaitForExit gives it.
inline int RunProgram(const std::vector<std::string>& args, const std::string& folder,
                      const std::vector<EnvSetting>& env, const std::string& log) {
    const pid_t pid = StartProgram(args, folder, env, log);
    return pid > 0 ? WaitForExit(pid, 60000) : -3;
}

// The configuration lines a start with no settings writes at exit.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}
