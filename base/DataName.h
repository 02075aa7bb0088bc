// SPDX-License-Identifier: GPL-3.0-or-later
// The rule for data names: every name that comes from a data file (a location's texture, a
// flare's sprite), a script or a command is a path inside the data folder, its parts split by
// '\' or '/'. A name with a ".." part, a leading separator or a drive letter ("C:") could
// reach outside it and is refused before any file is opened. The package system applies the
// rule to every name it is asked for, so every reader of data goes through it.
#pragma once

// Why the name is refused ("has a '..' part"), or null when it may be opened.
const char* DataNameFault(const char* name);
