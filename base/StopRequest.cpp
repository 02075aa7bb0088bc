// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide stop request.
#include "base/StopRequest.h"

StopRequest stopRequest;
