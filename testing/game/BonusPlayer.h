// The bonus games' automatic player: plays a bonus game of the content set headless on the
// hand-driven clock through the player's clicks, at a human pace: it finds one hidden thing at a
// time, clicking it on a pixel of its picture that no other thing covers, and takes a while to
// find the next. It reads the things' places as a player's eye finds them; it never changes the
// game's state itself.
#pragma once

#include <string>

class Game;

namespace Testing
{

struct BonusRun
{
    // Every thing found before the clock ran out, and the game came to its end.
    bool finished = false;
    int found = 0;
    int things = 0;
    // Seconds from the start to the last find, and the clock's seconds.
    int seconds = 0;
    int clockSeconds = 0;
    // What the statistics paid into the player's money.
    int money = 0;
    std::string problems;
};

// Plays the bonus game of the map point (0-based) with the game's current player, one find
// every findEvery updates.
BonusRun PlayBonusGame(Game& game, int levelIndex, int findEvery);

} // namespace Testing
