// SPDX-License-Identifier: GPL-3.0-or-later
// The shot tool's command line: its usage text and the strict reading of every option (numbers
// must be whole and finite, lists must have exactly their count of values).
#include "tools/shot/Shot.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns the shot tool's argument list into a ShotOptions in one pass from left to right.
// ParseShotArguments walks the arguments and hands each value to a small parser; these parsers
// report failure by returning false, and the walk then words the message from the option and its
// value. ParseModel is the exception and writes its own message, since it can fail in several
// ways. On failure the options may be partly filled, so a caller must drop them, as the tool's
// main does when it prints the error and this usage text. The defaults quoted in the text are
// plain words, so a changed default has to be changed here too.
const char* const kShotUsage =
    "usage: shot [options] LOCATION [OUTPUT.png]\n"
    "Draws LOCATION (a name in the data folder such as \"levels\\01.hlc\", or the path of a\n"
    "location file) with the game's drawing passes and lightmaps, and writes a PNG.\n"
    "  --camera X,Y,Z[,PITCH,YAW,ROLL]\n"
    "                                 eye position, and its angles in degrees (yaw 0 faces\n"
    "                                 +z, 90 faces +x, a positive pitch looks down); without\n"
    "                                 it the eye stands 420 behind and 120 above the first\n"
    "                                 \"player\" entity (or the origin) and looks at it\n"
    "  --angles PITCH,YAW,ROLL        the eye's angles (default 0,180,0)\n"
    "  --look-at X,Y,Z                turn the eye towards this point (sets pitch and yaw)\n"
    "  --fov DEGREES                  vertical field of view (default 20, the game's)\n"
    "  --size WIDTHxHEIGHT            picture size in pixels (default 800x600; the view\n"
    "                                 keeps the game's 4:3 projection)\n"
    "  -o, --out FILE                 the PNG to write (default \"shot.png\")\n"
    "  --data DIR                     data folder for the location, models and textures\n"
    "                                 (default \"data\")\n"
    "  --model ENTITY=MODEL[:SKIN][:FRAME]\n"
    "                                 draw MODEL with SKIN (default: MODEL with .tga) at key\n"
    "                                 frame FRAME (default 0) at every entity named ENTITY,\n"
    "                                 turned by its rotation; \"key*\" names every entity\n"
    "                                 beginning with \"key\"; may be repeated\n"
    "  --actors                       draw the game's model at every entity that has one\n"
    "                                 (player, keys, door, spikes, platforms, enemies, props)\n"
    "  --frame N                      key frame of the --actors models (default 0)\n"
    "  --studio INTENSITY             light the models with the fixed studio rig instead of\n"
    "                                 the location's lights\n"
    "  --bake                         bake the lightmaps with the engine's builder first\n"
    "  --quality TEXELS               texels per world unit for --bake (default 0.1)\n"
    "  --clear R,G,B                  background colour, 0 to 1 (default the game's)\n"
    "  -h, --help                     print this text\n"
    "Needs a display: run it under scripts/with-display when there is none.\n";

namespace {

// Accepts the text when strtof consumes it to the last character, so "20deg" fails at the 'd'.
// *out is written on success only, which leaves a default in place after a bad value.
bool ParseFloat(const char* text, float* out) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    // strtof sets errno on a range error but does not clear it, so a leftover value from an
    // earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // end == text means no number was found. strtof also reads "inf" and "nan" without an error,
    // so the isfinite test is what keeps them out.
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value)) {
        return false;
    }
    *out = value;
    return true;
}

// Reads a decimal number up to and including 1000000; the cap also makes the narrowing from long
// to int lossless. A sign in front is refused, even '+'.
bool ParseInt(const std::string& text, int* out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // No test for "no digits" is needed: the text is not empty here, so when strtol reads nothing,
    // end points at its first character and *end is not zero.
    if (errno != 0 || *end != '\0' || value > 1000000) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

// Comma-separated numbers, at most `most`; their count in *count.
bool ParseFloats(const char* text, int most, float* out, int* count) {
    std::string rest = text;
    *count = 0;
    while (true) {
        // Tested before the item is stored, so out needs room for no more than `most` values: with
        // most 3, "1,2,3,4" fails on the fourth item before out[3] is touched.
        if (*count == most) {
            return false;
        }
        const size_t comma = rest.find(',');
        const std::string item = comma == std::string::npos ? rest : rest.substr(0, comma);
        if (!ParseFloat(item.c_str(), &out[*count])) {
            return false;
        }
        ++*count;
        // The item without a comma after it is the last one. A trailing comma leaves an empty item
        // for the next round, which ParseFloat refuses, so "1,2," is an error and not two numbers.
        if (comma == std::string::npos) {
            return true;
        }
        rest = rest.substr(comma + 1);
    }
}

// Exactly `count` comma-separated numbers.
bool ParseFloatList(const char* text, int count, float* out) {
    int found = 0;
    return ParseFloats(text, count, out, &found) && found == count;
}

// Splits at the first 'x': "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" for the
// height and fails in ParseInt. Both sides must lie in 1 to 4096.
bool ParseSize(const std::string& text, int* width, int* height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    return ParseInt(text.substr(0, x), width) && ParseInt(text.substr(x + 1), height) &&
           *width >= 1 && *width <= 4096 && *height >= 1 && *height <= 4096;
}

bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    // The length test must come first, because size() - n is unsigned and would wrap for a text
    // shorter than the tail.
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// ENTITY=MODEL[:SKIN][:FRAME]. A last part made only of digits is the frame.
bool ParseModel(const std::string& text, ShotModel* out, std::string* error) {
    // The first '=' splits the text, so a later one belongs to the model part. Neither side may be
    // empty.
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        *error = "--model needs ENTITY=MODEL[:SKIN][:FRAME], not \"" + text + "\"";
        return false;
    }
    out->entity = text.substr(0, equals);
    // "key*" is stored as the entity "key" with prefix set; a lone "*" would leave an empty name
    // and is refused.
    if (out->entity.back() == '*') {
        out->prefix = true;
        out->entity.pop_back();
        if (out->entity.empty()) {
            *error = "--model needs an entity name before '*'";
            return false;
        }
    }
    std::vector<std::string> parts;
    std::string rest = text.substr(equals + 1);
    for (size_t colon = rest.find(':'); colon != std::string::npos; colon = rest.find(':')) {
        parts.push_back(rest.substr(0, colon));
        rest = rest.substr(colon + 1);
    }
    parts.push_back(rest);
    // "key.hmd:2" gives frame 2 and no skin, and "key.hmd:a.tga:2" gives both. A skin named only
    // with digits therefore needs a frame after it: "m:7:0" is skin "7" at frame 0. The size test
    // keeps a model named "7" from being taken as a frame. An empty last part, as in "m:", also
    // enters here and ParseInt refuses it.
    if (parts.size() > 1 && parts.back().find_first_not_of("0123456789") == std::string::npos) {
        if (!ParseInt(parts.back(), &out->frame)) {
            *error = "--model frame \"" + parts.back() + "\" is not a frame number";
            return false;
        }
        parts.pop_back();
    }
    // With the frame removed, a model and at most one skin may remain. parts[0] exists because the
    // split pushes at least one part and the pop above needs two.
    if (parts.size() > 2 || parts[0].empty() || (parts.size() == 2 && parts[1].empty())) {
        *error = "--model needs ENTITY=MODEL[:SKIN][:FRAME], not \"" + text + "\"";
        return false;
    }
    out->model = parts[0];
    if (parts.size() == 2) {
        out->skin = parts[1];
    } else if (EndsWith(out->model, ".hmd")) {
        // The 4 is the length of ".hmd": "key.hmd" gets the skin "key.tga".
        out->skin = out->model.substr(0, out->model.size() - 4) + ".tga";
    } else {
        out->skin = out->model + ".tga";
    }
    return true;
}

}  // namespace

// Returns true either with help set or with a location and an output name that are not empty. When
// an option is repeated the later value replaces the earlier one, except --model, which adds to a
// list.
bool ParseShotArguments(int argc, char** argv, ShotOptions* options, std::string* error) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            // Stops at once, so help works without a location and whatever follows it is not
            // checked.
            options->help = true;
            return true;
        }
        if (arg == "--bake") {
            options->bake = true;
            continue;
        }
        if (arg == "--actors") {
            options->gameActors = true;
            continue;
        }
        // A lone "-" is not an option and counts as a name.
        if (arg.size() > 1 && arg[0] == '-') {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            // The value is taken as it stands, even with a '-' in front, so that "--camera
            // -10,5,0" works.
            const char* value = argv[++i];
            bool ok = true;
            if (arg == "--camera") {
                float v[6];
                int count = 0;
                // Read into a local array first, so a list of four or five numbers is refused
                // before it reaches the options.
                ok = ParseFloats(value, 6, v, &count) && (count == 3 || count == 6);
                if (ok) {
                    std::memcpy(options->position, v, sizeof options->position);
                    options->haveCamera = true;
                    // Three numbers leave the angles alone, so an earlier --angles still holds;
                    // six replace them.
                    if (count == 6) {
                        std::memcpy(options->angles, v + 3, sizeof options->angles);
                        options->haveAngles = true;
                    }
                }
            } else if (arg == "--angles") {
                ok = ParseFloatList(value, 3, options->angles);
                options->haveAngles = ok;
            } else if (arg == "--frame") {
                ok = ParseInt(value, &options->actorFrame);
            } else if (arg == "--look-at") {
                ok = ParseFloatList(value, 3, options->lookAtPoint);
                options->lookAt = ok;
            } else if (arg == "--fov") {
                ok = ParseFloat(value, &options->fieldOfView) && options->fieldOfView > 0.0f &&
                     options->fieldOfView < 180.0f;
            } else if (arg == "--size") {
                ok = ParseSize(value, &options->width, &options->height);
            } else if (arg == "-o" || arg == "--out") {
                options->output = value;
            } else if (arg == "--data") {
                options->dataFolder = value;
                ok = !options->dataFolder.empty() && options->dataFolder.size() < 260;
            } else if (arg == "--model") {
                ShotModel model;
                if (!ParseModel(value, &model, error)) {
                    // Returns directly to keep ParseModel's message, which the general "bad value"
                    // text below would overwrite.
                    return false;
                }
                options->models.push_back(model);
            } else if (arg == "--studio") {
                options->studioLights = true;
                ok = ParseFloat(value, &options->studioIntensity) &&
                     options->studioIntensity >= 0.0f;
            } else if (arg == "--quality") {
                ok = ParseFloat(value, &options->bakeQuality) && options->bakeQuality > 0.0f;
            } else if (arg == "--clear") {
                ok = ParseFloatList(value, 3, options->clearColour);
            } else {
                *error = "unknown option " + arg;
                return false;
            }
            if (!ok) {
                *error = "bad value \"" + std::string(value) + "\" for " + arg;
                return false;
            }
            continue;
        }
        if (positional == 0) {
            options->location = arg;
        } else if (positional == 1) {
            // Sets the same field as -o, so whichever comes later on the command line wins.
            options->output = arg;
        } else {
            *error = "too many names: \"" + arg + "\" after the location and the output";
            return false;
        }
        ++positional;
    }
    if (options->location.empty()) {
        *error = "no location given";
        return false;
    }
    if (options->output.empty()) {
        *error = "the output name is empty";
        return false;
    }
    return true;
}
