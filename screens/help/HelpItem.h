// HelpItem: one picture or one text placed on a help page. A file picture is read from the help
// pictures' folder while its page is on show and let go when the page is left; a shared picture
// is a resource image that the item only borrows; a text is a string-table record laid out in a
// rectangle with a font of the help screen. What an item is follows from the constructor that
// made it. Main thread only.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "game/data/TextRecord.h"

#include <string>

class Font;
class Game;
class Graphics;

namespace Vesk
{
class Image;
}

// The folder every file picture's name is taken from.
inline constexpr char kHelpPictureFolder[] = "Data\\Images\\Help\\";

// The path a help picture's name is read from: the help folder followed by the name, which may
// climb to sibling folders ("..\Pig\PigIdle_Left"). False for a name that would leave the data
// root: empty, from a root ('\' or '/' first), a drive ("C:"), or with more ".." steps than the
// folders above it.
bool HelpPicturePath(const String& name, std::string& path);

class HelpItem
{
public:
    // A file picture with its top-left corner at (x, y); its size is known once it is loaded.
    HelpItem(Game* game, const String& name, float x, float y);
    // A shared picture at (x, y) in the image's own size.
    HelpItem(Game* game, float x, float y, Vesk::Image* image);
    // A text laid out by the flags (kText...) in the rectangle, in the font.
    HelpItem(Game* game, const TextRecord& text, const FRect& rect, int layout, gc<Font*> font);
    ~HelpItem();
    HelpItem(const HelpItem&) = delete;
    HelpItem& operator=(const HelpItem&) = delete;

    // Reads a file picture that is not loaded yet; the rectangle takes its size. A file that is
    // an animation's sheet (the pig's idle loop) shows the animation's first frame. A picture
    // that cannot be read (or whose name is refused) leaves the item without one, to be tried
    // again the next time. Nothing for shared pictures and texts.
    void LoadImage();
    // Lets an owned picture go; a shared one stays.
    void UnloadImage();
    // The picture, then the text.
    void Draw(Graphics& g);

    bool IsText() const { return static_cast<bool>(font); }
    bool OwnsImage() const { return !name.empty(); }

    Game* game;
    String name; // under kHelpPictureFolder, without extension; empty for the other kinds
    Vesk::Image* image = nullptr;
    FRect rect;
    // The part of the picture drawn, in texture units, before mirroring: all of it, or the first
    // frame of a sheet.
    FRect source{0.0, 0.0, 1.0, 1.0};
    gc<Font*> font;
    TextRecord text;
    int layout = 10;
    float flipX = 0.0f;
    float flipY = 0.0f;
};
