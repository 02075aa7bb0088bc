// SPDX-License-Identifier: GPL-3.0-or-later
// Network start-up: the game exchanges nothing over a network; it only checks at start-up that
// the sockets interface works, and start-up logs the outcome.
#pragma once

// 1 when a UDP socket can be opened (and is closed again at once), else 0.
int NetStartup();
