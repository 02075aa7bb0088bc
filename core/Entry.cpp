// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the command line, then start-up, the main loop and shutdown, which are
// ordinary functions of core/.
#include "core/CommandLine.h"
#include "core/MainLoop.h"
#include "core/PackCommands.h"
#include "core/UserFiles.h"

int main(int argc, char** argv) {
    char error[kCommandLineErrorBytes];
    const int action = ParseCommandLine(argc, argv, &commandLine, error);
    if (action == CL_PACK || action == CL_INSTALL) {
        return RunPackCommandLine(action, commandLine);
    }
    if (action != CL_RUN) {
        return AnswerCommandLine(action, error);
    }
    // An installed copy runs in its installed data folder, wherever it was started from.
    FindInstalledData();
    // A window that cannot be made has been reported; nothing runs and nothing is saved.
    if (!StartUp()) {
        return 1;
    }
    RunLoop();
    ShutDown();
    return 0;
}
