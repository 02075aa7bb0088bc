// SPDX-License-Identifier: GPL-3.0-or-later
// The private X server and window manager of the window-shape tests, as a GoogleTest
// environment registered when the program starts.
#include "PrivateDisplay.h"

#include "platform/Renderer.h"

#include <gtest/gtest.h>
// After GoogleTest: the X11 headers it brings define None, which GoogleTest also names.
#include <SDL_syswm.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool ready = false;

// Starts a program with its output discarded; it is ended with this process if the tests
// die first.
pid_t Spawn(const char* const argv[], int keepOpen) {
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        for (int fd = 3; fd < 256; ++fd) {
            if (fd != keepOpen) {
                close(fd);
            }
        }
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    return pid;
}

void Stop(pid_t* pid) {
    if (*pid > 0) {
        kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
        *pid = 0;
    }
}

// The display number Xvfb writes to the descriptor it was given, once it accepts clients.
bool ReadDisplayNumber(int fd, std::string* number) {
    char c = 0;
    while (read(fd, &c, 1) == 1) {
        if (c == '\n') {
            return !number->empty();
        }
        *number += c;
    }
    return false;
}

class PrivateDisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const std::string screen =
            std::to_string(kDesktopWidth) + "x" + std::to_string(kDesktopHeight) + "x24";
        const char* const xvfb[] = {"Xvfb",     "-displayfd", fd.c_str(), "-screen", "0",
                                    screen.c_str(), "-nolisten", "tcp",    "-noreset", nullptr};
        server = Spawn(xvfb, fds[1]);
        close(fds[1]);
        std::string number;
        const bool started = server > 0 && ReadDisplayNumber(fds[0], &number);
        close(fds[0]);
        if (!started) {
            Stop(&server);
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        const char* const openbox[] = {"openbox", "--sm-disable", nullptr};
        manager = Spawn(openbox, -1);
        // The window manager is up when it answers wmctrl. A busy machine may take a while
        // to start it; a minute is far more than it needs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ready && std::chrono::steady_clock::now() < end) {
            ready = RunOnDisplay("wmctrl -m");
            if (!ready) {
                usleep(10000);
            }
        }
    }

    void TearDown() override {
        // SDL lets go of the display before the server goes.
        renderer.Destroy();
        SDL_Quit();
        ready = false;
        Stop(&manager);
        Stop(&server);
    }

private:
    pid_t server = 0;
    pid_t manager = 0;
};

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);

}  // namespace

bool PrivateDisplayReady() {
    return ready;
}

bool RunOnDisplay(const std::string& command) {
    // A tool that waits for something the server never sends (xdotool's --sync on a pointer
    // already where it is sent) fails after ten seconds instead of holding the test.
    const std::string quiet = "timeout 10 " + command + " >/dev/null 2>&1";
    return std::system(quiet.c_str()) == 0;
}

bool PumpUntil(const std::function<bool()>& condition, uint32_t timeoutMs) {
    const uint32_t start = SDL_GetTicks();
    while (!condition()) {
        if (SDL_GetTicks() - start > timeoutMs) {
            return false;
        }
        while (PumpMessage() != PUMP_EMPTY) {
        }
        SDL_Delay(5);
    }
    return true;
}

unsigned long XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return static_cast<unsigned long>(info.info.x11.window);
}
