// SPDX-License-Identifier: GPL-3.0-or-later
// The step table: one row per kind of step, with the files it makes (or the list function
// that names its steps), the content and code it reads and the function that builds it. A
// new kind of data is a file of its own in tools/forge/ and a row here.
#include "tools/forge/StepKinds.h"

#include "render/ParticleAtlas.h"
#include "tools/forge/Glyphs.h"

#include <initializer_list>

namespace {

using Files = std::vector<std::string>;

// The files of the lists, in order: a kind's own code followed by the helpers it shares.
Files Join(std::initializer_list<Files> parts) {
    // Parts are appended exactly as given, with no sorting and no check for repeats, so two
    // overlapping lists would name the shared file twice.
    Files files;
    for (const Files& part : parts) {
        files.insert(files.end(), part.begin(), part.end());
    }
    return files;
}

// Code shared by many kinds, relative to the forge's own source tree.
const Files kPainting = {"tools/forge/Canvas.cpp", "tools/forge/Canvas.h", "formats/TgaWriter.cpp"};
// Named by the hero's model rows, the props, the title rows and the scenes. An edit to one of
// these files changes the keys of all their steps.
const Files kModelling = {"tools/forge/Geometry.cpp", "tools/forge/ModelFile.cpp", "formats/ModelWriter.cpp"};
// The fonts row names Glyphs.cpp by itself, so an edit to Lettering.cpp changes the keys of the
// HUD pictures and the title rows but not those of the font atlases.
const Files kLettering = {"tools/forge/Lettering.cpp", "tools/forge/Glyphs.cpp"};
// The music row takes the whole list. The sounds and piano-roll rows name just the files they use,
// so a change to MusicRender.cpp gives new keys to the pieces of music and to neither of those.
const Files kSynth = {"tools/forge/SynthVoice.cpp", "tools/forge/SynthVoice.h",   "tools/forge/Score.cpp",
                      "tools/forge/Score.h",        "tools/forge/MusicRender.cpp", "tools/forge/MusicRender.h"};
// Built from the three lists above, so it must stay below them: globals of one source file are
// initialised in the order they are defined, and a list used before its turn would still be empty.
// The step table depends on the same order.
const Files kTitle = Join({{"tools/forge/TitleModels.cpp", "tools/forge/TitleModels.h"}, kModelling, kPainting,
                           kLettering});

// A row either names its outputs or sets a list function, and ForgeSteps decides between the two
// by the list alone. Rows that share a file rebuild together: Hero.cpp stands in four rows, so one
// edit there changes four keys. The fields of a row must keep the order of StepKind's members, as
// designated initialisers require. SoundEffectOutputs() runs while this table is being
// initialised, so it must not depend on another file's globals being ready.
const StepKind kStepKinds[] = {
    {.name = "fonts", .version = "1",
     .code = Join({{"tools/forge/FontSteps.cpp", "tools/forge/Glyphs.cpp", "tools/forge/FontCells.h",
                    "base/TextPanel.h"}, kPainting}),
     .build = BuildFontStep, .list = FontSteps},
    {.name = "hud pictures", .version = "1", .inputs = {kFontSansBold},
     .code = Join({{"tools/forge/HudPictures.cpp"}, kPainting, kLettering}),
     .build = BuildHudPicture, .list = HudPictureSteps},
    {.name = "particle pictures", .version = "1",
     .code = Join({{"tools/forge/ParticlePictures.cpp"}, kPainting}),
     .build = BuildParticlePicture, .list = ParticlePictureSteps},
    {.name = "particle-atlas", .version = "1", .outputs = {kParticleAtlasTexture},
     .code = Join({{"tools/forge/ParticlePictures.cpp", "render/ParticleAtlas.h"}, kPainting}),
     .build = BuildParticleAtlas},
    {.name = "flare-list", .version = "1", .outputs = {"test.hfl"},
     .code = {"tools/forge/ParticlePictures.cpp", "formats/FlareListWriter.cpp"},
     .build = BuildFlareList},
    {.name = "hero", .version = "1", .outputs = {"tunnik.hmd"},
     .code = Join({{"tools/forge/Hero.cpp"}, kModelling}), .build = BuildHero},
    {.name = "hero-light", .version = "1", .outputs = {"light.hmd"},
     .code = Join({{"tools/forge/Hero.cpp"}, kModelling}), .build = BuildHeroLight},
    {.name = "hero-dance", .version = "1", .outputs = {"logo\\tunnik.hmd"},
     .code = Join({{"tools/forge/Hero.cpp"}, kModelling}), .build = BuildDancer},
    {.name = "hero-skins", .version = "1", .outputs = {"tunnik.tga", "tunnik_light.tga"},
     .code = Join({{"tools/forge/Hero.cpp"}, kPainting}), .build = BuildHeroSkins},
    {.name = "props", .version = "1",
     .code = Join({{"tools/forge/Props.cpp"}, kModelling, kPainting}), .build = BuildProp, .list = PropSteps},
    {.name = "title-keyboard", .version = "1", .outputs = {"logo\\keyboard.hmd", "logo\\keyboard.tga"},
     .inputs = {kFontSansBold, kFontSerifBold},
     .code = kTitle,
     .build = BuildKeyboard},
    {.name = "title-logo", .version = "1", .outputs = {"logo\\3d.hmd", "logo\\logotext_3d.tga"},
     .inputs = {kFontSansBold, kFontSerifBold},
     .code = kTitle,
     .build = BuildLogo},
    {.name = "title-captions", .version = "1",
     .outputs = {"logo\\logotext_main.tga", "logo\\logotext_starring.tga", "logo\\logotext_start.tga"},
     .inputs = {kFontSansBold, kFontSerifBold},
     .code = kTitle,
     .build = BuildCaptions},
    {.name = "scene textures", .version = "1",
     .code = Join({{"tools/forge/SceneTextures.cpp"}, kPainting}), .build = BuildSceneTexture, .list = SceneTextureSteps},
    {.name = "sounds", .version = "1", .outputs = SoundEffectOutputs(),
     .code = {"tools/forge/SoundSteps.cpp", "tools/forge/SoundEffects.cpp", "tools/forge/SynthVoice.cpp",
              "tools/forge/SynthVoice.h", "formats/WavWriter.cpp"},
     .build = BuildSoundEffects},
    {.name = "music", .version = "1",
     .code = Join({{"tools/forge/SoundSteps.cpp", "formats/VorbisWriter.cpp"}, kSynth}), .build = BuildPiece, .list = MusicSteps},
    {.name = "piano-roll", .version = "1", .outputs = {"piano.hpr"}, .inputs = {"content/music/menu.json"},
     .code = {"tools/forge/SoundSteps.cpp", "tools/forge/Score.cpp", "tools/forge/ScorePianoRoll.cpp",
              "formats/PianoRollWriter.cpp"},
     .build = BuildPianoRoll},
    {.name = "scenes", .version = "1",
     .code = Join({{"tools/forge/SceneSteps.cpp", "tools/forge/SceneCompile.cpp", "tools/forge/SceneShapes.cpp",
                    "world/Lightmapper.cpp", "world/ShadowScene.cpp", "formats/LocationWriter.cpp", "formats/LightmapWriter.cpp"},
                   kModelling}),
     .build = BuildScene, .list = SceneSteps},
    {.name = "level sources", .version = "1", .code = {"tools/forge/LevelSources.cpp"},
     .build = BuildLevelSource, .list = LevelSourceSteps},
};

// A step of the kind: the kind's version, code, content inputs, needs and build function.
ForgeStep OfKind(const StepKind& kind, ForgeStep step) {
    // Version, code and build are replaced by the row's values, so whatever a list function puts
    // there is lost. Name, outputs and item pass through untouched.
    step.version = kind.version;
    // The kind's inputs are added after the step's own instead of replacing them: a HUD picture
    // keeps the content files its list function named and gains the bold font from the row.
    step.inputs.insert(step.inputs.end(), kind.inputs.begin(), kind.inputs.end());
    step.code = kind.code;
    // Needs are merged in the same way, so a list function can make one step wait for another
    // without the whole kind waiting.
    step.needs.insert(step.needs.end(), kind.needs.begin(), kind.needs.end());
    step.build = kind.build;
    return step;
}

}  // namespace

std::vector<ForgeStep> ForgeSteps(const std::string& sourceRoot) {
    std::vector<ForgeStep> steps;
    for (const StepKind& kind : kStepKinds) {
        // With no list function the row is itself the single step, and its item stays 0.
        if (kind.list == nullptr) {
            steps.push_back(OfKind(kind, ForgeStep{.name = kind.name, .outputs = kind.outputs}));
            continue;
        }
        // The list function returns a fresh vector that lives until the loop ends, so its steps
        // can be moved out. An empty list adds no steps and is not an error here.
        for (ForgeStep& step : kind.list(sourceRoot)) {
            steps.push_back(OfKind(kind, std::move(step)));
        }
    }
    return steps;
}
