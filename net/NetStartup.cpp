// SPDX-License-Identifier: GPL-3.0-or-later
// The sockets check: open and close one UDP socket.
#include "net/NetStartup.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

int NetStartup() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return 0;
    }
    close(fd);
    return 1;
}
