// SPDX-License-Identifier: GPL-3.0-or-later
// Score parsing: JSON read without exceptions, every field checked for its type and range,
// patterns expanded into the tracks' note lists.
#include "tools/forge/Score.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

using Json = nlohmann::json;

namespace {

// Upper bound on one play entry's repeat count; it also keeps the cast of repeat to int in
// ParsePlay in range.
constexpr int kMaxRepeat = 1024;

// Returns false in every case, so a caller can write "return Fail(...)". A null error pointer just
// drops the message.
bool Fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// Reads an optional number field; false when it is present but not a number.
bool OptionalNumber(const Json& object, const char* key, double* value) {
    // An absent key counts as success and leaves *value as it was, so whatever the caller stored
    // there beforehand is the default.
    if (!object.contains(key)) {
        return true;
    }
    // The const operator[] must not be used with a missing key, which is why contains() has to
    // come first.
    const Json& v = object[key];
    if (!v.is_number()) {
        return false;
    }
    *value = v.get<double>();
    return std::isfinite(*value);
}

bool OptionalFloat(const Json& object, const char* key, float* value) {
    // Seeding d with the current value makes an absent key write the same float back, since float
    // to double and back is exact.
    double d = *value;
    if (!OptionalNumber(object, key, &d)) {
        return false;
    }
    *value = static_cast<float>(d);
    return true;
}

// One pitch word: a note name, or for drum tracks a drum name.
int ParsePitchWord(const std::string& word, bool drums) {
    // Both lookups share one convention that AddNotes relies on: a negative result means the word
    // is unknown, and 0 is a valid answer.
    if (drums) {
        return SynthDrumByName(word.c_str());
    }
    return ParseNoteName(word);
}

// Where and how one copy of a note list lands. The defaults leave the notes as written, which is
// what a track's own "notes" list uses; ParsePlay fills one in for each repeat.
struct Placement {
    double at = 0.0;
    int transpose = 0;
    double velocityScale = 1.0;
};

// Appends the notes of one JSON note list to the score, placed and transposed.
bool AddNotes(const Json& list, uint32_t track, bool drums, const Placement& place, Score* score,
              std::string* error, const std::string& where) {
    // Notes are appended as they are read, so a failure halfway leaves earlier ones in *score.
    // That is harmless because ParseScore works on a local score that it drops on failure.
    if (!list.is_array()) {
        return Fail(error, where + ": the notes are not a list");
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& n = list[i];
        const std::string at = where + " note " + std::to_string(i);
        // The array and size tests come first, so the short-circuit keeps the indexing below
        // within four elements.
        if (!n.is_array() || n.size() != 4 || !n[0].is_number() || !n[1].is_number() ||
            !n[3].is_number() || !(n[2].is_string() || n[2].is_number())) {
            return Fail(error, at + ": expected [start, length, pitch, velocity]");
        }
        const double start = n[0].get<double>();
        const double length = n[1].get<double>();
        // The scale is applied before the range check, so the limits hold for the result: 100
        // scaled by 1.5 gives 150 and is rejected, not clamped.
        const double velocity = n[3].get<double>() * place.velocityScale;
        if (!std::isfinite(start) || start < 0.0 || !std::isfinite(length) || length <= 0.0) {
            return Fail(error, at + ": start must be 0 or more and length above 0");
        }
        // Phrased as "not inside the range" so that a NaN, for which both comparisons are false,
        // is rejected too.
        if (!(velocity >= 1.0 && velocity <= 127.0)) {
            return Fail(error, at + ": velocity must lie in 1..127");
        }
        std::vector<int> pitches;
        // A numeric pitch is taken directly and loses its fraction, so 60.7 becomes 60.
        if (n[2].is_number()) {
            pitches.push_back(static_cast<int>(n[2].get<double>()));
        } else {
            // Splitting on whitespace turns a chord into several pitches: "C4 E4 G4" gives 60, 64
            // and 67, and the loop further down makes three notes with the same start, length and
            // velocity.
            std::istringstream words(n[2].get<std::string>());
            std::string word;
            while (words >> word) {
                const int p = ParsePitchWord(word, drums);
                if (p < 0) {
                    return Fail(error, at + ": unknown pitch \"" + word + "\"");
                }
                pitches.push_back(p);
            }
        }
        // Reached by an empty or all-blank string, which yields no words.
        if (pitches.empty()) {
            return Fail(error, at + ": no pitch");
        }
        for (int p : pitches) {
            ScoreNote note;
            note.track = track;
            note.start = start + place.at;
            note.length = length;
            // For drums the number selects a drum, so transposing would swap the instrument; it
            // applies to pitched tracks only.
            note.pitch = static_cast<float>(drums ? p : p + place.transpose);
            note.velocity = static_cast<float>(velocity / 127.0);
            // Checked after transposing because a valid name can still leave the range: G9 is 127,
            // and one semitone up is 128.
            if (!drums && (note.pitch < 0.0f || note.pitch > 127.0f)) {
                return Fail(error, at + ": pitch out of range after transposing");
            }
            score->notes.push_back(note);
        }
    }
    return true;
}

bool ParsePlay(const Json& play, const Json& patterns, uint32_t track, bool drums, Score* score,
               std::string* error, const std::string& where) {
    if (!play.is_array()) {
        return Fail(error, where + ": \"play\" is not a list");
    }
    for (size_t i = 0; i < play.size(); ++i) {
        const Json& p = play[i];
        const std::string at = where + " play " + std::to_string(i);
        // The type of "pattern" is settled here because get<std::string>() below throws on any
        // other type.
        if (!p.is_object() || !p.contains("pattern") || !p["pattern"].is_string()) {
            return Fail(error, at + ": needs a \"pattern\" name");
        }
        const std::string name = p["pattern"].get<std::string>();
        // This lookup also guards patterns[name] in the repeat loop, which needs the key to exist.
        if (!patterns.is_object() || !patterns.contains(name)) {
            return Fail(error, at + ": no pattern \"" + name + "\"");
        }
        // Defaults for absent keys: one copy at beat 0, untransposed and at the written velocity.
        double at0 = 0.0, transpose = 0.0, repeat = 1.0, every = 0.0, velocity = 1.0;
        if (!OptionalNumber(p, "at", &at0) || !OptionalNumber(p, "transpose", &transpose) ||
            !OptionalNumber(p, "repeat", &repeat) || !OptionalNumber(p, "every", &every) ||
            !OptionalNumber(p, "velocity", &velocity)) {
            return Fail(error, at + ": at, transpose, repeat, every and velocity are numbers");
        }
        if (at0 < 0.0 || repeat < 1.0 || repeat > kMaxRepeat || every < 0.0 || velocity <= 0.0) {
            return Fail(error, at + ": at and every 0 or more, repeat 1.." + std::to_string(kMaxRepeat));
        }
        // Copy r starts at at + r * every: at 8, every 4 and repeat 3 give beats 8, 12 and 16.
        // With every at 0 the copies all land on the same beat. Fractions of repeat and transpose
        // are cut off, so a repeat of 2.5 plays twice.
        for (int r = 0; r < static_cast<int>(repeat); ++r) {
            Placement place;
            place.at = at0 + r * every;
            place.transpose = static_cast<int>(transpose);
            place.velocityScale = velocity;
            if (!AddNotes(patterns[name], track, drums, place, score, error, at + " (" + name + ")")) {
                return false;
            }
        }
    }
    return true;
}

bool ParseTrack(const Json& t, const Json& patterns, Score* score, std::string* error, size_t index) {
    const std::string where = "track " + std::to_string(index);
    if (!t.is_object() || !t.contains("name") || !t["name"].is_string() ||
        !t.contains("instrument") || !t["instrument"].is_string()) {
        return Fail(error, where + ": needs a \"name\" and an \"instrument\"");
    }
    ScoreTrack track;
    track.name = t["name"].get<std::string>();
    // Kept as an int until the negative "unknown" result has been ruled out; only then is it cast
    // to the enum.
    const int instrument = SynthInstrumentByName(t["instrument"].get<std::string>().c_str());
    if (instrument < 0) {
        return Fail(error, where + ": unknown instrument \"" + t["instrument"].get<std::string>() + "\"");
    }
    track.instrument = static_cast<SynthInstrument>(instrument);
    // The fields already hold ScoreTrack's defaults, which survive when a key is absent.
    if (!OptionalFloat(t, "gain", &track.gain) || !OptionalFloat(t, "pan", &track.pan) ||
        !OptionalFloat(t, "reverb", &track.reverb)) {
        return Fail(error, where + ": gain, pan and reverb are numbers");
    }
    if (track.gain < 0.0f || track.pan < -1.0f || track.pan > 1.0f || track.reverb < 0.0f) {
        return Fail(error, where + ": gain and reverb 0 or more, pan -1..1");
    }
    // Taken before the push, so it is the index the new track is about to get. Notes refer to
    // their track by this index, so the order of score->tracks must not change afterwards.
    const uint32_t id = static_cast<uint32_t>(score->tracks.size());
    score->tracks.push_back(track);
    const bool drums = track.instrument == SI_DRUMS;
    const std::string named = where + " \"" + track.name + "\"";
    // Both "notes" and "play" are optional and add up; a track with neither is accepted and stays
    // silent.
    if (t.contains("notes") && !AddNotes(t["notes"], id, drums, Placement{}, score, error, named)) {
        return false;
    }
    if (t.contains("play") && !ParsePlay(t["play"], patterns, id, drums, score, error, named)) {
        return false;
    }
    return true;
}

}  // namespace

// Names are not required to be unique; the first match in file order wins.
int Score::FindTrack(const std::string& name) const {
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Accepts a letter in either case, an optional '#' or 'b', an optional '-' and exactly one digit.
// "Bb5" gives 11 - 1 = 10, then (5 + 1) * 12 + 10 = 82.
int ParseNoteName(const std::string& name) {
    // Semitones above C, because an octave number changes at C and not at A.
    static const int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) {
        return -1;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') {
        return -1;
    }
    // The accidental may push this to -1 or 12, which carries into the neighbouring octave: "Cb4"
    // is 60 - 1 = 59, the same as "B3".
    int semitone = kLetter[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    if (i >= name.size()) {
        return -1;
    }
    int sign = 1;
    if (name[i] == '-') {
        sign = -1;
        ++i;
    }
    // Exactly one character may remain, so "C10" and "C4x" fail, as does "C-" with nothing after
    // the sign.
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) {
        return -1;
    }
    const int octave = sign * (name[i] - '0');
    const int midi = (octave + 1) * 12 + semitone;
    // "C-1" is 0 and "G9" is 127; "Cb-1" and "G#9" fall just outside. Valid results are never
    // negative, so -1 is unambiguous.
    return midi >= 0 && midi <= 127 ? midi : -1;
}

bool ParseScore(const std::string& text, Score* out, std::string* error) {
    // With the last argument false, malformed text yields a discarded value instead of an
    // exception.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return Fail(error, "not a JSON object");
    }
    // Everything is built in this local and moved to *out at the very end, so a failed parse
    // leaves the caller's score untouched.
    Score score;
    if (!root.contains("secondsPerBeat") || !root.contains("lengthBeats") ||
        !OptionalNumber(root, "secondsPerBeat", &score.secondsPerBeat) ||
        !OptionalNumber(root, "lengthBeats", &score.lengthBeats) ||
        !OptionalNumber(root, "tailSeconds", &score.tailSeconds)) {
        return Fail(error, "needs the numbers \"secondsPerBeat\" and \"lengthBeats\"");
    }
    // The tail may not outlast the piece, and that includes the default of 6 s: 8 beats at 0.5 s
    // last 4 s, so such a score must give its own shorter "tailSeconds".
    if (score.secondsPerBeat < 0.05 || score.secondsPerBeat > 5.0 || score.lengthBeats <= 0.0 ||
        score.LengthSeconds() > 600.0 || score.tailSeconds < 0.0 || score.tailSeconds > score.LengthSeconds()) {
        return Fail(error, "tempo, length or tail out of range");
    }
    if (root.contains("reverb")) {
        const Json& r = root["reverb"];
        if (!r.is_object() || !OptionalFloat(r, "room", &score.reverbRoom) ||
            !OptionalFloat(r, "damp", &score.reverbDamp) || !OptionalFloat(r, "level", &score.reverbLevel) ||
            score.reverbRoom < 0.0f || score.reverbRoom > 1.0f || score.reverbDamp < 0.0f ||
            score.reverbDamp > 1.0f || score.reverbLevel < 0.0f) {
            return Fail(error, "\"reverb\" needs room and damp in 0..1 and a level 0 or more");
        }
    }
    // A missing "patterns" becomes an empty object, so a play entry then fails with "no pattern"
    // instead of needing a special case.
    const Json patterns = root.contains("patterns") ? root["patterns"] : Json::object();
    if (!patterns.is_object()) {
        return Fail(error, "\"patterns\" is not an object");
    }
    if (!root.contains("tracks") || !root["tracks"].is_array() || root["tracks"].empty()) {
        return Fail(error, "needs a list of \"tracks\"");
    }
    const Json& tracks = root["tracks"];
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (!ParseTrack(tracks[i], patterns, &score, error, i)) {
            return false;
        }
    }
    // Done last so that it covers placed patterns too: with 64 beats, a pattern at 60 repeated
    // twice every 4 puts its second copy at 64 and fails. Only starts are checked; a note may ring
    // past the end.
    for (const ScoreNote& n : score.notes) {
        if (n.start >= score.lengthBeats) {
            return Fail(error, "track \"" + score.tracks[n.track].name + "\": a note starts at beat " +
                                   std::to_string(n.start) + ", past the end");
        }
    }
    *out = std::move(score);
    return true;
}
