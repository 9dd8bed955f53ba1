// The validator's layout check: the game started headless from the folder it runs in, as a
// first start whose player has the widest name a player may have, and taken through every
// screen in turn: the loading screen, the name entry, the main menu, the options, every help
// page, the records full of the widest names and scores, the profile screen with a list of such
// players, the map, the shop, the first levels' briefings, the play screen with its start and
// end captions, its in-game menu and its statistics, the exit question and a bonus game. Every
// text the engine font draws in a frame (measured by the game's own text layout, told through
// TextProbe) must lie inside the window and inside the box it was laid out in (a button's label
// inside the button); a dialog's texts and controls must lie inside its panel
// (GameWidget::PanelRect); the framework's fields and lists must show their texts whole.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Checks
{

// Runs the tour on the game in `gameFolder`; the user folders go below `userFolder`. Each broken
// rule is a fault; the lines of the summary are returned.
std::vector<std::string> RunLayoutTour(const std::string& gameFolder, const std::string& userFolder,
                                       const std::function<void(const std::string&)>& fault);

} // namespace Checks
