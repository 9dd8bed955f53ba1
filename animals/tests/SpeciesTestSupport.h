// A homestead for the species' tests: the content set loaded, the game's sounds on, and a cow pen
// and a goose pen of the level's own kinds with their pans, which the test drives update by update
// beside the level (the set-up does not make pens yet).
#pragma once

#include "animals/Animal.h"
#include "framework/sound/SoundInstance.h"
#include "game/app/Game.h"
#include "game/app/SharedSound.h"
#include "gameplay/HintManager.h"
#include "homestead/CowCorral.h"
#include "homestead/GooseCorral.h"
#include "homestead/PanKinds.h"
#include "platform/system/Random.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

namespace SpeciesTesting
{

// The kinds' meals far apart, so that no animal goes to a pan unless the test sends it.
constexpr const char* kSpeciesLevelXml = "<level><time value=\"300\"/><money value=\"150\"/>"
                                         "<cow eatdelay=\"900\" drinkdelay=\"900\" waitdelay=\"120\"/>"
                                         "<browncow eatdelay=\"900\" drinkdelay=\"900\" waitdelay=\"120\"/>"
                                         "<calf eatdelay=\"900\" drinkdelay=\"900\"/>"
                                         "<browncalf eatdelay=\"900\" drinkdelay=\"900\"/>"
                                         "<chicken eatdelay=\"900\" drinkdelay=\"900\"/></level>";

class SpeciesTest : public Testing::HomesteadTest
{
protected:
    Testing::TestHomestead::Options HomesteadOptions() override
    {
        Testing::TestHomestead::Options options;
        options.levelXml = kSpeciesLevelXml;
        return options;
    }

    void SetUp() override
    {
        HomesteadTest::SetUp();
        if (HintManager* hints = level().Hints())
            hints->CloseHint(hints->CurrentId);
        game().soundOff = false;
        // The walkers move only in a game that has finished loading.
        game().loadingThreadCompleted = true;
        level().ProductTime = 0;
        Platform::srand(7);
        cows = gc<CowCorral>(new CowCorral(&level()));
        cows->SetPans(gc<Pan>(new CowDrink(&level())), gc<Pan>(new CowEat(&level())));
        birds = gc<GooseCorral>(new GooseCorral(&level()));
        birds->SetPans(gc<Pan>(new GooseDrink(&level())), gc<Pan>(new GooseEat(&level())));
    }

    Game& game() { return homestead->game(); }

    // One update of the pens, then of the level (where the girl walks).
    void Tick(int n = 1)
    {
        for (int k = 0; k < n; ++k)
        {
            cows->Update();
            birds->Update();
            homestead->Update(1);
        }
    }

    // Whether the sound was asked for since it was last forgotten (the game keeps one record
    // per shared sound from its first request on). Whether it still plays is the mixer's
    // business, which runs on its own clock.
    bool SoundAsked(int id) { return game().sharedSounds.count(id) != 0; }
    void ForgetSound(int id) { game().sharedSounds.erase(id); }
    void ForgetSounds(std::initializer_list<int> ids)
    {
        for (int id : ids)
            ForgetSound(id);
    }
    int SoundOwners(int id)
    {
        auto found = game().sharedSounds.find(id);
        return found != game().sharedSounds.end() ? found->second->owners.Count() : 0;
    }

    template <class T> gc<T> Add(gc<Corral> pen, gc<T> animal)
    {
        pen->animals.Add(gc<Animal>(animal));
        return animal;
    }

    gc<CowCorral> cows;
    gc<GooseCorral> birds;
};

// The keys of the animal's sets, in order.
inline std::vector<String> SetKeys(const Animal& a)
{
    std::vector<String> keys;
    for (const auto& [key, set] : a.directionSets)
        keys.push_back(key);
    return keys;
}

// Which of the eight slots of the key's set hold an animation, as a string of 0 and 1.
inline std::string Slots(const Animal& a, const char16_t* key)
{
    std::string s;
    auto it = a.directionSets.find(String(key));
    for (int d = 0; d < kFacings; ++d)
        s += (it != a.directionSets.end() && it->second && it->second->dir[d]) ? '1' : '0';
    return s;
}

inline std::vector<String> Keys(const List<String>& list)
{
    std::vector<String> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

} // namespace SpeciesTesting
