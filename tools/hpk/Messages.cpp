// Error lines, quoting and whole-file reading shared by the hpk jobs.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/hpk/Hpk.h"

bool Error(const std::string& message) {
    std::fprintf(stderr, "hpk: %s\n", message.c_str());
    return false;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += "\"";
    return quoted;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes->clear();
    uint8_t chunk[65536];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + count);
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}
