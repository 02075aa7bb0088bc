// SPDX-License-Identifier: GPL-3.0-or-later
// CAMERA_POS and CAMERA_ROT: the camera set from the console and the scripts, its values
// saved to config.hbt, the view's eye shown in their usage lines.
#pragma once

struct CommandTable;
extern const CommandTable cameraCommands;
