// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the game's actors into the actor pass's records: each actor's model blended between
// the two key frames its animation is at, as the frame is drawn.
#include "screens/ActorDraws.h"

#include "platform/Renderer.h"
#include "render/Passes.h"

void ShowActorFrame(const Actor& actor, Model* model) {
    const float blend = actor.animTime - static_cast<float>(actor.currentFrame);
    model->Interpolate(static_cast<uint32_t>(actor.previousFrame), static_cast<uint32_t>(actor.currentFrame), blend);
}

int CollectActorDraws(const ActorTable& table, ActorDraw* out) {
    int count = 0;
    for (const std::unique_ptr<Actor>& slot : table.slots) {
        const Actor* actor = slot.get();
        if (actor == nullptr) {
            continue;
        }
        ActorDraw& draw = out[count++];
        draw = ActorDraw();
        draw.textureName = actor->textureName;
        draw.position = actor->position;
        draw.rotation = actor->rotation;
        Model* model = actor->model.get();
        if (model != nullptr) {
            ShowActorFrame(*actor, model);
        }
        if (model != nullptr && !model->vertices.empty()) {
            draw.vertices = model->vertices.data();
            draw.triangleCount = model->triangleCount;
        }
    }
    return count;
}

void DrawActorTable(const ActorTable& table, const Location* location) {
    static ActorDraw draws[kMaxActors];
    const int count = CollectActorDraws(table, draws);
    DrawActorPass(draws, count, location);
}
