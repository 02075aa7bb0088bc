// SPDX-License-Identifier: GPL-3.0-or-later
// The program's input state.
#include "platform/Input.h"

InputState inputState;
