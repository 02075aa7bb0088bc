#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the game with its own folder as working directory, where data/, config.hbt and
# autoexec.hbt live.
cd "$(dirname "$0")" && exec ./halvek2 "$@"
