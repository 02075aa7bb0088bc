// SPDX-License-Identifier: GPL-3.0-or-later
/* Linked into every program of the sanitizer build: libraries loaded at run time (SDL's GL,
 * X11 extensions, D-Bus and sound back ends, Mesa's driver) stay mapped until the process
 * ends. Unloaded, the memory they still hold at exit would be reported as a leak of an
 * unknown module, since the pointers to it went away with the library's data; mapped, it is
 * reachable as it truly is, and a real leak inside one of them is named by its library. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
