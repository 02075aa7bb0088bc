// The command table, the tokenising of command lines and the scripts.
//
// Sections: number conversions; the command table; targets owned by other
// subsystems; usage lines; executing a command; RunCommand; RunScript.
#include "base/DebugSwitches.h"
#include "core/Commands.h"

#include "core/CommandTargets.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "core/MainLoop.h"
#include "core/VideoRestart.h"
#include "game/GameGlobals.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "resources/TextureCache.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// ---- Number conversions -------------------------------------------------------------------

static const char* SkipBlanks(const char* text) {
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    return text;
}

static bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int CommandInteger(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const char* p = SkipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;  // held; further digits change nothing
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    }
    return static_cast<int>(value);
}

// Length of the longest prefix of p of the form digits [. digits] [e [sign] digits] with at
// least one digit before the exponent; 0 when there is none.
static size_t DecimalLength(const char* p) {
    size_t n = 0;
    size_t digits = 0;
    while (IsDigit(p[n])) {
        ++n;
        ++digits;
    }
    if (p[n] == '.') {
        ++n;
        while (IsDigit(p[n])) {
            ++n;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (p[n] == 'e' || p[n] == 'E') {
        size_t e = n + 1;
        if (p[e] == '+' || p[e] == '-') {
            ++e;
        }
        if (IsDigit(p[e])) {
            while (IsDigit(p[e])) {
                ++e;
            }
            n = e;
        }
    }
    return n;
}

float CommandFloat(const char* text) {
    if (text == nullptr) {
        return 0.0f;
    }
    const char* p = SkipBlanks(text);
    const char* start = p;
    if (*p == '+' || *p == '-') {
        ++p;
    }
    const size_t length = DecimalLength(p);
    if (length == 0) {
        return 0.0f;
    }
    // Only the decimal form is handed to strtod, so hexadecimal, "inf" and "nan" give 0.
    char number[kCommandLineBytes] = {};
    const size_t total = static_cast<size_t>(p - start) + length;
    if (total >= sizeof(number)) {
        return 0.0f;
    }
    std::memcpy(number, start, total);
    return std::strtof(number, nullptr);
}

namespace {

// ---- The command table ----------------------------------------------------------------------

enum CommandId {
    CMD_LOCATION_LOAD,
    CMD_LMAP_BUILD,
    CMD_LMAP_QUALITY,
    CMD_VID_SETTING,
    CMD_VID_QUALITY,
    CMD_VID_NORMALS,
    CMD_VID_FULL,
    CMD_HIGHSCORE,
    CMD_CAMERA_POS,
    CMD_CAMERA_ROT,
    CMD_LOCATION_FOG_END,
    CMD_LOCATION_FOG_START,
    CMD_VID_FOV,
    CMD_VID_PURGE,
    CMD_VID_VSYNC,
    CMD_VID_SIZE,
    CMD_VID_RESTART,
    CMD_DEBUG,
    CMD_DEBUG_MODE,
    CMD_DEBUG_FRUSTUM,
    CMD_COUNT
};

constexpr int kMaxArguments = 3;
constexpr const char* kRest = "";  // delimiter set that takes the rest of the line

struct CommandInfo {
    CommandId id;
    const char* name;
    const char* delimiters[kMaxArguments];  // per argument; nullptr: no further argument
    const char* usage;                      // printed when arguments are missing; nullptr: none
};

// Searched in this order, letter case ignored; the first match runs.
constexpr CommandInfo kCommands[] = {
    {CMD_LOCATION_LOAD, "LOCATION_LOAD", {kRest}, "LOCATION_LOAD <NAME>"},
    {CMD_LMAP_BUILD, "LMAP_BUILD", {}, nullptr},
    {CMD_LMAP_QUALITY, "LMAP_QUALITY", {kRest}, "LMAP_QUALITY <VALUE> (%.2f)"},
    {CMD_VID_SETTING, "VID_SETTING", {" "}, "VID_SETTING <1-6>"},
    {CMD_VID_QUALITY, "VID_QUALITY", {" "}, "VID_QUALITY <1/0> (%i)"},
    {CMD_VID_NORMALS, "VID_NORMALS", {" "}, "VID_NORMALS <1/0> (%i)"},
    {CMD_VID_FULL, "VID_FULL", {" "}, "VID_FULL <1/0> (%i)"},
    {CMD_HIGHSCORE, "HIGHSCORE", {" "}, "HIGHSCORE <score> (%i)"},
    {CMD_CAMERA_POS, "CAMERA_POS", {",", ",", kRest}, "CAMERA_POS <X,Y,Z> (%.2f,%.2f,%.2f)"},
    {CMD_CAMERA_ROT, "CAMERA_ROT", {",", ",", kRest}, "CAMERA_ROT <X,Y,Z> (%.2f,%.2f,%.2f)"},
    {CMD_LOCATION_FOG_END, "LOCATION_FOG_END", {kRest}, "LOCATION_FOG_END <END> (%.2f)"},
    {CMD_LOCATION_FOG_START, "LOCATION_FOG_START", {kRest}, "LOCATION_FOG_START <START> (%.2f)"},
    {CMD_VID_FOV, "VID_FOV", {" "}, "VID_FOV <FOV> (%.2f)"},
    {CMD_VID_PURGE, "VID_PURGE", {}, nullptr},
    {CMD_VID_VSYNC, "VID_VSYNC", {" "}, "VID_VSYNC <1/0> (%i)"},
    {CMD_VID_SIZE, "VID_SIZE", {" ,.x", ", .x"}, "VID_SIZE <WIDTH>,<HEIGHT> (%i, %i)"},
    {CMD_VID_RESTART, "VID_RESTART", {}, nullptr},
    {CMD_DEBUG, "DEBUG", {" "}, "DEBUG <1/0>"},
    {CMD_DEBUG_MODE, "DEBUG_MODE", {" "}, "DEBUG_MODE <1/0> (%i)"},
    {CMD_DEBUG_FRUSTUM, "DEBUG_FRUSTUM", {" "}, "DEBUG_FRUSTUM <1/0> (%i)"},
};
constexpr int kCommandCount = static_cast<int>(sizeof(kCommands) / sizeof(kCommands[0]));
static_assert(kCommandCount == CMD_COUNT, "one table row per command");

constexpr bool TableFollowsEnum() {
    for (int i = 0; i < kCommandCount; ++i) {
        if (kCommands[i].id != i) {
            return false;
        }
    }
    return true;
}
static_assert(TableFollowsEnum(), "table rows are in the order of CommandId");

// The arguments of one command line: the first `count` are present.
struct Arguments {
    const char* value[kMaxArguments] = {};
    int count = 0;
};

Arguments TakeArguments(const CommandInfo& command, CommandTokeniser& tokens) {
    Arguments args;
    for (int i = 0; i < kMaxArguments && command.delimiters[i] != nullptr; ++i) {
        const char* value = tokens.Take(command.delimiters[i]);
        if (value == nullptr) {
            break;
        }
        args.value[i] = value;
        args.count = i + 1;
    }
    return args;
}

// ---- Usage lines ----------------------------------------------------------------------------

// The usage line with the current values the command would change.
void PrintUsage(const CommandInfo& command) {
    const VideoSettings& video = renderer.video;
    const ViewState& view = renderer.view;
    switch (command.id) {
    case CMD_LMAP_QUALITY:
        console.Printf(command.usage, static_cast<double>(LightmapQuality()));
        break;
    case CMD_VID_QUALITY:
        console.Printf(command.usage, static_cast<int>(renderer.screenEffect));
        break;
    case CMD_VID_NORMALS:
        console.Printf(command.usage, static_cast<int>(video.showNormals));
        break;
    case CMD_VID_FULL:
        console.Printf(command.usage, static_cast<int>(video.fullScreen));
        break;
    case CMD_HIGHSCORE:
        console.Printf(command.usage, static_cast<int>(highScore));
        break;
    case CMD_CAMERA_POS:
        console.Printf(command.usage, static_cast<double>(view.position[0]),
                       static_cast<double>(view.position[1]),
                       static_cast<double>(view.position[2]));
        break;
    case CMD_CAMERA_ROT:
        console.Printf(command.usage, static_cast<double>(view.pitch),
                       static_cast<double>(view.yaw), static_cast<double>(view.roll));
        break;
    case CMD_LOCATION_FOG_END:
        console.Printf(command.usage, static_cast<double>(view.fogEnd));
        break;
    case CMD_LOCATION_FOG_START:
        console.Printf(command.usage, static_cast<double>(view.fogStart));
        break;
    case CMD_VID_FOV:
        console.Printf(command.usage, static_cast<double>(view.fieldOfView));
        break;
    case CMD_VID_VSYNC:
        console.Printf(command.usage, static_cast<int>(video.vsync));
        break;
    case CMD_VID_SIZE:
        console.Printf(command.usage, static_cast<int>(video.width),
                       static_cast<int>(video.height));
        break;
    case CMD_DEBUG_MODE:
        console.Printf(command.usage, static_cast<int>(debugSwitches.page));
        break;
    case CMD_DEBUG_FRUSTUM:
        console.Printf(command.usage, static_cast<int>(view.updateFrustum));
        break;
    default:  // usage lines without a current value
        if (command.usage != nullptr) {
            console.Print(command.usage);
        }
        break;
    }
}

// ---- Executing a command --------------------------------------------------------------------

struct DisplaySize {
    int32_t width;
    int32_t height;
};

// VID_SETTING 1 to 6.
constexpr DisplaySize kDisplaySettings[] = {
    {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1600, 1200},
};
constexpr int kDisplaySettingCount =
    static_cast<int>(sizeof(kDisplaySettings) / sizeof(kDisplaySettings[0]));

uint8_t Flag(const char* text) {
    return CommandInteger(text) != 0 ? 1 : 0;
}

// Sets the components of v that the arguments give, in the order x, y, z.
void SetComponents(const Arguments& args, Vec3& v) {
    float* const components[kMaxArguments] = {&v.x, &v.y, &v.z};
    for (int axis = 0; axis < args.count; ++axis) {
        *components[axis] = CommandFloat(args.value[axis]);
    }
}

void Execute(const CommandInfo& command, const Arguments& args) {
    const bool takesArguments = command.delimiters[0] != nullptr;
    if (takesArguments && args.count == 0) {
        PrintUsage(command);
        return;
    }
    VideoSettings& video = renderer.video;
    ViewState& view = renderer.view;
    const char* first = args.value[0];
    switch (command.id) {
    case CMD_LOCATION_LOAD:
        LoadLevelLocation(first);
        break;
    case CMD_LMAP_BUILD:
        BuildLevelLightmaps();
        break;
    case CMD_LMAP_QUALITY:
        SetLightmapQuality(CommandFloat(first) * 0.1f);
        console.Printf("Lightmap quality set to %.2f", static_cast<double>(LightmapQuality()));
        break;
    case CMD_VID_SETTING: {
        const int index = CommandInteger(first);
        if (index < 1 || index > kDisplaySettingCount) {
            PrintUsage(command);
            break;
        }
        video.width = kDisplaySettings[index - 1].width;
        video.height = kDisplaySettings[index - 1].height;
        video.fullScreen = 1;
        RunCommand("VID_RESTART");
        break;
    }
    case CMD_VID_QUALITY: {
        const int quality = CommandInteger(first);
        renderer.screenEffect = quality;
        renderer.lightScale = quality != 0 ? 0.4f : 0.6f;
        break;
    }
    case CMD_VID_NORMALS:
        video.showNormals = Flag(first);
        break;
    case CMD_VID_FULL:
        // 2 asks for the desktop's own mode; any other non-zero value for full screen.
        video.fullScreen = CommandInteger(first) == 2 ? 2 : Flag(first);
        break;
    case CMD_HIGHSCORE:
        highScore = static_cast<uint32_t>(CommandInteger(first));
        ShowHighScore();
        break;
    case CMD_CAMERA_POS:
        SetComponents(args, camera.position);
        break;
    case CMD_CAMERA_ROT:
        SetComponents(args, camera.rotation);
        break;
    case CMD_LOCATION_FOG_END:
        view.fogEnd = CommandFloat(first);
        break;
    case CMD_LOCATION_FOG_START:
        view.fogStart = CommandFloat(first);
        break;
    case CMD_VID_FOV:
        view.fieldOfView = CommandFloat(first);
        break;
    case CMD_VID_PURGE:
        textureCache.Purge();
        break;
    case CMD_VID_VSYNC:
        video.vsync = Flag(first);
        break;
    case CMD_VID_SIZE: {
        // A size below one pixel would be saved to config.hbt and make every later start fail
        // to open its window, so it is refused like a missing height.
        const int width = args.count < 2 ? 0 : CommandInteger(args.value[0]);
        const int height = args.count < 2 ? 0 : CommandInteger(args.value[1]);
        if (width < 1 || height < 1) {
            PrintUsage(command);
            break;
        }
        video.width = width;
        video.height = height;
        break;
    }
    case CMD_VID_RESTART:
        RestartVideo();
        break;
    case CMD_DEBUG:
        debugSwitches.overlay = static_cast<uint8_t>(CommandInteger(first));
        break;
    case CMD_DEBUG_MODE:
        debugSwitches.page = static_cast<uint8_t>(CommandInteger(first));
        break;
    case CMD_DEBUG_FRUSTUM:
        view.updateFrustum = Flag(first);
        break;
    case CMD_COUNT:
        break;
    }
}

const CommandInfo* FindCommand(const char* word) {
    for (const CommandInfo& command : kCommands) {
        if (strcasecmp(word, command.name) == 0) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace

// ---- RunCommand -----------------------------------------------------------------------------

void RunCommand(const char* line) {
    if (line == nullptr) {
        return;
    }
    char buffer[kCommandLineBytes] = {};
    std::snprintf(buffer, sizeof(buffer), "%s", line);
    if (buffer[0] == '\0' || std::strncmp(buffer, "//", 2) == 0) {
        return;
    }
    if (strcasecmp(buffer, "CLS") == 0) {
        console.Clear();
        return;
    }
    if (strcasecmp(buffer, "QUIT") == 0) {
        PushQuitEvent();
        return;
    }
    CommandTokeniser tokens(buffer);
    const char* word = tokens.Take(" ");
    if (word == nullptr) {
        console.Printf("Unknown Command \"%s\"", buffer);
        return;
    }
    const CommandInfo* command = FindCommand(word);
    if (command == nullptr) {
        console.Printf("Unknown Command \"%s\"", word);
        return;
    }
    Execute(*command, TakeArguments(*command, tokens));
}

// ---- RunScript ------------------------------------------------------------------------------

// Reads the next piece of a line (at most 198 characters) without its trailing CR and LF
// characters; false at the end of the file.
static bool ReadScriptLine(FILE* file, char (&line)[kScriptReadBytes]) {
    if (std::fgets(line, sizeof(line), file) == nullptr) {
        return false;
    }
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) {
        line[--length] = '\0';
    }
    return true;
}

void RunScript(const char* fileName, int linesToSkip) {
    if (fileName == nullptr) {
        return;
    }
    FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        return;
    }
    char line[kScriptReadBytes];
    for (int i = 0; i < linesToSkip && ReadScriptLine(file, line); ++i) {
    }
    while (ReadScriptLine(file, line)) {
        RunCommand(line);
    }
    std::fclose(file);
    console.Printf("Script '%s' completed successfully", fileName);
}
