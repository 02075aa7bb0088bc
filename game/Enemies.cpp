// Enemies: route look-up and route following. (Placeholder bodies until the enemies land.)
#include "game/PlaySteps.h"

bool RouteLookup(const char* /*name*/, int /*n*/, int* /*index*/) {
    return false;
}
