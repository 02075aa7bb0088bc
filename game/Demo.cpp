// SPDX-License-Identifier: GPL-3.0-or-later
// Demo text: the line-by-line reader with its refusals, the writer, the input look-up and
// the FNV-1a hash that ties a demo to the level file it was made on.
//
// Sections: helpers (fields, numbers, errors) - the header lines - the input lines - the
// parser's walk - the writer - files.
#include "game/Demo.h"

#include "base/AsideWriter.h"
#include "base/BoundedRead.h"
#include "game/CustomLevels.h"
#include "game/LevelLoad.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Turns demo text into a Demo and back. ParseDemo clears its outputs and has ReadAll pass each
// line to ReadLine, which picks a line reader by the Reader's phase: magic, header, input, ended.
// The Reader also carries the line number, the header lines seen and the running tick total. The
// first refusal goes through Fail and stops the walk, leaving the caller an emptied Demo and a
// message. FormatDemo goes the other way, merging equal runs and splitting them at hash ticks, in
// a form the reader takes back.
constexpr const char* kExpectNames[] = {"", "completed", "life-lost", "game-over"};
// The table is indexed by the expect value, so its length is tied to the last one;
// DemoExpectName's range check relies on that.
static_assert(sizeof(kExpectNames) / sizeof(kExpectNames[0]) == DEMO_EXPECT_GAME_OVER + 1);

struct KeyLetter {
    char letter;
    uint8_t bit;
};
// Also the order in which the writer spells them.
constexpr KeyLetter kKeyLetters[] = {
    {'U', DEMO_KEY_UP},   {'D', DEMO_KEY_DOWN}, {'L', DEMO_KEY_LEFT},
    {'R', DEMO_KEY_RIGHT}, {'J', DEMO_KEY_JUMP}, {'P', DEMO_KEY_PAUSE},
};

// The standard 64-bit FNV prime. Another value would change every hash and part saved demos from
// their level files.
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr int kHashDigits = 16;

// ---- helpers ----

// The whitespace-separated fields of one line; more than kMaxFields is flagged.
constexpr int kMaxFields = 5;
// The fields are views into the text given to ParseDemo and own nothing, so they must not outlive
// it.
struct Fields {
    std::string_view field[kMaxFields];
    int count = 0;
    bool tooMany = false;
};

Fields SplitFields(std::string_view line) {
    Fields f;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i == line.size()) {
            break;
        }
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        // A sixth field is flagged and not stored, which keeps the index inside the array: "a b c
        // d e f" gives count 5 and tooMany true.
        if (f.count == kMaxFields) {
            f.tooMany = true;
            break;
        }
        f.field[f.count++] = line.substr(start, i - start);
    }
    return f;
}

// A decimal number without sign, at most `max`.
bool ParseNumber(std::string_view text, uint64_t max, uint64_t* out) {
    // The largest 64-bit value has 20 digits, so longer text is refused outright, even when it is
    // only padded with leading zeros.
    if (text.empty() || text.size() > 20) {
        return false;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so value cannot pass max or wrap. With max 65535 and value
        // 6553, digit 5 gives (65535 - 5) / 10 = 6553 and is taken; digit 6 gives 6552 and is
        // refused.
        if (value > (max - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    *out = value;
    return true;
}

// Exactly 16 lower-case hexadecimal digits.
bool ParseHash(std::string_view text, uint64_t* out) {
    if (text.size() != kHashDigits) {
        return false;
    }
    uint64_t value = 0;
    for (char c : text) {
        uint64_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint64_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint64_t>(c - 'a' + 10);
        } else {
            return false;
        }
        // Sixteen digits of four bits fill the 64 bits exactly, so the length check above is what
        // keeps this shift from dropping any.
        value = (value << 4) | digit;
    }
    *out = value;
    return true;
}

// Letters of kKeyLetters, each at most once, or "-" for none.
bool ParseKeys(std::string_view text, uint8_t* out) {
    *out = 0;
    if (text == "-") {
        return true;
    }
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        uint8_t bit = 0;
        for (const KeyLetter& k : kKeyLetters) {
            if (k.letter == c) {
                bit = k.bit;
            }
        }
        // An unknown letter leaves bit at 0 and a repeated one is already set in out, so "UX" and
        // "UU" are both refused, while "UL" and "LU" mean the same.
        if (bit == 0 || (*out & bit) != 0) {
            return false;
        }
        *out |= bit;
    }
    return true;
}

// A field as shown in a message: cut short and quoted by the caller.
std::string Shown(std::string_view text) {
    constexpr size_t kShown = 24;
    std::string s(text.substr(0, kShown));
    if (text.size() > kShown) {
        s += "...";
    }
    for (char& c : s) {
        // Replacing everything outside printable ASCII keeps control codes, and multi-byte
        // characters cut in half above, out of the message.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            c = '?';
        }
    }
    return s;
}

// ---- the parser's state ----

enum HeaderLine : int {
    HEADER_LEVEL,
    HEADER_FILE,
    HEADER_LIVES,
    HEADER_SCORE,
    HEADER_RANDOM,
    HEADER_REQUIRED,            // the lines every demo has; those after are optional
    // Sharing the value of HEADER_REQUIRED leaves no gap in the numbering. A new required line
    // goes before HEADER_REQUIRED, a new optional one after this.
    HEADER_AIRDRAIN = HEADER_REQUIRED,
    HEADER_COUNT
};
// Must follow the enum's order: ReadHeaderLine uses the index of the matching name as the
// HeaderLine value.
constexpr const char* kHeaderNames[HEADER_COUNT] = {"level", "file", "lives", "score", "random", "airdrain"};

enum Phase { PHASE_MAGIC, PHASE_HEADER, PHASE_INPUT, PHASE_ENDED };

struct Reader {
    Demo* demo;
    DemoError* error;
    int line = 0;
    Phase phase = PHASE_MAGIC;
    uint32_t version = 0;
    bool seen[HEADER_COUNT] = {};
    bool seenExpect = false;
    uint64_t total = 0;  // ticks of the tick lines so far

    // The attribute counts the hidden this as argument 1, so the format is argument 2 and its
    // values start at 3.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Returns false in every case, so a reader can record the reason and refuse the line in one return
// statement.
bool Reader::Fail(const char* format, ...) {
    error->line = line;
    va_list args;
    va_start(args, format);
    std::vsnprintf(error->message, sizeof(error->message), format, args);
    va_end(args);
    return false;
}

// The count includes the keyword: a hash line is checked with 3, and the message then asks for 2
// values.
bool ExpectFieldCount(Reader& r, const Fields& f, int count) {
    if (f.tooMany || f.count > count) {
        return r.Fail("too many fields for \"%s\"", Shown(f.field[0]).c_str());
    }
    if (f.count < count) {
        return r.Fail("\"%s\" needs %d value%s", Shown(f.field[0]).c_str(), count - 1, count == 2 ? "" : "s");
    }
    return true;
}

// ---- the header ----

bool ReadMagic(Reader& r, const Fields& f) {
    if (f.count < 3 || f.tooMany || f.field[0] != "HALVEK2" || f.field[1] != "DEMO") {
        return r.Fail("not a demo: the first line is not \"HALVEK2 DEMO %u\"", kDemoVersion);
    }
    uint64_t version = 0;
    if (f.count != 3 || !ParseNumber(f.field[2], UINT32_MAX, &version) || version < kDemoFirstVersion ||
        version > kDemoVersion) {
        return r.Fail("demo version \"%s\" is not known (this game reads versions %u to %u)",
                      Shown(f.field[2]).c_str(), kDemoFirstVersion, kDemoVersion);
    }
    r.version = static_cast<uint32_t>(version);
    r.phase = PHASE_HEADER;
    return true;
}

bool ReadFileLine(Reader& r, const Fields& f) {
    // A name of exactly kDemoFileNameBytes is refused too, because the last byte is needed for the
    // terminator written after the copy.
    if (f.field[1].size() >= kDemoFileNameBytes) {
        return r.Fail("file name \"%s\" is longer than %d characters", Shown(f.field[1]).c_str(),
                      kDemoFileNameBytes - 1);
    }
    if (!ParseHash(f.field[2], &r.demo->fileHash)) {
        return r.Fail("file hash \"%s\" is not 16 lower-case hex digits", Shown(f.field[2]).c_str());
    }
    std::memcpy(r.demo->file, f.field[1].data(), f.field[1].size());
    r.demo->file[f.field[1].size()] = '\0';
    return true;
}

// One numbered header value with its range.
bool ReadHeaderNumber(Reader& r, const Fields& f, uint64_t min, uint64_t max, uint64_t* out) {
    // ParseNumber already holds the value to max, so only the lower bound is left to test, and out
    // is read only once parsing has set it.
    if (!ParseNumber(f.field[1], max, out) || *out < min) {
        return r.Fail("%s \"%s\" is not a number from %llu to %llu", Shown(f.field[0]).c_str(),
                      Shown(f.field[1]).c_str(), static_cast<unsigned long long>(min),
                      static_cast<unsigned long long>(max));
    }
    return true;
}

bool ReadHeaderValue(Reader& r, int which, const Fields& f) {
    uint64_t value = 0;
    switch (which) {
    case HEADER_LEVEL:
        if (!ReadHeaderNumber(r, f, 1, kMaxDemoLevel, &value)) return false;
        r.demo->level = static_cast<uint32_t>(value);
        return true;
    case HEADER_FILE:
        return ReadFileLine(r, f);
    case HEADER_LIVES:
        if (!ReadHeaderNumber(r, f, 1, kMaxDemoLives, &value)) return false;
        r.demo->lives = static_cast<int32_t>(value);
        return true;
    case HEADER_SCORE:
        if (!ReadHeaderNumber(r, f, 0, UINT32_MAX, &value)) return false;
        r.demo->score = static_cast<uint32_t>(value);
        return true;
    case HEADER_AIRDRAIN:
        // The version is known by now because ReadMagic has to accept the first line before any
        // header line is read.
        if (r.version < 2) {
            return r.Fail("\"airdrain\" is a line of version 2 demos, not of version %u", r.version);
        }
        if (!ReadHeaderNumber(r, f, kMinAirDrain, kFullAirDrain, &value)) return false;
        r.demo->airDrain = static_cast<uint8_t>(value);
        return true;
    // Reached for HEADER_RANDOM, the one value without a case of its own. A header line added
    // without a case would end up stored in random.
    default:
        if (!ReadHeaderNumber(r, f, 0, UINT32_MAX, &value)) return false;
        r.demo->random = static_cast<uint32_t>(value);
        return true;
    }
}

// The "input" line closes the header: every header line must have come, and the file must
// be the one the game loads for the level.
bool ReadInputLine(Reader& r, const Fields& f) {
    if (!ExpectFieldCount(r, f, 1)) {
        return false;
    }
    // Only the required lines are asked for; without an airdrain line the Demo keeps the value
    // Clear gave it.
    for (int i = 0; i < HEADER_REQUIRED; ++i) {
        if (!r.seen[i]) {
            return r.Fail("no \"%s\" line before \"input\"", kHeaderNames[i]);
        }
    }
    // The file name is compared only here because the level and file lines may come in either
    // order.
    char expected[kDemoFileNameBytes];
    LevelPath(r.demo->level, expected, sizeof(expected));
    // A custom level's demo names the level file beside it, played as level 1.
    const bool customLevel = r.demo->level == kCustomLevelNumber && std::strcmp(r.demo->file, kCustomLevelDemoFile) == 0;
    if (std::strcmp(expected, r.demo->file) != 0 && !customLevel) {
        return r.Fail("the file %s is not level %u's file %s", r.demo->file, r.demo->level, expected);
    }
    r.phase = PHASE_INPUT;
    return true;
}

bool ReadHeaderLine(Reader& r, const Fields& f) {
    if (f.field[0] == "input") {
        return ReadInputLine(r, f);
    }
    for (int i = 0; i < HEADER_COUNT; ++i) {
        if (f.field[0] != kHeaderNames[i]) {
            continue;
        }
        if (r.seen[i]) {
            return r.Fail("a second \"%s\" line", kHeaderNames[i]);
        }
        // The count check must come first, since ReadHeaderValue reads field 1, and field 2 for
        // the file line, without looking at the count.
        if (!ExpectFieldCount(r, f, i == HEADER_FILE ? 3 : 2) || !ReadHeaderValue(r, i, f)) {
            return false;
        }
        r.seen[i] = true;
        return true;
    }
    return r.Fail("unknown line \"%s\" (the header holds level, file, lives, score, random, airdrain, then input)",
                  Shown(f.field[0]).c_str());
}

// ---- the input ----

bool ReadTickLine(Reader& r, const Fields& f) {
    uint64_t ticks = 0;
    if (!ParseNumber(f.field[0], UINT64_MAX, &ticks)) {
        // The limit passed was UINT64_MAX, so text of digits alone failed for being too large or
        // too long and gets the length message; "12x" gets the one below.
        if (f.field[0].find_first_not_of("0123456789") == std::string_view::npos) {
            return r.Fail("the demo would be longer than %u ticks", kMaxDemoTicks);
        }
        return r.Fail("tick count \"%s\" is not a number", Shown(f.field[0]).c_str());
    }
    if (ticks == 0) {
        return r.Fail("a tick count of 0");
    }
    // The first test keeps the sum from wrapping: with a total of 10, a count of 2^64 - 5 would
    // add up to 5 and pass the second test alone.
    if (ticks > kMaxDemoTicks || r.total + ticks > kMaxDemoTicks) {
        return r.Fail("the demo would be longer than %u ticks", kMaxDemoTicks);
    }
    // Keys alone make two fields and keys with both axes four; three would be one axis without the
    // other.
    if (f.tooMany || (f.count != 2 && f.count != 4)) {
        return r.Fail("a tick line is a count and keys, optionally with the stick's two axes");
    }
    DemoRun run;
    run.ticks = static_cast<uint32_t>(ticks);
    if (!ParseKeys(f.field[1], &run.input.keys)) {
        return r.Fail("keys \"%s\" are not - or letters from UDLRJP, each once", Shown(f.field[1]).c_str());
    }
    if (f.count == 4) {
        uint64_t x = 0;
        uint64_t y = 0;
        if (!ParseNumber(f.field[2], 65535, &x) || !ParseNumber(f.field[3], 65535, &y)) {
            return r.Fail("stick axes \"%s %s\" are not two numbers from 0 to 65535", Shown(f.field[2]).c_str(),
                          Shown(f.field[3]).c_str());
        }
        run.input.hasStick = 1;
        run.input.stickX = static_cast<uint16_t>(x);
        run.input.stickY = static_cast<uint16_t>(y);
    }
    r.total += ticks;
    r.demo->runs.push_back(run);
    return true;
}

bool ReadHashLine(Reader& r, const Fields& f) {
    if (!ExpectFieldCount(r, f, 3)) {
        return false;
    }
    DemoHash h;
    uint64_t tick = 0;
    if (!ParseNumber(f.field[1], kMaxDemoTicks, &tick) || tick == 0) {
        return r.Fail("hash tick \"%s\" is not a number from 1 to %u", Shown(f.field[1]).c_str(), kMaxDemoTicks);
    }
    // Ticks must rise strictly, because FormatDemo steps through the hashes with a single forward
    // index and ReadEndLine checks only the last.
    if (!r.demo->hashes.empty() && tick <= r.demo->hashes.back().tick) {
        return r.Fail("hash tick %llu does not come after tick %u", static_cast<unsigned long long>(tick),
                      r.demo->hashes.back().tick);
    }
    if (!ParseHash(f.field[2], &h.hash)) {
        return r.Fail("hash \"%s\" is not 16 lower-case hex digits", Shown(f.field[2]).c_str());
    }
    h.tick = static_cast<uint32_t>(tick);
    r.demo->hashes.push_back(h);
    return true;
}

bool ReadExpectLine(Reader& r, const Fields& f) {
    if (r.seenExpect) {
        return r.Fail("a second \"expect\" line");
    }
    if (!ExpectFieldCount(r, f, 2)) {
        return false;
    }
    for (uint8_t i = DEMO_EXPECT_COMPLETED; i <= DEMO_EXPECT_GAME_OVER; ++i) {
        // The index of the matching name is itself the value stored, so the table's order must
        // follow the DEMO_EXPECT values.
        if (f.field[1] == kExpectNames[i]) {
            r.demo->expect = i;
            r.seenExpect = true;
            return true;
        }
    }
    return r.Fail("expect \"%s\" is not completed, life-lost or game-over", Shown(f.field[1]).c_str());
}

bool ReadEndLine(Reader& r, const Fields& f) {
    if (!ExpectFieldCount(r, f, 2)) {
        return false;
    }
    uint64_t end = 0;
    if (!ParseNumber(f.field[1], kMaxDemoTicks, &end)) {
        return r.Fail("end \"%s\" is not a number from 0 to %u", Shown(f.field[1]).c_str(), kMaxDemoTicks);
    }
    // The end line repeats the sum of the tick lines, so a lost or altered one is noticed: runs of
    // 3 and 4 ticks need "end 7".
    if (end != r.total) {
        return r.Fail("end %llu, but the tick lines add up to %llu", static_cast<unsigned long long>(end),
                      static_cast<unsigned long long>(r.total));
    }
    // A hash line may run ahead of the tick lines read so far, so its upper bound is tested only
    // here; as ticks rise, testing the last covers them all.
    if (!r.demo->hashes.empty() && r.demo->hashes.back().tick > end) {
        return r.Fail("a hash line after tick %u, beyond the end", r.demo->hashes.back().tick);
    }
    r.demo->end = static_cast<uint32_t>(end);
    r.phase = PHASE_ENDED;
    return true;
}

bool ReadInputPhaseLine(Reader& r, const Fields& f) {
    // The first character exists: SplitFields stores no empty field, and ReadLine has already
    // passed over lines without fields.
    const char first = f.field[0][0];
    if (first >= '0' && first <= '9') {
        return ReadTickLine(r, f);
    }
    if (f.field[0] == "hash") {
        return ReadHashLine(r, f);
    }
    if (f.field[0] == "expect") {
        return ReadExpectLine(r, f);
    }
    if (f.field[0] == "end") {
        return ReadEndLine(r, f);
    }
    return r.Fail("unknown line \"%s\" (after input come tick, hash, expect and end lines)",
                  Shown(f.field[0]).c_str());
}

// ---- the walk ----

bool ReadLine(Reader& r, std::string_view line) {
    // The file name is later compared with strcmp and printed as a C string, so a NUL inside it
    // would hide whatever follows.
    if (line.find('\0') != std::string_view::npos) {
        return r.Fail("a NUL byte in the line");
    }
    const Fields f = SplitFields(line);
    // Comes before the skipping of blank and comment lines, so the magic has to stand on the very
    // first line.
    if (r.phase == PHASE_MAGIC) {
        return ReadMagic(r, f);
    }
    if (f.count == 0 || f.field[0][0] == '#') {
        return true;
    }
    switch (r.phase) {
    case PHASE_HEADER:
        return ReadHeaderLine(r, f);
    case PHASE_INPUT:
        return ReadInputPhaseLine(r, f);
    default:
        return r.Fail("\"%s\" after the end line", Shown(f.field[0]).c_str());
    }
}

bool ReadAll(Reader& r, std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) {
            stop = text.size();
        }
        std::string_view line = text.substr(start, stop - start);
        // Drops one carriage return, so text with CRLF line ends reads the same as text with plain
        // newlines.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++r.line;
        if (!ReadLine(r, line)) {
            return false;
        }
        start = stop + 1;
    }
    ++r.line;
    switch (r.phase) {
    // Still in this phase only if no line was read at all, since ReadMagic either moves the phase
    // on or fails.
    case PHASE_MAGIC:
        return r.Fail("not a demo: the file is empty");
    case PHASE_HEADER:
        return r.Fail("no \"input\" line");
    case PHASE_INPUT:
        return r.Fail("no \"end\" line");
    default:
        return true;
    }
}

// ---- the writer ----

void AppendInput(std::string* text, uint32_t ticks, const DemoInput& input) {
    char keys[sizeof(kKeyLetters) + 1] = {};
    int n = 0;
    for (const KeyLetter& k : kKeyLetters) {
        if ((input.keys & k.bit) != 0) {
            keys[n++] = k.letter;
        }
    }
    // The keys field must never be blank, or the reader would take the stick's first axis for the
    // keys.
    if (n == 0) {
        keys[n++] = '-';
    }
    char line[64];
    if (input.hasStick != 0) {
        std::snprintf(line, sizeof(line), "%u %s %u %u\n", ticks, keys, input.stickX, input.stickY);
    } else {
        std::snprintf(line, sizeof(line), "%u %s\n", ticks, keys);
    }
    *text += line;
}

void AppendHash(std::string* text, const DemoHash& h) {
    char line[64];
    // The zero padding matters because ParseHash wants all 16 digits: 0x2a is written as
    // 000000000000002a.
    std::snprintf(line, sizeof(line), "hash %u %016llx\n", h.tick, static_cast<unsigned long long>(h.hash));
    *text += line;
}

// The axes count even when hasStick is 0, so runs that differ only there are kept apart.
bool SameInput(const DemoInput& a, const DemoInput& b) {
    return a.keys == b.keys && a.hasStick == b.hasStick && a.stickX == b.stickX && a.stickY == b.stickY;
}

}  // namespace

const char* DemoExpectName(uint8_t expect) {
    return expect <= DEMO_EXPECT_GAME_OVER ? kExpectNames[expect] : "";
}

void Demo::Clear() {
    *this = Demo{};
}

// Run-length encodes the play as it is recorded: ticks with U, U and no keys give runs of 2 and 1,
// and end becomes 3.
void Demo::AppendTick(const DemoInput& input) {
    if (!runs.empty() && SameInput(runs.back().input, input)) {
        ++runs.back().ticks;
    } else {
        runs.push_back(DemoRun{1, input});
    }
    ++end;
}

DemoInput Demo::InputAt(uint32_t tick) const {
    // Ticks are numbered from 1. With runs of 2 and 3 ticks, ticks 1 and 2 fall in the first run
    // and 3 to 5 in the second; tick 0 or 6 gets an empty input.
    uint32_t first = 1;
    for (const DemoRun& run : runs) {
        if (tick >= first && tick - first < run.ticks) {
            return run.input;
        }
        first += run.ticks;
    }
    return DemoInput{};
}

bool ParseDemo(const char* text, size_t length, Demo* out, DemoError* error) {
    out->Clear();
    *error = DemoError{};
    Reader r{out, error};
    // A null text is read as empty whatever the length says, and is refused as an empty file.
    if (!ReadAll(r, std::string_view(text, text != nullptr ? length : 0))) {
        // Lines before the refused one have already been stored, so they are dropped here; the
        // error stays for the caller.
        out->Clear();
        return false;
    }
    return true;
}

bool LoadDemo(const char* path, Demo* out, DemoError* error, unsigned readFlags) {
    out->Clear();
    *error = DemoError{};
    std::vector<uint8_t> bytes;
    const FileReadResult read = ReadBoundedFile(path, kMaxDemoFileBytes, readFlags, &bytes);
    if (!read.Ok()) {
        read.Text(error->message, sizeof(error->message));
        return false;
    }
    return ParseDemo(reinterpret_cast<const char*>(bytes.data()), bytes.size(), out, error);
}

std::string FormatDemo(const Demo& demo) {
    // The rules' own drain: version 1, as read by every game; the assist's: version 2.
    const bool assisted = demo.airDrain < kFullAirDrain;
    char header[320];
    std::snprintf(header, sizeof(header),
                  "HALVEK2 DEMO %u\nlevel %u\nfile %s %016llx\nlives %d\nscore %u\nrandom %u\n",
                  assisted ? kDemoVersion : kDemoFirstVersion, demo.level, demo.file,
                  static_cast<unsigned long long>(demo.fileHash), demo.lives, demo.score, demo.random);
    std::string text = header;
    if (assisted) {
        text += "airdrain " + std::to_string(demo.airDrain) + "\n";
    }
    text += "input\n";
    size_t nextHash = 0;
    uint32_t done = 0;  // ticks written so far
    size_t i = 0;
    while (i < demo.runs.size()) {
        // Merge the runs of the same input that follow.
        uint64_t ticks = demo.runs[i].ticks;
        const DemoInput& input = demo.runs[i].input;
        size_t j = i + 1;
        while (j < demo.runs.size() && SameInput(demo.runs[j].input, input)) {
            ticks += demo.runs[j++].ticks;
        }
        // Split it at every hash that falls inside it.
        while (ticks > 0) {
            uint64_t part = ticks;
            // Writes the hashes due by now, so each hash line stands after the tick lines that
            // reach its tick. It also leaves the next hash beyond done, which keeps part at 1 or
            // more and the loop moving.
            while (nextHash < demo.hashes.size() && demo.hashes[nextHash].tick <= done) {
                AppendHash(&text, demo.hashes[nextHash++]);
            }
            // For a run of 10 ticks with hashes at 4 and 10, the first part is 4 - 0 = 4 and the
            // second the remaining 6. The hash at 10 falls on the run's end, not inside it, and
            // causes no split.
            if (nextHash < demo.hashes.size() && demo.hashes[nextHash].tick < done + ticks) {
                part = demo.hashes[nextHash].tick - done;
            }
            AppendInput(&text, static_cast<uint32_t>(part), input);
            done += static_cast<uint32_t>(part);
            ticks -= part;
        }
        i = j;
    }
    // Hashes at the very last tick are still waiting, since the loop writes a hash only ahead of
    // further ticks.
    while (nextHash < demo.hashes.size()) {
        AppendHash(&text, demo.hashes[nextHash++]);
    }
    if (demo.expect != DEMO_EXPECT_NONE) {
        text += std::string("expect ") + DemoExpectName(demo.expect) + "\n";
    }
    // Writes the ticks counted here and not demo.end, so that the line agrees with the sum
    // ReadEndLine makes.
    text += "end " + std::to_string(done) + "\n";
    return text;
}

bool SaveDemo(const char* path, const Demo& demo, int* error) {
    const std::string text = FormatDemo(demo);
    return WriteFileAside(path, text.data(), text.size(), kUserFileMode, ASIDE_REPLACE, error);
}

// Takes the hash so far and returns the new one, so data can be hashed in pieces: adding "ab" and
// then "c" gives the same as adding "abc" at once.
uint64_t Fnv1a64Add(uint64_t hash, const void* bytes, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        // XOR before multiplying is what makes this FNV-1a; the other order is FNV-1 and gives
        // different hashes.
        hash ^= p[i];
        hash *= kFnvPrime;
    }
    return hash;
}

// With size 0 no byte is read and the result is the offset basis itself.
uint64_t Fnv1a64(const uint8_t* bytes, size_t size) {
    return Fnv1a64Add(kFnvOffsetBasis, bytes, size);
}
