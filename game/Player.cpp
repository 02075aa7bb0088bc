// The player's share of the play tick: input, motion, the solid-object collisions, the follow
// camera, the player-kind animation and the landing prediction of the jump assist.
// (Placeholder bodies until the player's rules land.)
#include "game/PlaySteps.h"

void PlayerInputAndMotion() {}

bool PlayerSolidCollisions() {
    return false;
}

void PlaceFollowCamera() {}

Vec3 PredictLanding(const Vec3& p, float /*yaw*/) {
    return p;
}
