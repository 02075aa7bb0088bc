// The in-play and end-sequence frames.
#include "screens/GameScenes.h"

#include "base/Console.h"
#include "game/Actor.h"
#include "game/ParticleSystem.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "render/DebugMenu.h"
#include "render/Draw2D.h"
#include "screens/ActorDraws.h"
#include "screens/ParticleDraws.h"
#include "world/Location.h"

#include <GL/gl.h>

namespace {

void ViewFromCamera() {
    renderer.view.position[0] = camera.position.x;
    renderer.view.position[1] = camera.position.y;
    renderer.view.position[2] = camera.position.z;
    renderer.view.pitch = camera.rotation.x;
    renderer.view.yaw = camera.rotation.y;
    renderer.view.roll = camera.rotation.z;
    renderer.SetupView3D();
}

void DrawScene(const Location& location) {
    ViewFromCamera();
    DrawActorTable(actorTable, &location);
    renderer.DrawLocationPass(&location);
    DrawParticles(particleSystem);
    renderer.Begin2D();
}

}  // namespace

void DrawScreenOverlays() {
    glLineWidth(1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (ConsoleShown(&console)) {
        DrawConsole(&console, 0.0f, console.slideOffset, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (debugMenu.visible != 0) {
        DrawDebugMenu(&debugMenu);
    }
}

void GameSceneRender() {
    DrawScene(levelLocation);
    DrawScreenOverlays();
}

void EndSceneRender() {
    DrawScene(endLocation);
    DrawScreenOverlays();
}
