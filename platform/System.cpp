// Clocks, sleep, event wait, message boxes, the Alt+Enter key state and the quit signals, on
// SDL and POSIX.
#include "platform/System.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>

bool messageBoxesShown = true;

namespace {

volatile sig_atomic_t quitSignalled = 0;

void OnQuitSignal(int) {
    quitSignalled = 1;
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
    if (!messageBoxesShown) {
        return;
    }
    Uint32 flags = SDL_MESSAGEBOX_ERROR;
    if (kind == MB_KIND_EXCLAMATION) {
        flags = SDL_MESSAGEBOX_WARNING;
    } else if (kind == MB_KIND_INFORMATION) {
        flags = SDL_MESSAGEBOX_INFORMATION;
    }
    SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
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
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TakeQuitSignal() {
    if (quitSignalled == 0) {
        return false;
    }
    quitSignalled = 0;
    return true;
}
