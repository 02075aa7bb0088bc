// SPDX-License-Identifier: GPL-3.0-or-later
// Clocks, sleep, event wait, message boxes, the Alt+Enter key state, the quit signals and the
// lost-display handler, on SDL, POSIX and Xlib.
#include "platform/System.h"

#include "base/StopRequest.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros (Bool, Status, None...) must not reach the headers above.
#include <X11/Xlib.h>

bool messageBoxesShown = true;

namespace {

volatile sig_atomic_t quitSignalled = 0;   // taken by the next PumpMessage
volatile sig_atomic_t endSignals = 0;      // a SIGTERM or SIGINT has been noted

void OnQuitSignal(int signal) {
    if (signal != SIGHUP) {
        if (endSignals != 0) {
            // Asked again while the normal end is under way: end now, as the default action
            // would have. The signal is blocked inside its handler, so it is taken on return.
            struct sigaction fallback = {};
            fallback.sa_handler = SIG_DFL;
            sigemptyset(&fallback.sa_mask);
            sigaction(signal, &fallback, nullptr);
            raise(signal);
            return;
        }
        endSignals = 1;
    }
    quitSignalled = 1;
    stopRequest.Raise();
}

void (*displayLostSave)() = nullptr;
volatile sig_atomic_t displayLost = 0;

void WriteError(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<size_t>(written);
    }
}

// Xlib calls this when the connection fails and would end the process with exit() on return,
// which runs the exit handlers; a teardown there that still talks to the display waits for
// ever. Nothing here talks to the display: the save reads the program's own state and writes
// a file.
int OnDisplayLost(Display* display) {
    if (displayLost == 0) {
        displayLost = 1;   // a failure inside the save comes back here and skips it
        if (displayLostSave != nullptr) {
            displayLostSave();
        }
    }
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    char line[256];
    std::snprintf(line, sizeof(line), "Halvek2: the connection to display %s was lost\n",
                  name != nullptr ? name : "");
    WriteError(line);
    _exit(kDisplayLostStatus);
}

}  // namespace

int PlatformClock(int query, uint64_t* value) {
    switch (query) {
    case CLOCK_FREQUENCY:
        *value = SDL_GetPerformanceFrequency();
        return 1;
    case CLOCK_COUNTER:
        *value = SDL_GetPerformanceCounter();
        return 1;
    case CLOCK_TICK_COUNT:
        // SDL_GetTicks is SDL's 32-bit millisecond count; it wraps like the system tick count.
        *value = SDL_GetTicks();
        return 1;
    default:
        return 0;
    }
}

void SleepMs(uint32_t milliseconds) {
    SDL_Delay(milliseconds);
}

void WaitForEvent(uint32_t timeoutMs) {
    if (timeoutMs == 0 || SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return;
    }
    // With a null event SDL only looks: the event stays queued for PumpMessage.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
}

void ShowMessageBox(const char* text, const char* caption, int kind) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (!messageBoxesShown) {
        return;
    }
    Uint32 flags = SDL_MESSAGEBOX_ERROR;
    if (kind == MB_KIND_EXCLAMATION) {
        flags = SDL_MESSAGEBOX_WARNING;
    } else if (kind == MB_KIND_INFORMATION) {
        flags = SDL_MESSAGEBOX_INFORMATION;
    }
    // SDL's box waits for its button inside a call that a signal cannot end (it forks a
    // process of its own for the box and waits for it again after every signal). The box runs
    // here in a child process group of its own instead, watched from this one: a quit signal
    // ends the whole group, SDL's process with it, and the game goes on to its end.
    const pid_t box = fork();
    if (box < 0) {
        SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
        return;
    }
    if (box == 0) {
        setpgid(0, 0);
        // The box goes when the game does, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            std::signal(signal, SIG_DFL);
        }
        const int shown = SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
        _exit(shown == 0 ? 0 : 1);
    }
    setpgid(box, box);  // from this side too, so the group exists before any kill below
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(box, &status, WNOHANG);
        if (done == box || (done < 0 && errno != EINTR)) {
            return;
        }
        if (quitSignalled != 0) {
            kill(-box, SIGKILL);
            waitpid(box, &status, 0);
            return;
        }
        usleep(10000);
    }
}

bool AltEnterDown() {
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    const bool alt = state[SDL_SCANCODE_LALT] || state[SDL_SCANCODE_RALT];
    const bool enter = state[SDL_SCANCODE_RETURN] || state[SDL_SCANCODE_KP_ENTER];
    return alt && enter;
}

void InstallQuitSignals() {
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits for the first to have been noted.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool TakeQuitSignal() {
    if (quitSignalled == 0) {
        return false;
    }
    quitSignalled = 0;
    return true;
}

void ForgetQuitSignals() {
    quitSignalled = 0;
    endSignals = 0;
    stopRequest.Clear();
}

void InstallDisplayLossHandler(void (*saveSettings)()) {
    displayLostSave = saveSettings;
    // Process-wide in Xlib: it covers every connection, SDL's and the GL driver's alike.
    XSetIOErrorHandler(OnDisplayLost);
}
