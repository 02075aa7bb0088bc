// SPDX-License-Identifier: GPL-3.0-or-later
// A data file that is there but cannot be used, or is missing, is never skipped in silence:
// each loader's failure gives one console line naming the file and why, and only one however
// often the file is asked for. A missing location says nothing: a level that is not there is
// how the game knows the set is done. (Pictures and the piano roll, read by the texture cache
// and the title, have their cases beside those.)
#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/ByteWriter.h"
#include "base/Console.h"
#include "formats/FlareListWriter.h"
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "formats/VorbisWriter.h"
#include "formats/WavWriter.h"
#include "resources/PackageSystem.h"
#include "world/FlareList.h"
#include "world/Location.h"
#include "world/Model.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(keep < bytes.size() ? keep : bytes.size());
    return bytes;
}

std::vector<uint8_t> Text(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> HalfAModel() {
    const std::vector<uint8_t> whole = EncodeModel(BoxModel({0, 0, 0}, {1, 1, 1}));
    return Cut(whole, whole.size() / 2);
}

std::vector<uint8_t> HalfALocation() {
    LocationData level;
    level.name = "cut";
    level.objects = {{"floor", "floor.tga", BoxModel({-1, -1, -1}, {1, 0, 1})}};
    const std::vector<uint8_t> whole = EncodeLocation(level);
    return Cut(whole, whole.size() / 2);
}

// A flare list whose count promises more records than follow.
std::vector<uint8_t> ShortFlareList() {
    FlareListDescription list;
    list.elements.resize(3);
    const std::vector<uint8_t> whole = EncodeFlareList(list);
    return Cut(whole, whole.size() - 10);
}

std::vector<uint8_t> HeaderOnlyWav() {
    const int16_t samples[64] = {};
    return Cut(EncodeWav(samples, 64, 1, 22050), 20);
}

std::vector<uint8_t> CutVorbis() {
    std::vector<int16_t> samples(22050, 0);
    return Cut(EncodeOggVorbis(samples.data(), samples.size(), 1, 22050, 0.1f), 60);
}

struct AssetCase {
    const char* label;
    const char* name;            // as the game asks for it
    std::vector<uint8_t> bytes;  // the file; none: no file at all
    bool present;
    bool (*load)(PackageSystem* packages, const char* name);
    const char* line;  // the one line expected; "" for none
};

void PrintTo(const AssetCase& c, std::ostream* os) { *os << c.label; }

bool LoadModel(PackageSystem* p, const char* name) { return Model().Load(p, name); }
bool LoadLocation(PackageSystem* p, const char* name) {
    return std::make_unique<Location>()->Load(p, name);
}
bool LoadFlares(PackageSystem* p, const char* name) { return FlareList().Load(p, name); }
bool LoadSample(PackageSystem* p, const char* name) {
    return soundSystem.LoadSample(p, name, 1) != 0;
}
bool OpenMusic(PackageSystem* p, const char* name) { return MusicTrack().Open(p, name) != 0; }

class AssetFailures : public ::testing::TestWithParam<AssetCase> {
protected:
    void SetUp() override {
        folder = "assets_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : folder) {
            c = c == '/' ? '_' : c;
        }
        fs::remove_all(folder);
        fs::create_directories(folder + "/sound");
        std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.c_str());
        console.Clear();
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string folder;
    PackageSystem packages;
};

TEST_P(AssetFailures, OneLineNamesTheFileAndWhy) {
    const AssetCase& c = GetParam();
    if (c.present) {
        std::string path = folder + "/" + c.name;
        for (char& ch : path) {
            ch = ch == '\\' ? '/' : ch;
        }
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    }
    // Asked for again and again (a texture is bound every frame): still one line.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(c.load(&packages, c.name)) << c.label;
    }
    std::vector<std::string> lines;
    for (int i = kConsoleLines - 1; i >= 0; --i) {
        if (console.log[i][0] != '\0') {
            lines.push_back(console.log[i]);
        }
    }
    if (c.line[0] == '\0') {
        EXPECT_TRUE(lines.empty()) << c.label << ": " << (lines.empty() ? "" : lines[0]);
    } else {
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AssetFailures,
    ::testing::Values(
        AssetCase{"BrokenModel", "box.hmd", HalfAModel(), true, LoadModel,
                  "Data file box.hmd is not a model the game can read"},
        AssetCase{"MissingModel", "gone.hmd", {}, false, LoadModel,
                  "Data file gone.hmd is missing"},
        AssetCase{"BrokenLocation", "cut.hlc", HalfALocation(), true, LoadLocation,
                  "Data file cut.hlc is not a location the game can read"},
        AssetCase{"MissingLocationSaysNothing", "levels\\99.hlc", {}, false, LoadLocation, ""},
        AssetCase{"ShortFlareList", "x.hfl", ShortFlareList(), true, LoadFlares,
                  "Data file x.hfl is not a flare list the game can read"},
        AssetCase{"MissingFlareList", "gone.hfl", {}, false, LoadFlares,
                  "Data file gone.hfl is missing"},
        AssetCase{"BrokenWav", "sound\\cut.wav", HeaderOnlyWav(), true, LoadSample,
                  "Data file sound\\cut.wav is not a WAV sample the game can play"},
        AssetCase{"MissingWav", "sound\\gone.wav", {}, false, LoadSample,
                  "Data file sound\\gone.wav is missing"},
        AssetCase{"BrokenVorbis", "sound\\cut.ogg", CutVorbis(), true, OpenMusic,
                  "Data file sound\\cut.ogg is not an Ogg Vorbis stream the game can play"},
        AssetCase{"NotVorbis", "sound\\text.ogg", Text("just some words, no stream"), true,
                  OpenMusic,
                  "Data file sound\\text.ogg is not an Ogg Vorbis stream the game can play"},
        AssetCase{"MissingVorbis", "sound\\gone.ogg", {}, false, OpenMusic,
                  "Data file sound\\gone.ogg is missing"}),
    [](const auto& info) { return std::string(info.param.label); });

// A file of another kind where a flare list should be counts as loaded with no records (as the
// format has it), but it is still named as no flare list.
TEST(AssetFailure, AForeignFlareListLoadsEmptyAndIsNamed) {
    const std::string folder = "assets_foreign_" + std::to_string(getpid());
    fs::create_directories(folder);
    ASSERT_TRUE(WriteFileBytes(folder + "/x.hfl", {'J', 'U', 'N', 'K', 5, 0, 0, 0, 'm', 'o'}));
    PackageSystem packages;
    std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.c_str());
    console.Clear();
    FlareList list;
    EXPECT_TRUE(list.Load(&packages, "x.hfl"));
    EXPECT_EQ(list.recordCount, 0u);
    EXPECT_STREQ(console.log[0], "Data file x.hfl is not a flare list the game can read");
    fs::remove_all(folder);
}

}  // namespace
