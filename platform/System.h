// The operating-system services the core uses outside the window itself: the two clocks the
// timer reads, a short sleep, waiting for the next event without taking it, message boxes,
// the asynchronous state of Alt and Enter, and turning SIGINT / SIGTERM into the quit event.
#pragma once

#include "base/Timer.h"

#include <cstdint>

// The real clock: SDL's performance counter and its 32-bit millisecond tick count.
// Returns 1 with *value set, 0 when the clock cannot be read.
int PlatformClock(int query, uint64_t* value);

void SleepMs(uint32_t milliseconds);

// Waits until an event is pending or the time-out passes; the event stays in the queue.
void WaitForEvent(uint32_t timeoutMs);

// Message box kinds: the icon shown beside the text.
enum MessageBoxKind {
    MB_KIND_ERROR = 0,        // plain error (start-up failure)
    MB_KIND_EXCLAMATION = 1,  // window and context creation failures
    MB_KIND_INFORMATION = 2,  // shutdown failures
};

// Shows a modal box with an OK button and also writes the text to standard error, so a
// failure without a display is still seen. Tests clear messageBoxesShown to keep only the
// standard-error line (a box would wait for a click that never comes).
void ShowMessageBox(const char* text, const char* caption, int kind);
extern bool messageBoxesShown;

// True while both Alt and Enter are held, as the keyboard reports it now.
bool AltEnterDown();

// SIGINT and SIGTERM end the program the normal way: the handler only notes the signal, and
// the next PumpMessage posts the quit event for it.
void InstallQuitSignals();
bool TakeQuitSignal();
