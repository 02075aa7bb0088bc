// The program's entry: start-up, the main loop and shutdown are ordinary functions of core/.
#include "core/MainLoop.h"

int main() {
    // A window that cannot be made has been reported; nothing runs and nothing is saved.
    if (!StartUp()) {
        return 1;
    }
    RunLoop();
    ShutDown();
    return 0;
}
