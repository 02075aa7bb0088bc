// SPDX-License-Identifier: GPL-3.0-or-later
// The program's camera.
#include "platform/Camera.h"

Camera camera;
