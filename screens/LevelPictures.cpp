// SPDX-License-Identifier: GPL-3.0-or-later
// The levels' pictures: taken from the play frame, kept in the cache folder, drawn in the
// menus.
#include "screens/LevelPictures.h"

#include "base/AsideWriter.h"
#include "base/BoundedRead.h"
#include "base/Console.h"
#include "base/TextPanel.h"
#include "game/DemoSession.h"
#include "platform/Folders.h"
#include "resources/PackageSystem.h"
#include "resources/Tga.h"
#include "screens/FrameParts.h"
#include "screens/LiveGame.h"

#include <GL/gl.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

// Keeps a texture per level in memory and a small Targa file per level on disk, named by the level
// file's hash. TakeLevelPicture runs in the play frame: it reads the world back from the
// framebuffer, shrinks it, encodes it and writes the file, then marks the level to be looked up
// again. DrawLevelPicture goes through PictureOf, which loads that file at the first request and
// remembers the outcome, a missing file included. The folder has to be set before the first
// lookup, because a lookup without one is remembered as "no picture" until ForgetLevelPictures. An
// empty folder turns off both reading and taking.
std::string levelPictureFolder;

namespace {

// The exact size EncodeLevelPicture gives a 256 x 148 picture: 18 header bytes + 113664 pixel
// bytes = 113682.
constexpr size_t kMaxPictureBytes = 18 + 3 * kLevelPictureWidth * kLevelPictureHeight;

// What is known of each level's picture.
struct LoadedPicture {
    uint64_t fileHash = 0;
    uint32_t texture = 0;   // 0: none
    // Also set when the file is missing or broken, so a menu drawing the level in every frame does
    // not go back to the disk. TakeLevelPicture clears it after writing a new file.
    uint8_t looked = 0;     // its file was looked for
};
std::map<uint32_t, LoadedPicture> loaded;

// The play frames seen of the current level start.
uint32_t startsSeen = 0;
// Counts frames that pass the state checks in TakeLevelPicture; frames that fail them pause the
// count without resetting it.
int framesInView = 0;
uint8_t takenThisStart = 0;

// Each level file's hash, read once (the pictures are named by it).
std::map<uint32_t, uint64_t> hashes;

// Gives false for level 0 and for a file that could not be hashed. Zero stands for failure, and is
// stored as well, so a failed level is not tried again until ForgetLevelPictures clears the map.
bool LevelHash(uint32_t level, uint64_t* hash) {
    if (level < 1) {
        return false;
    }
    const auto known = hashes.find(level);
    if (known != hashes.end()) {
        *hash = known->second;
        return known->second != 0;
    }
    if (!LevelFileHash(&packageSystem, level, hash)) {
        *hash = 0;
    }
    hashes[level] = *hash;
    return *hash != 0;
}

uint32_t Upload(const TgaPixels& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Without mipmaps the default minifying filter would leave the texture incomplete, so a plain
    // linear one is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = image.bitsPerPixel == 32 ? GL_RGBA : GL_RGB;
    // The internal format is GL_RGB, so the alpha of a 32-bit file is dropped.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image.width, image.height, 0, format,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return name;
}

// The level's picture as it stands: its file read once (per level file).
LoadedPicture& PictureOf(uint32_t level) {
    LoadedPicture& p = loaded[level];
    if (p.looked != 0) {
        return p;
    }
    uint64_t hash = 0;
    if (!LevelHash(level, &hash)) {
        return p;
    }
    if (p.texture != 0) {
        glDeleteTextures(1, &p.texture);
        p.texture = 0;
    }
    // Set before the file is read, so each early return below counts as an answer and the console
    // message does not repeat at every draw.
    p.looked = 1;
    p.fileHash = hash;
    const std::string path = LevelPicturePath(level);
    if (path.empty()) {
        return p;
    }
    std::vector<uint8_t> bytes;
    const FileReadResult read = ReadBoundedFile(path.c_str(), kMaxPictureBytes, FILE_NO_LINKS, &bytes);
    // The ordinary case of a level without a picture yet, so nothing is printed.
    if (read.status == FILE_READ_MISSING) {
        return p;
    }
    TgaPixels image;
    // A file of another size is refused too. The texture stays 0, which lets the next start of the
    // level write a new file over it.
    if (!read.Ok() || !DecodeTga(bytes.data(), bytes.size(), &image) ||
        image.width != kLevelPictureWidth || image.height != kLevelPictureHeight) {
        console.Printf("The level picture %s cannot be read: a plain panel is shown", path.c_str());
        return p;
    }
    p.texture = Upload(image);
    return p;
}

}  // namespace

void SetUpLevelPictureFolder(bool inWorkingFolder) {
    levelPictureFolder.clear();
    if (inWorkingFolder) {
        levelPictureFolder = "cache/";
        return;
    }
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // Relative values are passed over: a relative XDG_CACHE_HOME falls through to HOME, and with
    // neither absolute the folder stays empty.
    if (cacheHome != nullptr && cacheHome[0] == '/') {
        levelPictureFolder = std::string(cacheHome) + "/halvek2/";
    } else if (home != nullptr && home[0] == '/') {
        levelPictureFolder = std::string(home) + "/.cache/halvek2/";
    }
    if (levelPictureFolder.size() > 3500) {
        levelPictureFolder.clear();  // a path that would not fit the file names
    }
}

std::string LevelPicturePath(uint32_t level) {
    uint64_t hash = 0;
    if (levelPictureFolder.empty() || !LevelHash(level, &hash)) {
        return "";
    }
    char name[40];
    std::snprintf(name, sizeof name, "levels/%016" PRIx64 ".tga", hash);
    return levelPictureFolder + name;
}

std::string EncodeLevelPicture(const uint8_t* rgb, int width, int height) {
    // The Targa header, zeroed. Byte 17 stays 0, which puts the origin at the bottom left and so
    // matches rows stored bottom first.
    std::string bytes(18, '\0');
    bytes[2] = static_cast<char>(kTgaTypeUncompressed);
    // Sizes are 16-bit, low byte first: 256 becomes 0, 1 and 148 becomes 148, 0.
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 24;
    bytes.reserve(18 + 3 * static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int i = 0; i < width * height; ++i) {
        // Targa keeps blue, green, red.
        bytes.push_back(static_cast<char>(rgb[3 * i + 2]));
        bytes.push_back(static_cast<char>(rgb[3 * i + 1]));
        bytes.push_back(static_cast<char>(rgb[3 * i + 0]));
    }
    return bytes;
}

void ShrinkPicture(const uint8_t* rgb, int width, int height, uint8_t* out, int outWidth,
                   int outHeight) {
    for (int oy = 0; oy < outHeight; ++oy) {
        // Each target row covers source rows y0 up to but not including y1, at least one even when
        // enlarging. Neighbouring blocks meet without gaps: across, 800 pixels to 256 gives 0-2
        // for the first column, 3-5 for the second and 21-24 for the eighth.
        const int y0 = oy * height / outHeight;
        const int y1 = (oy + 1) * height / outHeight > y0 ? (oy + 1) * height / outHeight : y0 + 1;
        for (int ox = 0; ox < outWidth; ++ox) {
            const int x0 = ox * width / outWidth;
            const int x1 = (ox + 1) * width / outWidth > x0 ? (ox + 1) * width / outWidth : x0 + 1;
            uint32_t sum[3] = {0, 0, 0};
            uint32_t n = 0;
            for (int y = y0; y < y1 && y < height; ++y) {
                for (int x = x0; x < x1 && x < width; ++x) {
                    const uint8_t* p = rgb + 3 * (static_cast<size_t>(y) * width + x);
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                    ++n;
                }
            }
            uint8_t* o = out + 3 * (static_cast<size_t>(oy) * outWidth + ox);
            for (int c = 0; c < 3; ++c) {
                o[c] = static_cast<uint8_t>(n > 0 ? sum[c] / n : 0);
            }
        }
    }
}

void TakeLevelPicture() {
    const GameState& g = liveGame;
    if (g.levelStarts != startsSeen) {
        startsSeen = g.levelStarts;
        framesInView = 0;
        takenThisStart = 0;
    }
    if (takenThisStart != 0 || g.gameState != GAME_PLAY || g.orbitMode != 0 ||
        levelPictureFolder.empty()) {
        return;
    }
    // With a delay of 8, seven counted frames return here and the eighth goes on.
    if (++framesInView < kPictureFrameDelay) {
        return;
    }
    // Set before the remaining checks, so a level start gets one attempt, whether or not it yields
    // a picture.
    takenThisStart = 1;
    const uint32_t level = g.levelNumber;
    // The reference stays valid to the end, since std::map does not move its entries.
    LoadedPicture& known = PictureOf(level);
    const std::string path = LevelPicturePath(level);
    if (known.texture != 0 || path.empty()) {
        return;
    }
    // The world's part of the picture: the viewport's top 460 of its 600 virtual rows.
    GLint view[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, view);
    const int width = view[2];
    // A viewport 1080 high gives 1080 * 460 / 600 = 828 rows.
    const int height = view[3] * 460 / 600;
    if (width < kLevelPictureWidth || height < kLevelPictureHeight) {
        return;
    }
    std::vector<uint8_t> rgb(3 * static_cast<size_t>(width) * static_cast<size_t>(height));
    // Rows must be packed tightly to fit the buffer: at width 1366 a row is 4098 bytes, and the
    // default alignment of 4 would pad it to 4100 and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so the top part starts at the viewport's top less height:
    // 600 - 460 = 140 in a 600-row window. Rows arrive bottom first, as EncodeLevelPicture
    // expects.
    glReadPixels(view[0], view[1] + view[3] - height, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> small(3 * kLevelPictureWidth * kLevelPictureHeight);
    ShrinkPicture(rgb.data(), width, height, small.data(), kLevelPictureWidth, kLevelPictureHeight);
    const std::string bytes = EncodeLevelPicture(small.data(), kLevelPictureWidth, kLevelPictureHeight);
    const std::string folder = levelPictureFolder + "levels/";
    if (!MakeFolders(folder.c_str()) ||
        !WriteFileAside(path.c_str(), bytes.data(), bytes.size(), kUserFileMode)) {
        console.Printf("Could not keep the level picture %s: the level select shows a plain panel",
                       path.c_str());
        // Textures already loaded are still drawn; levels not yet looked up get the plain panel.
        levelPictureFolder.clear();  // said once; no more are taken
        return;
    }
    known.looked = 0;  // read back at its next draw
}

void DrawLevelPicture(uint32_t level, float x, float y, float width, float height) {
    if (level == 0) {
        return;
    }
    const LoadedPicture& p = PictureOf(level);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (p.texture != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, p.texture);
        // Rows are kept bottom first.
        glBegin(GL_QUADS);
        // On the 2D layer y grows downwards, so the top edge takes t = 1, the last row stored.
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(x, y);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(x, y + height);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(x + width, y + height);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(x + width, y);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    // A plain panel: the HUD's grey with the level's number.
    glColor4f(0.22f, 0.24f, 0.3f, 1.0f);
    DrawBox(x, y, width, height);
    TextPanel number;
    char text[16];
    std::snprintf(text, sizeof text, "%u", level);
    number.AddLabel(text, 0, 0, width, 40, 1, TEXT_ALIGN_CENTRE);
    number.Build();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.6f, 0.65f, 0.75f, 1.0f);
    // Centres the 40-unit label: in a box 148 high at y 100 it spans 154 to 194, around the middle
    // at 174.
    DrawPanelAt(&number, "gui_font2.tga", x, y + height / 2.0f - 20.0f);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Needs the GL context that owns the textures to be current. Failed lookups are forgotten too, so
// files and hashes are read afresh, while levelPictureFolder stays as it is.
void ForgetLevelPictures() {
    for (auto& entry : loaded) {
        if (entry.second.texture != 0) {
            glDeleteTextures(1, &entry.second.texture);
        }
    }
    loaded.clear();
    hashes.clear();
    startsSeen = 0;
    framesInView = 0;
    takenThisStart = 0;
}
