// SPDX-License-Identifier: GPL-3.0-or-later
// The main function of every test program: the program's command tables are registered first,
// as start-up does, so any test can run command lines.
#include "core/Commands.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    RegisterCommands();
    return RUN_ALL_TESTS();
}
