// SPDX-License-Identifier: GPL-3.0-or-later
// pack.json read with exact checks (every field required, of its type and size, nothing
// else allowed) and written back in the form a pack stores.
#include "game/Pack.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <set>

namespace {

using Json = nlohmann::json;

// Objects and arrays nested deeper than this are refused before the text is parsed, so no
// reader ever walks a deep tree (pack.json needs three levels).
constexpr int kMaxManifestDepth = 8;

// Counts open brackets without matching their kinds, which is left to the parser. Eight levels
// pass and the ninth is refused.
bool TooDeep(const char* text, size_t length) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so the quote in \" does not end the string and
                // brackets after it are still taken as text.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxManifestDepth) {
                return true;
            }
        } else if (c == '}' || c == ']') {
            // A stray closing bracket can take the count below zero; the parser refuses such text
            // later.
            --depth;
        }
    }
    return false;
}

// UTF-8 text of 1..most bytes (0..most when it may be empty) with no control characters but
// line breaks where allowed.
const char* TextFault(const std::string& text, size_t most, bool mayBeEmpty, bool lineBreaks) {
    if (text.empty() && !mayBeEmpty) {
        return "is empty";
    }
    // The limit counts bytes, not characters: "é" takes two.
    if (text.size() > most) {
        return "is too long";
    }
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character below 0x20.
        const unsigned char c = static_cast<unsigned char>(ch);
        // Tabs and carriage returns are refused even where line breaks are allowed.
        if ((c < 0x20 && !(lineBreaks && c == '\n')) || c == 0x7f) {
            return "holds a control character";
        }
    }
    // nlohmann's parser refuses text that is not UTF-8, so the bytes are UTF-8 already.
    return nullptr;
}

// Carries the place being checked, so that each message names it. Each check returns true or the
// false from Fail, which lets callers chain them with || and stop with the first fault as the
// message.
struct Checker {
    std::string* why;
    std::string where;  // "pack.json" or "pack.json: level 2"

    bool Fail(const std::string& what) {
        *why = where + ": " + what;
        return false;
    }

    // Only the named keys may appear.
    bool OnlyKeys(const Json& object, const std::set<std::string>& allowed) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (allowed.count(it.key()) == 0) {
                return Fail("\"" + it.key() + "\" is not a field of a pack");
            }
        }
        return true;
    }

    // A missing optional field succeeds and leaves `out` as it was. One that is present gets the
    // full check, so "picture": "" and "picture": null are both refused.
    bool Text(const Json& object, const char* key, bool required, size_t most, bool mayBeEmpty, bool lineBreaks,
              std::string* out) {
        const auto it = object.find(key);
        if (it == object.end()) {
            return !required || Fail(std::string("\"") + key + "\" is missing");
        }
        if (!it->is_string()) {
            return Fail(std::string("\"") + key + "\" is not a string");
        }
        *out = it->get<std::string>();
        if (const char* fault = TextFault(*out, most, mayBeEmpty, lineBreaks)) {
            return Fail(std::string("\"") + key + "\" " + fault);
        }
        return true;
    }

    // Text runs first, so an empty or overlong id gets that message and the one about letters is
    // left for wrong characters.
    bool Id(const Json& object, const char* key, std::string* out) {
        if (!Text(object, key, true, kMaxPackIdBytes, false, false, out)) {
            return false;
        }
        return ValidPackId(*out) ||
               Fail(std::string("\"") + key + "\" is not 1 to 32 of a-z, 0-9, '-' and '_' starting with a letter or digit");
    }
};

// With withFiles this reads a maker's manifest, which names source files. Without it, it reads the
// form stored in a pack, where "hlc" or "textures" is refused as an unknown field.
bool ParseLevel(const Json& level, bool withFiles, Checker* c, PackLevelInfo* out) {
    if (!level.is_object()) {
        return c->Fail("is not an object");
    }
    std::set<std::string> keys = {"id", "name"};
    if (withFiles) {
        keys.insert({"json", "hlc", "proof", "picture", "textures"});
    }
    if (!c->OnlyKeys(level, keys) || !c->Id(level, "id", &out->id) ||
        !c->Text(level, "name", true, kMaxPackTextBytes, false, false, &out->name)) {
        return false;
    }
    if (!withFiles) {
        return true;
    }
    // These are checked as text only; ReadSource tests them as file names when the files are read.
    if (!c->Text(level, "json", true, 1024, false, false, &out->json) ||
        !c->Text(level, "hlc", true, 1024, false, false, &out->hlc) ||
        !c->Text(level, "proof", true, 1024, false, false, &out->proof) ||
        !c->Text(level, "picture", false, 1024, false, false, &out->picture)) {
        return false;
    }
    const auto textures = level.find("textures");
    if (textures != level.end()) {
        if (!textures->is_array()) {
            return c->Fail("\"textures\" is not an array");
        }
        for (const Json& texture : *textures) {
            // Only the type and emptiness are tested here; AddLevel checks each texture's name
            // before reading it.
            if (!texture.is_string() || texture.get<std::string>().empty()) {
                return c->Fail("\"textures\" holds something other than a file name");
            }
            out->textures.push_back(texture.get<std::string>());
        }
    }
    return true;
}

}  // namespace

// "cave-2" and "2cave" are valid; "-cave", "_cave" and "Cave" are not.
bool ValidPackId(const std::string& id) {
    if (id.empty() || id.size() > kMaxPackIdBytes || id[0] == '-' || id[0] == '_') {
        return false;
    }
    for (const char c : id) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) {
            return false;
        }
    }
    return true;
}

// Fills a local manifest and moves it to `out` at the end, so after a failure `out` holds a
// default manifest, never a half-read one. The size is checked before the depth scan, and the
// depth before the parser runs.
bool ParsePackManifest(const char* text, size_t length, bool withFiles, PackManifest* out, std::string* why) {
    *out = PackManifest();
    Checker c{why, "pack.json"};
    if (length > kMaxPackManifestBytes) {
        return c.Fail("is larger than 65536 bytes");
    }
    if (TooDeep(text, length)) {
        return c.Fail("is nested too deeply");
    }
    // With exceptions turned off, bad text gives a discarded value, tested next, instead of a
    // throw.
    const Json root = Json::parse(text, text + length, nullptr, false);
    if (root.is_discarded()) {
        return c.Fail("is not JSON text");
    }
    if (!root.is_object()) {
        return c.Fail("is not an object");
    }
    PackManifest m;
    if (!c.OnlyKeys(root, {"id", "version", "title", "author", "licence", "description", "levels"}) ||
        !c.Id(root, "id", &m.id)) {
        return false;
    }
    const auto version = root.find("version");
    if (version == root.end()) {
        return c.Fail("\"version\" is missing");
    }
    // The parser keeps 1.0 as a floating-point number, so it is refused although its value is
    // whole.
    if (!version->is_number_integer()) {
        return c.Fail("\"version\" is not an integer");
    }
    // JSON integers can reach 18446744073709551615, which int64_t cannot hold. An unsigned value
    // above the limit becomes the limit plus one, so the range test below refuses it without
    // converting it.
    m.version = version->is_number_unsigned() && version->get<uint64_t>() > static_cast<uint64_t>(kMaxPackVersion)
                    ? kMaxPackVersion + 1
                    : version->get<int64_t>();
    if (m.version < 1 || m.version > kMaxPackVersion) {
        return c.Fail("\"version\" is not from 1 to 1000000000");
    }
    // The description must be present like the others, but it alone may be empty and may hold line
    // breaks.
    if (!c.Text(root, "title", true, kMaxPackTextBytes, false, false, &m.title) ||
        !c.Text(root, "author", true, kMaxPackTextBytes, false, false, &m.author) ||
        !c.Text(root, "licence", true, kMaxPackTextBytes, false, false, &m.licence) ||
        !c.Text(root, "description", true, kMaxPackDescriptionBytes, true, true, &m.description)) {
        return false;
    }
    const auto levels = root.find("levels");
    if (levels == root.end()) {
        return c.Fail("\"levels\" is missing");
    }
    if (!levels->is_array()) {
        return c.Fail("\"levels\" is not an array");
    }
    if (levels->empty()) {
        return c.Fail("\"levels\" is empty");
    }
    if (levels->size() > kMaxPackLevels) {
        return c.Fail("has more than 100 levels");
    }
    std::set<std::string> ids;
    for (size_t i = 0; i < levels->size(); ++i) {
        // Counts from 1 in messages, as AddLevel does: the first element is level 1.
        Checker lc{why, "pack.json: level " + std::to_string(i + 1)};
        PackLevelInfo level;
        if (!ParseLevel((*levels)[i], withFiles, &lc, &level)) {
            return false;
        }
        // insert reports false in `second` when the id is already in the set.
        if (!ids.insert(level.id).second) {
            return lc.Fail("the id \"" + level.id + "\" is used twice");
        }
        m.levels.push_back(std::move(level));
    }
    *out = std::move(m);
    return true;
}

// Writes just the id and name of each level, since in a pack the file names follow from the
// level's number. The result therefore reads back with withFiles false, not true. The JSON library
// sorts the keys, so their order in the text is not the order set here.
std::string FormatPackManifest(const PackManifest& m) {
    Json root = Json::object();
    root["id"] = m.id;
    root["version"] = m.version;
    root["title"] = m.title;
    root["author"] = m.author;
    root["licence"] = m.licence;
    root["description"] = m.description;
    Json levels = Json::array();
    for (const PackLevelInfo& level : m.levels) {
        levels.push_back(Json{{"id", level.id}, {"name", level.name}});
    }
    root["levels"] = levels;
    // Non-ASCII text is kept as UTF-8 rather than escaped. The replace handler matters for fields
    // that did not come from parsed JSON: by default dump throws on bytes that are not UTF-8.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
