// SPDX-License-Identifier: GPL-3.0-or-later
// Every data file the game's code asks for by name, with the kind of file it is: the one list
// the forge checks its steps against (each is made by a step, or the forge stops) and the data
// tests read the built folder by. Files that other data files name in turn (the textures of a
// scene's objects, a flare's sprites) are not listed; the tests follow those names from the
// files that hold them.
#pragma once

#include <cstdint>

enum DataKind {
    DATA_PICTURE,     // a Targa image (resources/Tga.h)
    DATA_MODEL,       // a model (world/Model.h)
    DATA_LOCATION,    // a location with its baked lightmaps (world/Location.h)
    DATA_FLARES,      // a flare list (world/FlareList.h)
    DATA_SOUND,       // a WAV sample (audio/Wav.h)
    DATA_MUSIC,       // an Ogg Vorbis stream (audio/MusicStream.h)
    DATA_PIANO_ROLL,  // the title's piano roll (audio/PianoRollFormat.h)
};

// The most bytes a file of each kind may have: every reader refuses a larger one before it
// reads a byte (resources/PackageSystem.h). Each is several times the largest the forge makes,
// so a level or picture can grow without meeting it.
constexpr uint32_t kMaxPictureFileBytes = 64u << 20;     // a 4096 x 4096 picture with alpha
constexpr uint32_t kMaxModelFileBytes = 16u << 20;       // the hero's 32 frames take 1.4 MB
constexpr uint32_t kMaxLocationFileBytes = 64u << 20;    // a level with its lightmaps: 7.5 MB
constexpr uint32_t kMaxFlareListFileBytes = 64u << 10;   // 100 records of 80 bytes are kept
constexpr uint32_t kMaxSoundFileBytes = 16u << 20;       // a sample: the longest is 115 KB
constexpr uint32_t kMaxMusicFileBytes = 32u << 20;       // a piece of music: 1.2 MB
constexpr uint32_t kMaxPianoRollFileBytes = 1u << 20;    // the title's roll: 4 KB
constexpr uint32_t kMaxLevelSourceFileBytes = 4u << 20;  // a level's JSON: the largest is 18 KB
// The most any data file may have, whatever its kind.
constexpr uint32_t kMaxDataFileBytes = 64u << 20;

// The limit of a kind, in DataKind order.
inline constexpr uint32_t kDataKindLimits[] = {
    kMaxPictureFileBytes, kMaxModelFileBytes, kMaxLocationFileBytes, kMaxFlareListFileBytes,
    kMaxSoundFileBytes,   kMaxMusicFileBytes, kMaxPianoRollFileBytes,
};
static_assert(sizeof(kDataKindLimits) / sizeof(kDataKindLimits[0]) == DATA_PIANO_ROLL + 1,
              "one limit per data kind");

constexpr uint32_t DataKindLimit(DataKind kind) { return kDataKindLimits[kind]; }

struct DataFile {
    const char* name;  // as the game asks for it, backslashes between folders
    DataKind kind;
};

inline constexpr DataFile kDataFiles[] = {
    {"gui_font.tga", DATA_PICTURE}, {"gui_font2.tga", DATA_PICTURE},
    {"gui_font3.tga", DATA_PICTURE},
    {"gui\\level_bar.tga", DATA_PICTURE}, {"gui\\air_bar_full.tga", DATA_PICTURE},
    {"gui\\air_bar_empty.tga", DATA_PICTURE}, {"gui\\air.tga", DATA_PICTURE},
    {"gui\\lives.tga", DATA_PICTURE}, {"gui\\window_icon.tga", DATA_PICTURE},
    {"gui_logo.tga", DATA_PICTURE}, {"gui_loading.tga", DATA_PICTURE},
    {"gui_lighting.tga", DATA_PICTURE},
    {"logo\\logotext_main.tga", DATA_PICTURE}, {"logo\\logotext_starring.tga", DATA_PICTURE},
    {"logo\\logotext_start.tga", DATA_PICTURE}, {"logo\\logotext_3d.tga", DATA_PICTURE},
    {"logo\\keyboard.tga", DATA_PICTURE},
    {"particle_fire.tga", DATA_PICTURE}, {"particle_sparkle.tga", DATA_PICTURE},
    {"particle_gibs.tga", DATA_PICTURE}, {"particle_leaf.tga", DATA_PICTURE},
    {"particle_star.tga", DATA_PICTURE}, {"particle_blood.tga", DATA_PICTURE},
    {"particle_smoke.tga", DATA_PICTURE}, {"particle_atlas.tga", DATA_PICTURE},
    {"tunnik.tga", DATA_PICTURE}, {"tunnik_light.tga", DATA_PICTURE},
    {"key_duvir.tga", DATA_PICTURE},
    {"door.tga", DATA_PICTURE}, {"nettle.tga", DATA_PICTURE},
    {"textures\\01\\platform.tga", DATA_PICTURE},
    {"textures\\01\\conveyer.tga", DATA_PICTURE}, {"foot.tga", DATA_PICTURE},
    {"tunnik.hmd", DATA_MODEL}, {"light.hmd", DATA_MODEL}, {"logo\\tunnik.hmd", DATA_MODEL},
    {"keys.hmd", DATA_MODEL}, {"door.hmd", DATA_MODEL}, {"spikes.hmd", DATA_MODEL},
    {"platform.hmd", DATA_MODEL}, {"platform_collapse.hmd", DATA_MODEL}, {"foot.hmd", DATA_MODEL},
    {"logo\\keyboard.hmd", DATA_MODEL}, {"logo\\3d.hmd", DATA_MODEL},
    {"logo\\logo.hlc", DATA_LOCATION}, {"levels\\end.hlc", DATA_LOCATION},
    {"levels\\done.hlc", DATA_LOCATION}, {"levels\\world.hlc", DATA_LOCATION},
    {"levels\\01.hlc", DATA_LOCATION},
    {"levels\\02.hlc", DATA_LOCATION}, {"levels\\03.hlc", DATA_LOCATION},
    {"levels\\04.hlc", DATA_LOCATION}, {"levels\\05.hlc", DATA_LOCATION},
    {"levels\\06.hlc", DATA_LOCATION}, {"levels\\07.hlc", DATA_LOCATION},
    {"levels\\08.hlc", DATA_LOCATION}, {"levels\\09.hlc", DATA_LOCATION},
    {"levels\\10.hlc", DATA_LOCATION}, {"levels\\11.hlc", DATA_LOCATION},
    {"levels\\12.hlc", DATA_LOCATION}, {"levels\\13.hlc", DATA_LOCATION},
    {"levels\\14.hlc", DATA_LOCATION}, {"levels\\15.hlc", DATA_LOCATION},
    {"levels\\16.hlc", DATA_LOCATION}, {"levels\\17.hlc", DATA_LOCATION},
    {"levels\\18.hlc", DATA_LOCATION}, {"levels\\19.hlc", DATA_LOCATION},
    {"levels\\20.hlc", DATA_LOCATION},
    {"test.hfl", DATA_FLARES},
    // The enemy kinds the levels place, each named after its entity.
    {"enemy_bat.hmd", DATA_MODEL}, {"enemy_bat.tga", DATA_PICTURE},
    {"enemy_urchin.hmd", DATA_MODEL}, {"enemy_urchin.tga", DATA_PICTURE},
    {"enemy_bat2.hmd", DATA_MODEL}, {"enemy_bat2.tga", DATA_PICTURE},
    {"enemy_urchin2.hmd", DATA_MODEL}, {"enemy_urchin2.tga", DATA_PICTURE},
    // The game's samples by their numbers 1 to 10, its pieces of music (the menu's, one per world of levels, the win's) and the title's
    // piano roll.
    {"sound\\run01.wav", DATA_SOUND}, {"sound\\run02.wav", DATA_SOUND},
    {"sound\\run03.wav", DATA_SOUND},
    {"sound\\run04.wav", DATA_SOUND}, {"sound\\jump01.wav", DATA_SOUND},
    {"sound\\die01.wav", DATA_SOUND},
    {"sound\\collect01.wav", DATA_SOUND}, {"sound\\foot.wav", DATA_SOUND},
    {"sound\\splat.wav", DATA_SOUND},
    {"sound\\blip.wav", DATA_SOUND},
    {"sound\\music_menu.ogg", DATA_MUSIC}, {"sound\\music_level.ogg", DATA_MUSIC},
    {"sound\\music_level2.ogg", DATA_MUSIC}, {"sound\\music_level3.ogg", DATA_MUSIC},
    {"sound\\music_level4.ogg", DATA_MUSIC},
    {"sound\\music_win.ogg", DATA_MUSIC},
    {"piano.hpr", DATA_PIANO_ROLL},
};
inline constexpr int kDataFileCount = static_cast<int>(sizeof(kDataFiles) / sizeof(kDataFiles[0]));
