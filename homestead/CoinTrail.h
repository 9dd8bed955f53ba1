// CoinTrail: money on its way. A positive amount flies coins from where it was earned to the
// money counter and pays all of it when the first coin lands; a negative amount is taken at
// once and its coins fly from the counter to the payee. Each coin makes the counter's panel
// swing (Level::CoinArrived), and a trail that has paid ends with the goals test.
#pragma once

#include "homestead/Trail.h"

class Level;

// The tracks of the coins, and how many coins an amount flies: one per hundred, within these.
inline constexpr const char16_t* kCoinTrack = u"Data\\Images\\coin_track.xml";
inline constexpr const char16_t* kEndCoinTrack = u"Data\\Images\\end_coin_track.xml";
inline constexpr int kCoinTrailFewest = 3;
inline constexpr int kCoinTrailMost = 15;

class CoinTrail : public Trail
{
public:
    // A day's-end trail (endOfDay) flies one coin on its own track at a random pace.
    CoinTrail(Level* level, float x, float y, int amount, bool endOfDay);

    // The trail's update, then the coins spin.
    void Update() override;
    void OnItemArrived(gc<Item*> item) override;
    void OnItemSpawned(gc<Item*> item) override;
    void OnFinished() override;

    // The coins a trail of the amount flies.
    static int CoinsFor(int amount, bool endOfDay);

    // Still to be paid; 0 once paid (or for nothing to pay).
    int amount;
    Level* level;
};
