// The program-wide stop request.
#include "base/StopRequest.h"

StopRequest stopRequest;
