// SPDX-License-Identifier: GPL-3.0-or-later
// Piano-roll derivation: notes to key presses and releases on the roll's tick grid.
#include "tools/forge/ScorePianoRoll.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole ticks since music time 0; the small bias keeps times that are exact multiples of
// 20 ms (after rounding in the beat arithmetic) on their own tick.
int64_t WholeTicks(double seconds) {
    // A quotient of 2.9999999 counts as tick 3, while 2.99 stays on tick 2.
    return static_cast<int64_t>(std::floor(seconds / kPianoTickSeconds + 1e-6));
}

// Expects a tick of 0 or more, since % keeps the sign of its left side and a negative result would
// turn into a huge unsigned number. Tick 1990 of a 1984-tick roll becomes 6.
uint32_t WrapTick(int64_t unwrapped) {
    return static_cast<uint32_t>(unwrapped % static_cast<int64_t>(kPianoRollTicks));
}

bool Fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

}  // namespace

// Music time 0 gives tick 9, and 39.6 s gives 9 + 1980 = 1989, which wraps to 5.
uint32_t PianoTickAt(double seconds) { return WrapTick(kPianoFirstTick + WholeTicks(seconds)); }

bool ScorePianoRoll(const Score& score, const std::string& trackName,
                    std::vector<PianoRollEvent>* events, std::string* error) {
    // Cleared first and filled only after the last check, so a failure leaves the list empty.
    events->clear();
    const int track = score.FindTrack(trackName);
    if (track < 0) {
        return Fail(error, "the score has no track \"" + trackName + "\"");
    }
    // Compared after rounding to the nearest tick, so rounding errors in the beat arithmetic do
    // not matter: 64 beats of 0.62 s give 1984.
    if (std::llround(score.LengthSeconds() / kPianoTickSeconds) != kPianoRollTicks) {
        return Fail(error, "the score must last exactly 1984 ticks of 20 ms for the piano roll");
    }
    // One key press. Ticks stay unwrapped here so that up is greater than down even for a note
    // that crosses the loop point.
    struct Held {
        int key;
        int64_t down;  // unwrapped ticks
        int64_t up;
    };
    std::vector<Held> held;
    for (const ScoreNote& n : score.notes) {
        if (n.track != static_cast<uint32_t>(track)) {
            continue;
        }
        const int key = PianoKeyStateForSemitone(static_cast<int>(n.pitch) - kPianoLowestNote);
        if (key < 0) {
            return Fail(error, "piano note " + std::to_string(static_cast<int>(n.pitch)) +
                                   " at beat " + std::to_string(n.start) + " is off the keyboard (60..91)");
        }
        const int64_t down = kPianoFirstTick + WholeTicks(score.Seconds(n.start));
        // The release comes from the note's absolute end, not from a rounded length, so lengths do
        // not pile up rounding errors. At 0.62 s per beat, start 1 and length 0.5 give down 9 + 31
        // = 40 and up 9 + 46 = 55. A very short note still lasts one tick.
        const int64_t up = std::max(down + 1, kPianoFirstTick + WholeTicks(score.Seconds(n.start + n.length)));
        // From a full roll upwards, the wrapped release would meet or pass the note's own press in
        // the next round.
        if (up - down >= kPianoRollTicks) {
            return Fail(error, "a piano note is held for the whole roll");
        }
        held.push_back({key, down, up});
    }
    // One key cannot be pressed again while it is down; counted on the looped timeline.
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
        // Groups each key's presses in time order, so the next press of a key is simply the next
        // element.
        return a.key != b.key ? a.key < b.key : a.down < b.down;
    });
    for (size_t i = 0; i < held.size(); ++i) {
        const Held& a = held[i];
        const bool lastOfKey = i + 1 == held.size() || held[i + 1].key != a.key;
        // The last press of a key is followed by that key's first press one roll later. If that
        // one is at tick 9, the limit is 9 + 1984 = 1993, so a release at 2000 is a clash. A key
        // with a single press is compared with itself.
        const int64_t nextDown = lastOfKey ? [&] {
            size_t first = i;
            while (first > 0 && held[first - 1].key == a.key) {
                --first;
            }
            return held[first].down + static_cast<int64_t>(kPianoRollTicks);
        }()
                                           : held[i + 1].down;
        // Equality is allowed: a key may be released and pressed again on the same tick.
        if (nextDown < a.up) {
            return Fail(error, "two piano notes hold key state " + std::to_string(a.key) +
                                   " at once (tick " + std::to_string(nextDown) + ")");
        }
    }
    // Each note costs a press and a release, so the limit of 2048 events means at most 1024 notes.
    if (held.size() * 2 > static_cast<size_t>(kMaxPianoEvents)) {
        return Fail(error, "the piano part needs more than 2048 events");
    }
    for (const Held& h : held) {
        events->push_back({static_cast<uint8_t>(h.key), 1, WrapTick(h.down)});
        events->push_back({static_cast<uint8_t>(h.key), 0, WrapTick(h.up)});
    }
    // Sorted again because the list was in key order and wrapping moves a late release to an early
    // tick.
    std::sort(events->begin(), events->end(), [](const PianoRollEvent& a, const PianoRollEvent& b) {
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        // Releases (0) go before presses (1), so a key struck again on its release tick ends up
        // down, not up.
        if (a.down != b.down) {
            return a.down < b.down;
        }
        return a.key < b.key;
    });
    return true;
}
