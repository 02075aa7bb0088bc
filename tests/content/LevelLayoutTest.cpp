// SPDX-License-Identifier: GPL-3.0-or-later
// No two shipped levels share a layout: each level's solid boxes (what the player collides
// with), moved so that the corner of their common bounds is the origin, are compared with
// every other level's; a pair with more than half of the smaller level's boxes in common is
// refused. Boxes are compared to the unit, so a level copied and shifted is caught.
#include "resources/PackageSystem.h"
#include "world/Location.h"
#include "world/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Box = std::tuple<int, int, int, int, int, int>;  // min x, y, z, max x, y, z

struct Bounds {
    Vec3 min;
    Vec3 max;
};

// The boxes moved to the common origin and rounded to the unit.
std::set<Box> AtOrigin(const std::vector<Bounds>& boxes) {
    Vec3 origin{1e9f, 1e9f, 1e9f};
    for (const Bounds& b : boxes) {
        origin = {std::min(origin.x, b.min.x), std::min(origin.y, b.min.y), std::min(origin.z, b.min.z)};
    }
    std::set<Box> moved;
    auto at = [](float v, float o) { return static_cast<int>(std::lround(v - o)); };
    for (const Bounds& b : boxes) {
        moved.insert({at(b.min.x, origin.x), at(b.min.y, origin.y), at(b.min.z, origin.z), at(b.max.x, origin.x),
                      at(b.max.y, origin.y), at(b.max.z, origin.z)});
    }
    return moved;
}

// True when more than half of the smaller level's boxes are in the other one too.
bool SameLayout(const std::vector<Bounds>& a, const std::vector<Bounds>& b, size_t* common) {
    const std::set<Box> ma = AtOrigin(a);
    const std::set<Box> mb = AtOrigin(b);
    *common = 0;
    for (const Box& box : ma) {
        *common += mb.count(box);
    }
    return !ma.empty() && !mb.empty() && 2 * *common > std::min(ma.size(), mb.size());
}

std::vector<Bounds> SolidBoxes(const Location& location) {
    std::vector<Bounds> boxes;
    for (int i = 0; i < location.objectCount; ++i) {
        const LocationObject& object = *location.objects[i];
        const Mesh* frame = object.model.Frame(0);
        if ((object.model.flags & MF_SOLID) != 0 && frame != nullptr) {
            boxes.push_back({frame->boundsMin, frame->boundsMax});
        }
    }
    return boxes;
}

TEST(LevelLayout, TheComparisonCatchesACopyMovedElsewhere) {
    const std::vector<Bounds> tower = {{{-50, 0, -50}, {50, 400, 50}},
                                       {{50, 20, -40}, {130, 36, 40}},
                                       {{-40, 56, 50}, {40, 72, 130}},
                                       {{-130, 92, -40}, {-50, 108, 40}}};
    std::vector<Bounds> moved;
    for (const Bounds& b : tower) {
        moved.push_back({{b.min.x + 300, b.min.y + 40, b.min.z - 120}, {b.max.x + 300, b.max.y + 40, b.max.z - 120}});
    }
    std::vector<Bounds> half = tower;
    half[2] = {{-40, 56, 60}, {40, 72, 140}};
    half[3] = {{-130, 92, -40}, {-50, 120, 40}};
    std::vector<Bounds> other = {{{-300, 0, 100}, {300, 20, 180}}, {{-300, 0, -180}, {300, 20, -100}}};
    size_t common = 0;
    EXPECT_TRUE(SameLayout(tower, moved, &common));
    EXPECT_EQ(common, 4u);
    EXPECT_FALSE(SameLayout(tower, half, &common)) << "two of four in common is not more than half";
    EXPECT_EQ(common, 2u);
    EXPECT_FALSE(SameLayout(tower, other, &common));
    EXPECT_EQ(common, 0u);
}

TEST(LevelLayout, NoTwoShippedLevelsShareMoreThanHalfTheirBoxes) {
    std::vector<std::string> numbers;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(HALVEK_SOURCE_DIR) / "content/levels")) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() == ".json" && stem.size() == 2 && std::isdigit(stem[0]) && std::isdigit(stem[1])) {
            numbers.push_back(stem);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    ASSERT_GE(numbers.size(), 2u);
    PackageSystem packages;
    std::vector<std::vector<Bounds>> levels;
    for (const std::string& number : numbers) {
        auto location = std::make_unique<Location>();
        ASSERT_TRUE(location->Load(&packages, ("levels\\" + number + ".hlc").c_str())) << number;
        levels.push_back(SolidBoxes(*location));
        ASSERT_FALSE(levels.back().empty()) << "level " << number << " has no solid box";
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        for (size_t j = i + 1; j < levels.size(); ++j) {
            size_t common = 0;
            EXPECT_FALSE(SameLayout(levels[i], levels[j], &common))
                << "levels " << numbers[i] << " and " << numbers[j] << " share " << common << " of their "
                << levels[i].size() << " and " << levels[j].size() << " solid boxes";
        }
    }
}

}  // namespace
