// SPDX-License-Identifier: GPL-3.0-or-later
// The operating-system services the core uses outside the window itself: the two clocks the
// timer reads, a short sleep, waiting for the next event without taking it, message boxes,
// the asynchronous state of Alt and Enter, turning SIGTERM / SIGINT / SIGHUP into the quit
// event, and ending the program when its display connection is lost.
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
// failure without a display is still seen. The box is shown by a child process while this
// one waits; a quit signal (InstallQuitSignals) ends the wait at once and the box with it.
// Call it while SDL's video is not running (the child must not share the display connection). Tests clear messageBoxesShown to keep only the
// standard-error line (a box would wait for a click that never comes).
void ShowMessageBox(const char* text, const char* caption, int kind);
extern bool messageBoxesShown;

// True while both Alt and Enter are held, as the keyboard reports it now.
bool AltEnterDown();

// SIGTERM, SIGINT and SIGHUP (the terminal closed) end the program the normal way: the
// handler notes the signal and raises the stop request (base/StopRequest.h), so a long step
// stops early, and the next PumpMessage posts the quit event. A second SIGTERM or SIGINT
// while the normal end has not finished ends the process at once with the signal's default
// action (the configuration file is replaced whole, so it is the old one or a complete new
// one). SIGPIPE is ignored: a closed pipe or display socket fails the write instead of ending
// the process before it could save anything.
void InstallQuitSignals();
// True once for each noted quit signal.
bool TakeQuitSignal();
// Tests: forgets the quit signals seen so far, so the next one is a first one again.
void ForgetQuitSignals();

// A lost display connection (the X server ended, crashed or was restarted) ends the program
// at once: saveSettings runs (it must not touch the display), one line on standard error says
// the display was lost, and the process ends with kDisplayLostStatus without the teardown
// that would wait for ever on the dead connection.
constexpr int kDisplayLostStatus = 1;
void InstallDisplayLossHandler(void (*saveSettings)());
