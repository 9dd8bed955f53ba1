// PlayerHost: what a player record asks of the running game: the shop's market table for the
// equipment bonuses, and the places its settings go when the player is made current (the
// framework's volumes, the hint manager, the settings file). The game object provides it.
#pragma once

class MarketTable;
class Settings;

class PlayerHost
{
public:
    virtual ~PlayerHost() = default;

    // The shop's market table; null while the game has no shop.
    virtual const MarketTable* GetMarket() const = 0;
    // Hands the volumes to the framework: the sound effects' first, then the music's.
    virtual void ApplyVolumes(double sfxVolume, double musicVolume) = 0;
    // Sets the hint manager's show-hints switch.
    virtual void ApplyShowHints(bool showHints) = 0;
    // The settings record; null until the game has read its settings file.
    virtual Settings* GetSettings() = 0;
};
