// Temporary stand-ins for the flow's LoseLife and AwardScore until the flow lands.
#include "game/GameFlow.h"
#include "game/GameGlobals.h"

int standInLivesLost = 0;
void LoseLife() { ++standInLivesLost; --lives; }
void AwardScore(uint32_t points) { score += points; if (score > highScore) highScore = score; }
