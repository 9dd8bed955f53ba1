// A stand-in for the game object in the data layer's tests: a market table the test fills, and
// a record of the settings handed to the game.
#pragma once

#include "engine/core/String.h"
#include "game/data/MarketTable.h"
#include "game/data/PlayerHost.h"

#include <map>

namespace GameDataTesting
{

struct MarketEntry
{
    int mood = 0;
    int value = 0;
    int speed = 0;
    int equipment = 0;
};

class FakeGame : public PlayerHost, public MarketTable
{
public:
    // Without a shop the game has no market table.
    bool hasShop = true;
    std::map<String, MarketEntry> market;

    double sfxVolume = -1.0;
    double musicVolume = -1.0;
    int volumeCalls = 0;
    bool showHints = false;
    int hintCalls = 0;
    Settings* settings = nullptr;

    const MarketTable* GetMarket() const override { return hasShop ? this : nullptr; }
    void ApplyVolumes(double sfx, double music) override
    {
        sfxVolume = sfx;
        musicVolume = music;
        ++volumeCalls;
    }
    void ApplyShowHints(bool show) override
    {
        showHints = show;
        ++hintCalls;
    }
    Settings* GetSettings() override { return settings; }

    int GetMood(const String& id) const override { return Find(id).mood; }
    int GetValue(const String& id) const override { return Find(id).value; }
    int GetSpeed(const String& id) const override { return Find(id).speed; }
    int GetEquipment(const String& id) const override { return Find(id).equipment; }

private:
    MarketEntry Find(const String& id) const
    {
        auto found = market.find(ToLower(id));
        return found != market.end() ? found->second : MarketEntry{};
    }
};

} // namespace GameDataTesting
