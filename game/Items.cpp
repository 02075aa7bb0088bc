// Keys, hazards, platforms, the exit door, the finish, the foot and the ambient emitters.
// (Placeholder bodies until these rules land.)
#include "game/PlaySteps.h"

bool ActorContacts() {
    return false;
}

void RunAmbientEmitters() {}

void UpdateActors() {}

void UpdateEndSequenceActors() {}

void StartExitOpening() {}

void CompleteLevel() {}
