// SPDX-License-Identifier: GPL-3.0-or-later
// A bake stopped by the stop request (the program is ending) gives up within a second on all
// its worker threads and leaves the lightmaps that were there before exactly as they were;
// with no request the same store is replaced by the new bake.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "base/StopRequest.h"
#include "formats/LightmapWriter.h"
#include "formats/LocationWriter.h"
#include "tests/world/LightmapScenes.h"
#include "world/Lightmapper.h"
#include "world/Location.h"

namespace {

using Clock = std::chrono::steady_clock;

// A scene whose bake at the high quality takes minutes on four cores.
SceneRecipe BigScene() {
    SceneRecipe recipe;
    recipe.boxes = 500;
    recipe.lights = 32;
    recipe.area = 300.0f;
    recipe.lightRadius = 600.0f;
    return recipe;
}
constexpr float kQuickQuality = 0.1f;
constexpr float kSlowQuality = 4.0f;

struct StoreCopy {
    uint32_t sheetCount = 0;
    uint32_t regionCount = 0;
    uint32_t lightCount = 0;
    uint8_t hasSharedBlack = 0;
    std::vector<std::vector<uint8_t>> sheets;
    std::vector<std::vector<LightmapCorner>> corners;
};

StoreCopy Copy(const Lightmapper& store) {
    StoreCopy c;
    c.sheetCount = store.sheetCount;
    c.regionCount = store.regionCount;
    c.lightCount = store.lightCount;
    c.hasSharedBlack = store.hasSharedBlack;
    c.sheets.assign(std::begin(store.sheetImages), std::end(store.sheetImages));
    c.corners.assign(std::begin(store.corners), std::end(store.corners));
    return c;
}

bool SameCorners(const std::vector<LightmapCorner>& a, const std::vector<LightmapCorner>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(LightmapCorner)) == 0);
}

void ExpectStore(const Lightmapper& store, const StoreCopy& want) {
    EXPECT_EQ(store.sheetCount, want.sheetCount);
    EXPECT_EQ(store.regionCount, want.regionCount);
    EXPECT_EQ(store.lightCount, want.lightCount);
    EXPECT_EQ(store.hasSharedBlack, want.hasSharedBlack);
    for (int s = 0; s < kMaxSheets; ++s) {
        EXPECT_TRUE(store.sheetImages[s] == want.sheets[static_cast<size_t>(s)]) << "sheet " << s;
    }
    for (int i = 0; i < kMaxLocationObjects; ++i) {
        EXPECT_TRUE(SameCorners(store.corners[i], want.corners[static_cast<size_t>(i)]))
            << "object " << i;
    }
}

struct StopCase {
    const char* label;
    int raiseAfterMs;   // -1: raised before the bake starts
};

class LightmapStop : public ::testing::TestWithParam<StopCase> {
protected:
    void SetUp() override {
        stopRequest.Clear();
        // A few workers are enough to show that all of them stop; the tests beside this one
        // keep the other cores.
        setenv("HALVEK_JOBS", "4", 1);
        const std::vector<uint8_t> bytes = EncodeLocation(GenerateScene(BigScene()));
        location = std::make_unique<Location>();
        ASSERT_NE(location->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
        // The lightmaps in place before: those of a small scene, read as a stored chunk.
        SceneRecipe small;
        small.boxes = 10;
        const std::vector<uint8_t> smallBytes = EncodeLocation(GenerateScene(small));
        auto smallLocation = std::make_unique<Location>();
        ASSERT_NE(smallLocation->Parse(smallBytes.data(),
                                       static_cast<uint32_t>(smallBytes.size())), 0u);
        smallLocation->lightmaps.quality = kQuickQuality;
        ASSERT_TRUE(smallLocation->lightmaps.Bake(*smallLocation));
        const std::vector<uint8_t> chunk = EncodeLightmapChunk(smallLocation->lightmaps);
        ASSERT_NE(location->lightmaps.ReadChunk(chunk.data(), static_cast<uint32_t>(chunk.size())),
                  0u);
        ASSERT_GT(location->lightmaps.sheetCount, 0u);
        before = Copy(location->lightmaps);
    }
    void TearDown() override {
        stopRequest.Clear();
        unsetenv("HALVEK_JOBS");
    }

    std::unique_ptr<Location> location;
    StoreCopy before;
};

TEST_P(LightmapStop, StopsWithinASecondAndKeepsTheOldLightmaps) {
    const StopCase& c = GetParam();
    location->lightmaps.quality = kSlowQuality;
    Clock::time_point raisedAt = Clock::now();
    std::thread raiser;
    if (c.raiseAfterMs < 0) {
        stopRequest.Raise();
    } else {
        raiser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.raiseAfterMs));
            raisedAt = Clock::now();
            stopRequest.Raise();
        });
    }
    const bool finished = location->lightmaps.Build(*location, false);
    const Clock::time_point returnedAt = Clock::now();
    if (raiser.joinable()) {
        raiser.join();
    }
    EXPECT_FALSE(finished);
    EXPECT_LT(std::chrono::duration<double>(returnedAt - raisedAt).count(), 1.0);
    ExpectStore(location->lightmaps, before);
}

INSTANTIATE_TEST_SUITE_P(Moments, LightmapStop,
                         ::testing::Values(StopCase{"BeforeTheBake", -1},
                                           StopCase{"WhileTheWorkersLight", 700}),
                         [](const auto& info) { return std::string(info.param.label); });

// The same store without a request is replaced by the new bake.
TEST(LightmapStopRequest, WithoutOneTheBakeReplacesTheStore) {
    stopRequest.Clear();
    SceneRecipe recipe;
    recipe.boxes = 30;
    const std::vector<uint8_t> bytes = EncodeLocation(GenerateScene(recipe));
    auto location = std::make_unique<Location>();
    ASSERT_NE(location->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
    location->lightmaps.quality = kQuickQuality;
    ASSERT_TRUE(location->lightmaps.Bake(*location));
    const uint32_t quickRegions = location->lightmaps.regionCount;
    const uint32_t quickSheets = location->lightmaps.sheetCount;
    location->lightmaps.quality = 1.0f;
    ASSERT_TRUE(location->lightmaps.Bake(*location));
    EXPECT_GT(location->lightmaps.sheetCount, quickSheets);
    EXPECT_GE(location->lightmaps.regionCount, quickRegions);
}

}  // namespace
