// SPDX-License-Identifier: GPL-3.0-or-later
// Whether this test program is built with AddressSanitizer (scripts/asan-test). Under it code
// runs two to three times slower, freed memory waits in a quarantine before it is used again,
// and a program's exit scans its whole heap for leaks; the few checks of time or resident
// memory allow for that through this flag.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define HALVEK_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVEK_TEST_UNDER_ASAN 1
#endif
#endif

#ifdef HALVEK_TEST_UNDER_ASAN
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
