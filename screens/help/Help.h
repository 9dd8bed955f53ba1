// Help: the help screen. Ten fixed pages of illustrated instructions on paper, a page caption,
// two arrow buttons that turn the pages (no wrap-around) and an "OK" button that, like Escape,
// goes back to the screen the help was opened from. The game keeps one for its whole run; the
// main menu's and the in-game menu's help buttons set its return screen and switch to it.
// Closing keeps the page on show. Only the current page's pictures are held. Main thread only.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "game/data/TextRecord.h"
#include "game/ui/GameWidget.h"

#include <set>

class Button;
class Font;
class GUIObject;
class HelpItem;
class HelpPage;

class Help : public GameWidget
{
public:
    // Builds the buttons, the fonts and every page, and loads the first page's pictures.
    explicit Help(Game* game);
    ~Help() override;

    void Update() override;
    // Escape closes; no other key does anything, and the in-game menu never opens here.
    void KeyDown(int key) override;
    void DrawContent(Graphics& g) override;

    // The click handlers of the "OK" button and of the right and left arrows.
    void Close(GUIObject* sender);
    void NextPage(GUIObject* sender);
    void PreviousPage(GUIObject* sender);

    gc<Button*> nextButton;
    gc<Button*> previousButton;
    List<gc<HelpPage*>> pages;
    int currentPage = 0;
    gc<Font*> headingFont;
    gc<Font*> bodyFont;
    gc<GameWidget*> returnScreen;

private:
    // The pages, item by item.
    void BuildPages();
    void BuildLevelMenuPage();
    void BuildTwoRowPage(int page, const char* const* upper, int upperCount, const char* const* lower,
                         int lowerCount, bool shortLowerRow);
    void BuildBonusGamePage();
    void BuildCreditsPage();
    void TurnTo(int index);

    // Appends a text item; the text font's nested font gets a copy of its own with half the
    // letter spacing, once per font however many items share it.
    gc<HelpItem*> AddText(HelpPage& page, const TextRecord& text, const FRect& rect, int layout,
                          const gc<Font*>& font);
    std::set<const Font*> mSpacedFonts;
};
