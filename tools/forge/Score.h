// SPDX-License-Identifier: GPL-3.0-or-later
// Music scores as the forge reads them from content/music/*.json: a tempo, a length, tracks
// that each play one instrument, and their notes. Times in a score are in beats; the score
// turns them into seconds. The file format:
//
//   { "secondsPerBeat": 0.62, "lengthBeats": 64, "tailSeconds": 6,
//     "reverb": { "room": 0.8, "damp": 0.4, "level": 1.0 },
//     "patterns": { "name": [ note, ... ] },
//     "tracks": [ { "name": "piano", "instrument": "piano", "gain": 1, "pan": 0,
//                   "reverb": 0.2, "notes": [ note, ... ],
//                   "play": [ { "pattern": "name", "at": 0, "transpose": 0,
//                               "repeat": 1, "every": 0, "velocity": 1 } ] } ] }
//
// A note is [start, length, pitch, velocity]: start and length in beats, pitch a note name
// ("C4" is MIDI 60, "F#3", "Bb5"), several names separated by spaces for a chord ("C4 E4 G4"),
// or a drum name for the drums ("kick", "snare", "hat", ...); velocity 1..127.
#pragma once

#include "tools/forge/SynthVoice.h"

#include <cstdint>
#include <string>
#include <vector>

struct ScoreTrack {
    std::string name;
    SynthInstrument instrument = SI_PIANO;
    float gain = 1.0f;
    float pan = 0.0f;     // -1 left .. 1 right
    float reverb = 0.2f;  // send level into the room
};

struct ScoreNote {
    uint32_t track = 0;
    double start = 0.0;   // beats
    double length = 0.0;  // beats
    float pitch = 60.0f;  // MIDI note number, or the SynthDrum for drum tracks
    float velocity = 0.8f;  // 0..1
};

struct Score {
    double secondsPerBeat = 0.5;
    double lengthBeats = 0.0;
    double tailSeconds = 6.0;  // rendered past the end and wrapped onto the start
    float reverbRoom = 0.8f;
    float reverbDamp = 0.4f;
    float reverbLevel = 1.0f;
    std::vector<ScoreTrack> tracks;
    std::vector<ScoreNote> notes;

    double Seconds(double beats) const { return beats * secondsPerBeat; }
    double LengthSeconds() const { return Seconds(lengthBeats); }
    // The index of the track with that name, or -1.
    int FindTrack(const std::string& name) const;
};

// Parses a score's JSON text. On failure returns false with a message naming what is wrong.
bool ParseScore(const std::string& text, Score* out, std::string* error);

// A note name such as "C4", "F#3" or "Bb5" as a MIDI number; -1 when it is not a note name.
int ParseNoteName(const std::string& name);
