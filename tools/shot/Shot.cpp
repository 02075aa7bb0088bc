// shot: renders a location file as the game shows it (the location pass with its lightmaps,
// and optionally the game's models standing at their entities) from a given camera, and
// writes the picture as a PNG. Level makers see their lighting without playing.
//
//   shot LOCATION OUT.png [--data DIR] [--camera x,y,z] [--angles pitch,yaw,roll]
//        [--look-at x,y,z] [--fov degrees] [--size WxH] [--actors] [--frame n]
//
// LOCATION is a data name ("levels\01.hlc"); DIR is the folder holding "data" (default: the
// working directory). Without --camera the view stands back from the location's first
// "player" entity.
#include "game/Actor.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "resources/PackageSystem.h"
#include "resources/TextureCache.h"
#include "tools/forge/Png.h"
#include "world/Location.h"

#include <SDL.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Holds the command line's choices, later completed by DefaultCamera. The have flags record what
// the user gave, since the numbers alone can't tell a given 0,0,0 from a default. The camera
// default never reaches the picture: either --camera or DefaultCamera overwrites it.
struct ShotOptions {
    std::string location;
    std::string output;
    std::string dataDir;
    float camera[3] = {0, 100, 500};
    float angles[3] = {0, 180, 0};
    float lookAt[3] = {0, 0, 0};
    bool haveCamera = false;
    bool haveAngles = false;
    bool haveLookAt = false;
    float fov = 30;
    int width = 800;
    int height = 600;
    bool actors = false;
    int frame = 0;
};

// Succeeds only when all three numbers are read, so "1,2" fails, though out[0] and out[1] have
// been written by then. Callers give up on false and don't use the triple.
bool ParseTriple(const char* text, float out[3]) {
    return std::sscanf(text, "%f,%f,%f", &out[0], &out[1], &out[2]) == 3;
}

// Options may stand before, between or after the two positional arguments. An option that needs a
// value but comes last matches no branch of its own and falls to the leading dash test, which
// rejects it.
bool ParseArguments(int argc, char** argv, ShotOptions* o) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) {
            o->dataDir = argv[++i];
        } else if (arg == "--camera" && hasValue) {
            // Taking the value here with ++i keeps a negative triple such as "-10,0,5" from being
            // read as an unknown option.
            o->haveCamera = ParseTriple(argv[++i], o->camera);
            if (!o->haveCamera) return false;
        } else if (arg == "--angles" && hasValue) {
            o->haveAngles = ParseTriple(argv[++i], o->angles);
            if (!o->haveAngles) return false;
        } else if (arg == "--look-at" && hasValue) {
            o->haveLookAt = ParseTriple(argv[++i], o->lookAt);
            if (!o->haveLookAt) return false;
        } else if (arg == "--fov" && hasValue) {
            o->fov = static_cast<float>(std::atof(argv[++i]));
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &o->width, &o->height) != 2) return false;
        } else if (arg == "--actors") {
            o->actors = true;
        } else if (arg == "--frame" && hasValue) {
            o->frame = std::atoi(argv[++i]);
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    // The size is checked after the loop, so "0x600" parses but is refused here, before the window
    // and the pixel buffers are sized from it.
    if (positional.size() != 2 || o->width <= 0 || o->height <= 0) {
        return false;
    }
    o->location = positional[0];
    o->output = positional[1];
    return true;
}

// The models the game gives its entities, for the preview: by whole name or by prefix.
struct ActorLook {
    const char* name;
    bool prefix;
    const char* model;   // "%s" takes the entity's name
    const char* skin;
    float raise;         // the foot is shown at the end of its fall, not 400 up
};
// PlaceActors stops at the first matching row, so a row for a longer, more specific name must come
// before a prefix row that would also match it. Whole-name rows keep "player" from catching
// "player_prop".
constexpr ActorLook kActorLooks[] = {
    {"player_prop", false, "tunnik.hmd", "tunnik.tga", 0},
    {"player_dance", false, "logo\\tunnik.hmd", "tunnik.tga", 0},
    {"player", false, "tunnik.hmd", "tunnik.tga", 0},
    {"foot", false, "foot.hmd", "foot.tga", 60},
    {"spike", true, "spikes.hmd", "nettle.tga", 0},
    {"key", true, "keys.hmd", "key_duvir.tga", 0},
    {"exit", true, "door.hmd", "door.tga", 0},
    {"platform", true, "platform.hmd", "textures\\01\\platform.tga", 0},
    {"enemy", true, "%s.hmd", "%s.tga", 0},
    {"collapse", true, "platform_collapse.hmd", "textures\\01\\platform.tga", 0},
};

// Walks the entities and gives each at most one actor, from the first row that matches its name.
// Entities without a row, without a loadable model or without a free slot are passed over
// silently, so the picture is still made.
void PlaceActors(const Location& location, int frame) {
    for (int e = 0; e < location.entityCount; ++e) {
        const LocationEntity& entity = *location.entities[e];
        for (const ActorLook& look : kActorLooks) {
            const size_t n = std::strlen(look.name);
            const bool match = look.prefix ? std::strncmp(entity.name, look.name, n) == 0
                                           : std::strcmp(entity.name, look.name) == 0;
            if (!match) {
                continue;
            }
            char modelName[128];
            char skinName[128];
            // The table's text is the format string. A row without "%s" ignores the extra
            // argument, while the enemy row turns an entity called "enemy_a" into "enemy_a.hmd".
            std::snprintf(modelName, sizeof(modelName), look.model, entity.name);
            std::snprintf(skinName, sizeof(skinName), look.skin, entity.name);
            auto model = std::make_unique<Model>();
            if (model->Load(&packageSystem, modelName)) {
                // A frame outside the model falls back to 0. With 10 frames, 12 gives 0, and so
                // does -1, because the cast makes it a huge unsigned number.
                const uint32_t f = static_cast<uint32_t>(frame) < model->frameCount ? static_cast<uint32_t>(frame) : 0;
                // The same key frame at both ends with a zero blend gives that pose unmixed. It is
                // done before the model is moved into the actor, after which this pointer is
                // empty.
                model->Interpolate(f, f, 0.0f);
                const int slot = actorTable.Add();
                if (slot >= 0) {
                    Actor& actor = *actorTable.slots[slot];
                    std::snprintf(actor.textureName, sizeof(actor.textureName), "%.49s", skinName);
                    actor.position = entity.position;
                    actor.position.y += look.raise;
                    actor.rotation = entity.rotation;
                    actor.model = std::move(model);
                }
            }
            // Leaves the table even when the model failed to load, so a later row is not tried in
            // its place.
            break;
        }
    }
}

// Fills in only what the user left out, so it needs the location loaded. With a player at (100, 0,
// 50) the eye goes to (100, 120, 470) and looks at (100, 20, 50). With no player entity the origin
// stands in.
void DefaultCamera(const Location& location, ShotOptions* o) {
    const int player = location.FindEntity("player");
    const Vec3 at = player >= 0 ? location.entities[player]->position : Vec3{0, 0, 0};
    if (!o->haveCamera) {
        o->camera[0] = at.x;
        o->camera[1] = at.y + 120;
        o->camera[2] = at.z + 420;
    }
    // Judged apart from the position: --camera alone still aims at the player, while --angles
    // alone keeps its angles from the default eye position.
    if (!o->haveAngles && !o->haveLookAt) {
        o->haveLookAt = true;
        o->lookAt[0] = at.x;
        o->lookAt[1] = at.y + 20;
        o->lookAt[2] = at.z;
    }
}

bool SaveFrame(const std::string& path, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    std::vector<uint8_t> upright(pixels.size());
    // GL pads rows to 4 bytes by default. At width 801 a row is 2403 bytes and would be padded to
    // 2404, overrunning a buffer sized for tight rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        // GL hands back the bottom row first and the PNG wants the top first, so at height 600
        // output row 0 comes from row 599.
        std::memcpy(&upright[y * row], &pixels[(height - 1 - y) * row], row);
    }
    return WritePng(path, width, height, 3, upright);
}

}  // namespace

int main(int argc, char** argv) {
    ShotOptions options;
    if (!ParseArguments(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: shot LOCATION OUT.png [--data DIR] [--camera x,y,z] "
                     "[--angles pitch,yaw,roll] [--look-at x,y,z] [--fov deg] [--size WxH] "
                     "[--actors] [--frame n]\n");
        return 2;
    }
    // From here on relative paths start at DIR, the output path included.
    if (!options.dataDir.empty() && chdir(options.dataDir.c_str()) != 0) {
        std::fprintf(stderr, "shot: cannot enter %s\n", options.dataDir.c_str());
        return 1;
    }
    if (!renderer.Create("shot", options.width, options.height, 0) || !renderer.InitGL()) {
        std::fprintf(stderr, "shot: no GL window\n");
        return 1;
    }
    textureCache.packages = &packageSystem;
    renderer.lightScale = 1.0f;  // the game's start-up value
    Location& location = levelLocation;
    if (!location.Load(&packageSystem, options.location.c_str())) {
        std::fprintf(stderr, "shot: cannot load %s\n", options.location.c_str());
        return 1;
    }
    location.lightmaps.Build(location, true);
    if (options.actors) {
        PlaceActors(location, options.frame);
    }
    // Must follow the load, whose entities it reads, and come before the options are copied into
    // the camera.
    DefaultCamera(location, &options);
    camera.position = Vec3{options.camera[0], options.camera[1], options.camera[2]};
    camera.rotation = Vec3{options.angles[0], options.angles[1], options.angles[2]};
    // Applied after position and angles are set, because the direction depends on where the eye
    // stands. When both --angles and --look-at are given, the look-at turn comes last.
    if (options.haveLookAt) {
        camera.LookAt(options.lookAt[0], options.lookAt[1], options.lookAt[2]);
    }
    // The view gets a copy of the camera, so this has to follow LookAt or the picture would miss
    // the turn.
    renderer.view.position[0] = camera.position.x;
    renderer.view.position[1] = camera.position.y;
    renderer.view.position[2] = camera.position.z;
    renderer.view.pitch = camera.rotation.x;
    renderer.view.yaw = camera.rotation.y;
    renderer.view.roll = camera.rotation.z;
    renderer.view.fieldOfView = options.fov;

    renderer.Clear();
    renderer.SetupView3D();
    renderer.DrawActorPass(&location);
    renderer.DrawLocationPass(&location);
    glFinish();
    const bool saved = SaveFrame(options.output, options.width, options.height);
    // Reports the camera actually used, after defaults and look-at, so a view can be repeated with
    // --camera and --angles. It prints even when the save failed.
    std::printf("shot: %s from (%.1f, %.1f, %.1f) angles (%.1f, %.1f, %.1f) -> %s\n",
                options.location.c_str(), camera.position.x, camera.position.y, camera.position.z,
                camera.rotation.x, camera.rotation.y, camera.rotation.z,
                saved ? options.output.c_str() : "NOT WRITTEN");
    actorTable.Clear();
    return saved ? 0 : 1;
}
