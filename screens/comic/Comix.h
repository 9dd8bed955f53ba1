// Comix: one page of the story comic. A full-screen picture with its speech and caption texts
// laid over it from the string table, and an arrow button that leads on: the first page to the
// second, the last page back to the main menu, every other page to the level map. Escape (and
// key code 30) does what the arrow does. The page is static; only the arrow reacts to the
// pointer. A page is built each time it opens and dropped once the next screen is current.
// Main thread only.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "game/data/TextRecord.h"
#include "game/ui/GameWidget.h"

class Button;
class Font;
class GUIObject;

namespace Vesk
{
class Image;
}

class Comix : public GameWidget
{
public:
    // The parts that have a page.
    static constexpr int kParts = 6;

    struct Item
    {
        TextRecord caption;
        FRect rect;
    };

    // Parts 0 to 5 get their picture and texts; any other part an empty page with the arrow.
    Comix(Game* game, int part);
    ~Comix() override;

    // The arrow: part 0 opens part 1, part 5 the main menu, any other the level map.
    void Next(GUIObject* sender);
    // Escape and key code 30 lead on; every other key is ignored (no in-game menu here).
    void KeyDown(int key) override;
    void Update() override;
    void DrawContent(Graphics& g) override;

    // The page a mode button opens before the map at an open-level count: part 0 for a new game,
    // 2 at 5, 4 at 12, 3 at 19; -1 (straight to the map) at any other count.
    static int PartForOpenLevels(int openLevels);
    // The picture's path of a part, without extension; empty outside 0 to 5.
    static String PagePicture(int part);

    Vesk::Image* pagePicture = nullptr; // owned; null without a page or when it did not load
    int part = 0;
    gc<Font*> captionFont;
    List<Item> items;
    gc<Button*> nextButton;
};
