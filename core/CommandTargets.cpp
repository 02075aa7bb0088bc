// One call into the owning subsystem per command target. A subsystem that has not joined the
// program yet leaves its function empty.
#include "core/CommandTargets.h"

// Until locations exist, the density LMAP_QUALITY set; a lightmap store starts at 0.1.
static float lightmapQuality = 0.1f;

void LoadLevelLocation(const char* name) {
    (void)name;
}

void CacheLevelTextureSet() {
}

void BuildLevelLightmaps() {
}

float LightmapQuality() {
    return lightmapQuality;
}

void SetLightmapQuality(float quality) {
    lightmapQuality = quality;
}

void ReloadLightmaps() {
}

void ShowHighScore() {
}
