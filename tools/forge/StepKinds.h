// SPDX-License-Identifier: GPL-3.0-or-later
// The build and list functions of every kind of step, each defined in the file of its kind and
// named by a row of the step table (StepTable.cpp).
#pragma once

#include "tools/forge/Steps.h"

#include <string>
#include <vector>

// Fonts (FontSteps.cpp): one atlas per face.
std::vector<ForgeStep> FontSteps(const std::string& sourceRoot);
bool BuildFontStep(StepContext& context);

// HUD pictures and the screen emblems (HudPictures.cpp).
std::vector<ForgeStep> HudPictureSteps(const std::string& sourceRoot);
bool BuildHudPicture(StepContext& context);

// Particle and flare pictures, the particle atlas, the title's flare list (ParticlePictures.cpp).
std::vector<ForgeStep> ParticlePictureSteps(const std::string& sourceRoot);
bool BuildParticlePicture(StepContext& context);
bool BuildParticleAtlas(StepContext& context);
bool BuildFlareList(StepContext& context);

// The hero, its light, the dancer and their skins (Hero.cpp).
bool BuildHero(StepContext& context);
bool BuildHeroLight(StepContext& context);
bool BuildDancer(StepContext& context);
bool BuildHeroSkins(StepContext& context);

// Props and enemies, each a model and its skin (Props.cpp).
std::vector<ForgeStep> PropSteps(const std::string& sourceRoot);
bool BuildProp(StepContext& context);

// The title's keyboard, logo and captions (TitleModels.cpp).
bool BuildKeyboard(StepContext& context);
bool BuildLogo(StepContext& context);
bool BuildCaptions(StepContext& context);

// The scenes' textures (SceneTextures.cpp).
std::vector<ForgeStep> SceneTextureSteps(const std::string& sourceRoot);
bool BuildSceneTexture(StepContext& context);

// Sound effects, the pieces of music and the title's piano roll (SoundSteps.cpp).
std::vector<std::string> SoundEffectOutputs();
bool BuildSoundEffects(StepContext& context);
std::vector<ForgeStep> MusicSteps(const std::string& sourceRoot);
bool BuildPiece(StepContext& context);
bool BuildPianoRoll(StepContext& context);

// Scenes and levels found under content/ of the source tree (SceneSteps.cpp).
std::vector<ForgeStep> SceneSteps(const std::string& sourceRoot);
bool BuildScene(StepContext& context);

// The numbered levels' JSON sources, shipped beside their locations for the level editor
// (LevelSources.cpp).
std::vector<ForgeStep> LevelSourceSteps(const std::string& sourceRoot);
bool BuildLevelSource(StepContext& context);
