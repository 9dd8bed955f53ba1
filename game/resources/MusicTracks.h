// The songs the game registers with its music interface at start-up, by song id. The content
// checks hold the content set to this table: every file must be there and decode.
#pragma once

#include <cstddef>

// The song ids the screens play.
enum GameMusic
{
    kMusicMenu = 1, // the title screens, the menus, the level map and the shop
    kMusicWin = 2,
    kMusicBonusLevel = 3,
    kMusicGameOver = 4,
    kMusicLevel1 = 11, // the levels, each naming one of the three
    kMusicLevel2 = 12,
    kMusicLevel3 = 13,
};

// The level's song for its track 1, 2 or 3 is this plus the track.
inline constexpr int kLevelMusicBase = kMusicLevel1 - 1;

struct MusicTrack
{
    int id;
    const char* file; // '\' between folders, as the music players are given it
};

inline constexpr MusicTrack kMusicTracks[] = {
    {kMusicMenu, "Data\\Sounds\\MenuMusic.ogg"},
    {kMusicWin, "Data\\Sounds\\GameWin.ogg"},
    {kMusicBonusLevel, "Data\\Sounds\\BonusLevelMusic.ogg"},
    {kMusicGameOver, "Data\\Sounds\\GameOver.ogg"},
    {kMusicLevel1, "Data\\Sounds\\GameMusic1.ogg"},
    {kMusicLevel2, "Data\\Sounds\\GameMusic2.ogg"},
    {kMusicLevel3, "Data\\Sounds\\GameMusic3.ogg"},
};
