// MiniGameFile: what a bonus game's file (properties\<name>.xml) describes: its hidden things,
// its background picture, its time and whether it is a night scene. Only the start tags of the
// root's direct children count; element names, attribute names and values are compared and kept
// in lower case, and the last of a repeated attribute wins. Damage ends the reading where it
// lies and keeps what came before.
//
// The reader refuses what would make a game that cannot be played or drawn, each with a message
// naming the file and the thing: an item whose group has no slot icon (outside 0 to 11) or whose
// picture name would leave the game's picture folder, a background of such a name, and a time
// below one second or too long to count in updates. The rest of the file is still read. What
// only the loaded game can tell (an animation that is not registered, a frame beyond its
// animation, a picture that does not load) the game checks when it takes the items.
#pragma once

#include "engine/core/String.h"

#include <string>
#include <vector>

struct MiniGameFileItem
{
    String img;         // the scene picture's name in the game's picture folder
    float x = 0.0f;     // top left corner of the scene picture
    float y = 0.0f;
    String animation;   // the animation holding the clean picture; empty for none
    int frame = -1;     // its frame, counted from 1; below 1 for none
    float ax = 0.0f;    // top left corner of the clean picture, where the flight starts
    float ay = 0.0f;
    bool flipX = false; // present at all, whatever its value
    bool flipY = false;
    int group = 0;
    int number = 0;     // its place among the file's items, from 1, for the messages
};

struct MiniGameFileContent
{
    static constexpr int kDefaultTotalTime = 9000; // 90 seconds in updates of 10 ms
    static constexpr int kGroupCount = 12;

    bool opened = false;
    std::vector<MiniGameFileItem> items;
    bool hasBackground = false;
    String background;
    int totalTime = kDefaultTotalTime; // updates of 10 ms: the "time" value x 100
    bool darkness = false;
    // What was refused, one line each, naming the file and the thing.
    std::vector<std::string> problems;
};

// "properties\" + name + ".xml".
std::string MiniGameFileName(const String& name);
// "Data\Images\" + game + "\" + picture.
std::string MiniGamePicturePath(const String& game, const String& picture);
// A picture name stays in the game's picture folder: not empty, no ".." anywhere, not from a
// root ('\' or '/' first) and no drive (no ':').
bool IsSafeMiniGamePicture(const String& picture);

// Reads the file at path (through the pak archives or the game folder); a file that cannot be
// opened gives opened = false and no items.
MiniGameFileContent ReadMiniGameFile(const std::string& path);
