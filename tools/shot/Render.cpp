// SPDX-License-Identifier: GPL-3.0-or-later
// The shot tool's picture: a window and GL context made by the renderer, the location read as
// the game reads it (its lights gathered, its lightmaps uploaded or baked), the asked-for models
// placed as actors at their entities, one frame drawn by the game's view set-up and passes,
// then the back buffer read back and written as a PNG with its rows turned top to bottom.
#include "tools/shot/Shot.h"

#include "base/ByteWriter.h"
#include "game/Actor.h"
#include "game/EntityKinds.h"
#include "screens/ActorDraws.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "platform/System.h"
#include "resources/PackageSystem.h"
#include "render/LightmapTextures.h"
#include "render/TextureCache.h"
#include "platform/Png.h"
#include "world/Location.h"
#include "world/Model.h"
#include "render/View.h"
#include "render/Draw.h"
#include "render/Passes.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The actors the picture places: the game's table kind, drawn by the game's actor pass.
ActorTable actorTable;

// The actor shows the model's key frame f as drawn (the actor pass blends by its frames).
void HoldFrame(Actor* actor, uint32_t f) {
    actor->previousFrame = static_cast<int32_t>(f);
    actor->currentFrame = static_cast<int32_t>(f);
    actor->animTime = static_cast<float>(f);
}

// Prints "shot: message" to standard error; false for the caller to pass on.
bool Error(const std::string& message) {
    std::fprintf(stderr, "shot: %s\n", message.c_str());
    return false;
}

int Fail(const std::string& message) {
    Error(message);
    return 1;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A whole file from the file system, for names that are paths rather than data names.
bool ReadPath(const std::string& path, std::vector<uint8_t>* bytes) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        return false;
    }
    return ReadFileBytes(path, bytes) && bytes->size() <= UINT32_MAX;
}

// Through the package system first, as the game loads it; then as a path.
bool LoadLocation(const std::string& name, Location* location) {
    if (location->Load(&packageSystem, name.c_str())) {
        return true;
    }
    std::vector<uint8_t> bytes;
    return ReadPath(name, &bytes) &&
           location->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
}

bool LoadModel(const std::string& name, Model* model) {
    if (model->Load(&packageSystem, name.c_str())) {
        return true;
    }
    std::vector<uint8_t> bytes;
    return ReadPath(name, &bytes) &&
           model->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
}

// One actor per matching entity, standing where the entity stands and turned by its rotation.
bool PlaceModel(const ShotModel& wanted, const Location& location) {
    if (wanted.skin.size() >= static_cast<size_t>(kActorTextureBytes)) {
        return Error("skin name " + Quoted(wanted.skin) + " is longer than " +
                    std::to_string(kActorTextureBytes - 1) + " characters");
    }
    int placed = 0;
    for (int e = 0; e < location.entityCount; ++e) {
        const LocationEntity& entity = *location.entities[e];
        const bool match = wanted.prefix
                               ? std::strncmp(entity.name, wanted.entity.c_str(),
                                              wanted.entity.size()) == 0
                               : wanted.entity == entity.name;
        if (!match) {
            continue;
        }
        auto model = std::make_unique<Model>();
        if (!LoadModel(wanted.model, model.get())) {
            return Error("cannot load the model " + Quoted(wanted.model));
        }
        if (wanted.frame >= model->frameCount) {
            return Error("model " + Quoted(wanted.model) + " has " +
                        std::to_string(model->frameCount) + " frames, no frame " +
                        std::to_string(wanted.frame));
        }
        model->Interpolate(wanted.frame, wanted.frame, 0.0f);
        const int slot = actorTable.Add();
        if (slot < 0) {
            return Error("more than " + std::to_string(kMaxActors) + " models to place");
        }
        Actor* actor = actorTable.slots[slot].get();
        std::snprintf(actor->name, sizeof actor->name, "%s", entity.name);
        std::snprintf(actor->kind, sizeof actor->kind, "%s", "prop");
        std::snprintf(actor->textureName, sizeof actor->textureName, "%s", wanted.skin.c_str());
        actor->position = entity.position;
        actor->rotation = entity.rotation;
        actor->model = std::move(model);
        HoldFrame(actor, wanted.frame);
        ++placed;
    }
    if (placed == 0) {
        const char* how = wanted.prefix ? "beginning with " : "named ";
        return Error("the location has no entity " + std::string(how) + Quoted(wanted.entity));
    }
    return true;
}

// The foot is shown near the end of its fall (the game starts it 400 up) so that it is in
// the picture with the figure under it.
constexpr float kFootShownRaise = 60.0f;

// An actor for every entity the game would give a model, in a level or an end scene, by the
// game's own per-kind table; entities whose model file is missing are left out, as the game
// leaves out enemies without one.
void PlaceGameActors(const Location& location, int frame) {
    for (int e = 0; e < location.entityCount; ++e) {
        const LocationEntity& entity = *location.entities[e];
        for (const EntityKind& row : kEntityKinds) {
            if (!EntityKindMatches(row, entity.name)) {
                continue;
            }
            char modelName[128];
            char skinName[128];
            EntityKindFiles(row, entity.name, modelName, sizeof modelName, skinName,
                            sizeof skinName);
            auto model = std::make_unique<Model>();
            const int slot = model->Load(&packageSystem, modelName) ? actorTable.Add() : -1;
            if (slot >= 0) {
                const uint32_t f = static_cast<uint32_t>(frame) < model->frameCount
                                       ? static_cast<uint32_t>(frame)
                                       : 0;
                model->Interpolate(f, f, 0.0f);
                Actor& actor = *actorTable.slots[slot];
                std::snprintf(actor.name, sizeof actor.name, "%.19s", entity.name);
                std::snprintf(actor.textureName, sizeof actor.textureName, "%.49s", skinName);
                actor.position = entity.position;
                if (std::strcmp(row.kind, "foot") == 0) {
                    actor.position.y += kFootShownRaise;
                }
                actor.rotation = entity.rotation;
                actor.model = std::move(model);
                HoldFrame(&actor, f);
            }
            break;
        }
    }
}

// The eye: as given, or standing back from the first "player" entity (or the origin) and
// looking at it; then turned towards the look-at point. False when that point is the eye.
bool PlaceCamera(const ShotOptions& options, const Location& location) {
    const int player = location.FindEntity("player");
    const Vec3 at = player >= 0 ? location.entities[player]->position : Vec3{0, 0, 0};
    bool lookAt = options.lookAt;
    Vec3 target = {options.lookAtPoint[0], options.lookAtPoint[1], options.lookAtPoint[2]};
    camera.position = {options.position[0], options.position[1], options.position[2]};
    camera.rotation = {options.angles[0], options.angles[1], options.angles[2]};
    if (!options.haveCamera) {
        camera.position = {at.x, at.y + 120.0f, at.z + 420.0f};
        if (!options.haveAngles && !options.lookAt) {
            lookAt = true;
            target = {at.x, at.y + 20.0f, at.z};
        }
    }
    if (lookAt) {
        if (target.x == camera.position.x && target.y == camera.position.y &&
            target.z == camera.position.z) {
            return Error("the look-at point is the eye position");
        }
        camera.LookAt(target.x, target.y, target.z);
    }
    return true;
}

// The actors under the fixed rig, as the title draws its logo models.
void DrawActorsInStudio(float intensity) {
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    for (const std::unique_ptr<Actor>& slot : actorTable.slots) {
        const Actor* actor = slot.get();
        if (actor == nullptr || actor->model == nullptr || actor->model->vertices.empty()) {
            continue;
        }
        textureCache.Bind(actor->textureName);
        SetupStudioLights(intensity);
        DrawMesh(actor->model->vertices.data(), actor->model->triangleCount,
                          actor->position.x, actor->position.y, actor->position.z,
                          actor->rotation.x, actor->rotation.y, actor->rotation.z, 1.0f, 1.0f,
                          1.0f);
    }
    glDisable(GL_ALPHA_TEST);
}

void DrawFrame(const ShotOptions& options, const Location& location) {
    for (int c = 0; c < 3; ++c) {
        renderer.video.clearColour[c] = options.clearColour[c];
    }
    // The frame functions' copy of the camera into the view.
    viewState.position[0] = camera.position.x;
    viewState.position[1] = camera.position.y;
    viewState.position[2] = camera.position.z;
    viewState.pitch = camera.rotation.x;
    viewState.yaw = camera.rotation.y;
    viewState.roll = camera.rotation.z;
    viewState.fieldOfView = options.fieldOfView;
    viewState.updateFrustum = 1;
    renderer.Clear();
    SetupView3D();
    if (options.studioLights) {
        DrawActorsInStudio(options.studioIntensity);
    } else {
        DrawActorTable(actorTable, &location);
    }
    DrawLocationPass(&location);
    glFinish();
}

// The back buffer as RGB rows, top row first.
std::vector<uint8_t> ReadFrame(int width, int height) {
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> bottomUp(row * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(&topDown[row * y], &bottomUp[row * (height - 1 - y)], row);
    }
    return topDown;
}

}  // namespace

int RenderShot(const ShotOptions& options) {
    // A tool has no one to click a message box away; failures go to standard error.
    messageBoxesShown = false;
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s",
                  options.dataFolder.c_str());

    if (!renderer.Create("shot", options.width, options.height, 0)) {
        return Fail(std::string("cannot open a GL window: ") + renderer.failure +
                    " (run it under scripts/with-display)");
    }
    // The game's start-up rule: both multitexture entry points or the blending fallback.
    if (renderer.activeTexture == nullptr || renderer.multiTexCoord2f == nullptr) {
        renderer.activeTexture = nullptr;
        renderer.multiTexCoord2f = nullptr;
    }
    renderer.lightScale = 1.0f;
    textureCache.packages = &packageSystem;
    InstallSheetTextureUpload();

    auto location = std::make_unique<Location>();
    int status = 0;
    if (!LoadLocation(options.location, location.get())) {
        status = Fail("cannot load the location " + Quoted(options.location) +
                      " (not in the data folder " + Quoted(options.dataFolder) +
                      " and not a readable location file)");
    } else {
        if (options.bake) {
            location->lightmaps.quality = options.bakeQuality;
            location->lightmaps.Build(*location, false);
        } else {
            location->lightmaps.Build(*location, true);
        }
        if (options.gameActors) {
            PlaceGameActors(*location, options.actorFrame);
        }
        for (const ShotModel& model : options.models) {
            if (!PlaceModel(model, *location)) {
                status = 1;
                break;
            }
        }
        if (status == 0 && !PlaceCamera(options, *location)) {
            status = 1;
        }
    }
    if (status == 0) {
        DrawFrame(options, *location);
        const std::vector<uint8_t> pixels = ReadFrame(options.width, options.height);
        if (!WritePng(options.output, options.width, options.height, 3, pixels)) {
            status = Fail("cannot write " + Quoted(options.output));
        } else {
            std::printf("shot: %s from (%.1f, %.1f, %.1f) angles (%.1f, %.1f, %.1f) -> %s %dx%d\n",
                        options.location.c_str(), camera.position.x, camera.position.y,
                        camera.position.z, camera.rotation.x, camera.rotation.y,
                        camera.rotation.z, options.output.c_str(), options.width, options.height);
        }
    }

    actorTable.Clear();
    location->lightmaps.Release();
    location.reset();
    textureCache.Purge();
    renderer.Destroy();
    return status;
}
