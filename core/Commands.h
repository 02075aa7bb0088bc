// The command processor: every setting of the engine is changed by a command line. Lines come
// from the console, from the scripts "config.hbt" and "autoexec.hbt", from the debug menu and
// from the main loop itself (Alt+Enter sends "VID_RESTART"). RunCommand executes one line;
// RunScript executes a text file of the working directory line by line. Neither keeps state
// between lines; results are changes of state and console lines.
#pragma once

constexpr int kCommandLineBytes = 256;  // working copy of a line: at most 255 characters
constexpr int kScriptReadBytes = 199;   // one read of a script line: at most 198 characters
constexpr const char* kAutoexecFile = "autoexec.hbt";  // the player's commands, run after start-up

// Executes one command line. A line longer than 255 characters is cut to its first 255.
void RunCommand(const char* line);

// Executes each line of the file through RunCommand, after skipping the given number of lines,
// and then prints "Script '<name>' completed successfully". A null name or a file that cannot
// be opened does nothing and prints nothing.
void RunScript(const char* fileName, int linesToSkip);

// The number conversions of command arguments: leading blanks skipped, an optional sign, then
// decimal digits (and for floats an optional fraction and exponent). Nothing parsable gives 0;
// integers beyond the 32-bit range are held at its ends.
int CommandInteger(const char* text);
float CommandFloat(const char* text);
