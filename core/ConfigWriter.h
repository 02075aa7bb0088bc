// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the configuration script "config.hbt" at exit: the settings as console commands, so
// running the script at the next start restores them. The lines are the commands whose rows
// carry an archive writer (base/CommandRegistry.h), in registration order, after a fixed
// three-line header. Lines end with CR LF. The file is written aside (base/AsideWriter.h: a
// new file of a fresh name made exclusively in the same folder, never through a link), flushed
// to disk and renamed over the old one, so an interrupted exit, a full disk or an unwritable
// folder never leaves a truncated or empty configuration: either the new file is complete or
// the old one stays, and a failed save says so.
#pragma once

constexpr const char* kConfigFile = "config.hbt";

// The script's text for the current settings (CR LF line ends) into buffer; returns its
// length, or -1 if it does not fit.
int FormatConfig(char* buffer, int capacity);

// The points of the write where an interruption (a killed process, a lost power supply) can
// fall; the fault tests stop a writer at each of them.
enum ConfigWriteStep {
    CONFIG_STEP_OPENED = 1,   // the temporary file exists, empty
    CONFIG_STEP_WRITTEN = 2,  // the text is handed to the stream, perhaps not yet on disk
    CONFIG_STEP_FLUSHED = 3,  // flushed and synced to disk
    CONFIG_STEP_CLOSED = 4,
    CONFIG_STEP_RENAMED = 5,  // the new file has replaced the old one
};
// Called at each step when set (tests only; null in the game).
typedef void (*ConfigWriteProbe)(int step);
extern ConfigWriteProbe configWriteProbe;

// Writes the script for the current settings to path atomically; 1 when written, 0 when
// nothing was changed (configWriteError then holds the errno).
int WriteConfigFile(const char* path);
extern int configWriteError;

// The current settings into the configuration script (core/UserFiles.h): the shutdown's write,
// also made when the display is lost. A demo recording under way is finished and written
// first. Reads only the program's own state, never the window. 1 when written; a save that
// fails leaves the old file and prints one line naming the file and the reason, in the console
// and on standard error. With no folder to keep settings in, nothing is written.
// Writes config.hbt now (the settings pages call it as the player leaves them, so a crash
// later keeps what was chosen); a failure is one console line. 1 when written.
int SaveSettingsNow();
int SaveConfiguration();
