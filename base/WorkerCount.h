// SPDX-License-Identifier: GPL-3.0-or-later
// How many worker threads a pool may start: the CPUs this process may run on (its affinity
// mask, which a user's taskset or a container's CPU set narrows), not every core the machine
// reports. HALVEK_JOBS, a positive number in the environment, overrides it.
#pragma once

// At least 1.
unsigned WorkerCount();

// The CPUs the affinity mask allows, or 0 when it cannot be read.
unsigned AffinityCpuCount();

// The job count of a make jobserver's MAKEFLAGS ("-j8", "-j 8", "--jobs=8"), or 0.
unsigned JobsFromMakeFlags(const char* makeFlags);
