// GameMenu: what a screen needs of the in-game menu it opens with Escape: a screen of its own
// with the shown flag that the menu clears when it closes. The menu itself (its panel, buttons
// and their answers) belongs to the screens, above this layer; they make it through the maker,
// which they set once before the first screen can open a menu. Without a maker no menu opens.
#pragma once

#include "engine/core/gc.h"
#include "game/ui/GameWidget.h"

class GameMenu : public GameWidget
{
public:
    using Maker = gc<GameMenu*> (*)(Game* game);

    explicit GameMenu(Game* owner) : GameWidget(owner) {}

    bool shown = false;

    // Makes the in-game menu for the game; null until the screens set it.
    static inline Maker maker = nullptr;
};
