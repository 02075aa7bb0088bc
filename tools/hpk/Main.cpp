// SPDX-License-Identifier: GPL-3.0-or-later
// hpk: makes, lists and extracts resource packages ("*.hpk").
//
//   hpk create PACKAGE FOLDER
//   hpk create PACKAGE -C BASE PATH...
//   hpk list PACKAGE
//   hpk extract PACKAGE FOLDER [ENTRY...]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/hpk/Hpk.h"

namespace {

// Turns the command line into one call to CreatePackage, ListPackage or ExtractPackage, and that
// call's result into the exit status. main matches the first argument against the command names
// and checks the argument count before it reads further arguments; RunCreate does the same for the
// two forms of create. Status 0 means success, 1 that the job returned false, and 2 that the
// arguments were wrong, in which case Fail has printed the reason and this text on standard error.
const char* const kUsage =
    "usage:\n"
    "  hpk create PACKAGE FOLDER        pack every file under FOLDER, named by its path\n"
    "                                   inside FOLDER (\"gui\\air.tga\")\n"
    "  hpk create PACKAGE -C BASE PATH...\n"
    "                                   pack the given files (and every file under given\n"
    "                                   folders), named by their path inside BASE\n"
    "  hpk list PACKAGE                 print each entry's size in bytes and its name\n"
    "  hpk extract PACKAGE FOLDER [ENTRY...]\n"
    "                                   write the named entries (letter case ignored), or\n"
    "                                   all of them, under FOLDER\n"
    "  hpk --help                       print this text\n"
    "Entry names use backslashes between folder parts, as the game asks for them.\n";

// Hands back the status for bad arguments, so a caller can report and leave in one return
// statement.
int Fail(const char* message) {
    std::fprintf(stderr, "hpk: %s\n%s", message, kUsage);
    return 2;
}

int RunCreate(int argc, char** argv) {
    if (argc < 4) {
        return Fail("create needs a package and a folder");
    }
    const std::string package = argv[2];
    if (std::strcmp(argv[3], "-C") != 0) {
        // Exactly one folder makes argc 4: program, create, PACKAGE, FOLDER. Extra paths are
        // refused, not ignored.
        if (argc != 4) {
            return Fail("create takes one folder; use -C BASE to name files");
        }
        return CreatePackage(package, "", {argv[3]}) ? 0 : 1;
    }
    if (argc < 6) {
        return Fail("create -C needs a base folder and at least one path");
    }
    // The paths start at argv[5], after -C and BASE; the count check above guarantees at least
    // one.
    return CreatePackage(package, argv[4], std::vector<std::string>(argv + 5, argv + argc)) ? 0
                                                                                          : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Fail("no command given");
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "create") {
        return RunCreate(argc, argv);
    }
    if (command == "list") {
        if (argc != 3) {
            return Fail("list takes one package");
        }
        return ListPackage(argv[2]) ? 0 : 1;
    }
    if (command == "extract") {
        if (argc < 4) {
            return Fail("extract needs a package and a target folder");
        }
        // With argc 4 this range is empty, which ExtractPackage takes as a request for every
        // entry.
        return ExtractPackage(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc))
                   ? 0
                   : 1;
    }
    const std::string message = "unknown command \"" + command + "\"";
    return Fail(message.c_str());
}
