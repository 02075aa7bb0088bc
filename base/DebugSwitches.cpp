// The one instance of the developer switches.
#include "base/DebugSwitches.h"

DebugSwitches debugSwitches;
