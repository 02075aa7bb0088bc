// Packs the data folder with the engine's package writer.
#include "tools/forge/Package.h"

#include <cstdio>

bool PackDataFolder(const std::string&, std::vector<std::string>, const std::string&) {
    std::fprintf(stderr, "forge: packing needs the package writer, which this build lacks\n");
    return false;
}
