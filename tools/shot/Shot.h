// SPDX-License-Identifier: GPL-3.0-or-later
// The shot tool: one picture of a location from a chosen eye, drawn by the game's own passes
// in a real window and written as a PNG. ShotOptions is what the command line asks for;
// ParseShotArguments fills it, RenderShot opens the window, loads, draws and writes.
#pragma once

#include <string>
#include <vector>

// A model to stand at every entity of a name (or a name prefix), like an actor of the game.
struct ShotModel {
    std::string entity;    // entity name; with prefix set, the start of the names
    bool prefix = false;   // "key*" matches every entity whose name begins with "key"
    std::string model;     // model file
    std::string skin;      // skin texture file
    int frame = 0;         // key frame shown
};

struct ShotOptions {
    std::string location;              // name in the data folder, or a file's path
    std::string output = "shot.png";
    std::string dataFolder = "data";
    bool haveCamera = false;           // without it the eye stands back from the "player"
    bool haveAngles = false;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float angles[3] = {0.0f, 180.0f, 0.0f};  // pitch (positive looks down), yaw (0 faces +z,
                                             // 90 faces +x), roll; degrees
    bool lookAt = false;               // turn the eye towards lookAtPoint
    float lookAtPoint[3] = {0.0f, 0.0f, 0.0f};
    float fieldOfView = 20.0f;         // the game's start-up value
    int width = 800;
    int height = 600;
    float clearColour[3] = {0.0025f, 0.0025f, 0.0025f};  // the game's frame clear
    std::vector<ShotModel> models;
    bool gameActors = false;           // the game's model for every entity that has one
    int actorFrame = 0;                // key frame of those models (0 when they have fewer)
    bool studioLights = false;         // light the models with the fixed rig, not the location
    float studioIntensity = 1.0f;
    bool bake = false;                 // bake the lightmaps before drawing
    float bakeQuality = 0.1f;          // texels per world unit for the bake
    bool help = false;
};

extern const char* const kShotUsage;

// Fills the options from argv; false with a message in *error when an argument is bad.
bool ParseShotArguments(int argc, char** argv, ShotOptions* options, std::string* error);

// Draws and writes the picture; prints "shot: ..." to standard error and returns the exit
// status (0 on success).
int RenderShot(const ShotOptions& options);
