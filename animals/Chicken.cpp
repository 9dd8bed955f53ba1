#include "animals/Chicken.h"

#include "animals/SpeciesAnimations.h"
#include "engine/core/MathHelpers.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/GrainField.h"

namespace
{

constexpr int kIdleSoundMin = 500;
constexpr int kIdleSoundMax = 1000;

const String kScreamKey(u"scream");

Game* GameOf(const Animal& a)
{
    return a.Owner != nullptr ? a.Owner->game : nullptr;
}

} // namespace

Chicken::Chicken(Level* level, Corral* pen) : Animal(level, pen)
{
    // The standing set first: its frame sizes line the others up.
    gc<DirectionSet> stand = NewSpeciesSet(level, {
                                                      {4, u"LightYellowChicken\\ChickenStand_Front"},
                                                      {2, u"LightYellowChicken\\ChickenStand_Right"},
                                                      {1, u"LightYellowChicken\\ChickenStand_RightBack"},
                                                      {3, u"LightYellowChicken\\ChickenStand_RightFront"},
                                                      {0, u"LightYellowChicken\\ChickenStand_Back"},
                                                  });
    stand->Complete(nullptr, nullptr, 1);
    AddDirectionSet(String(u"stand"), stand);
    int widths[kFacings];
    int heights[kFacings];
    StandReferenceSizes(*stand, widths, heights);

    struct Row
    {
        const char16_t* key;
        bool aligned;
        std::initializer_list<SpeciesAnimationEntry> entries;
    };
    const Row rows[] = {
        {u"wing",
         true,
         {{4, u"LightYellowChicken\\ChickenWing_Front"},
          {2, u"LightYellowChicken\\ChickenWing_Right"},
          {3, u"LightYellowChicken\\ChickenWing_RightFront"}}},
        {u"drink", false, {{1, u"LightYellowChicken\\ChickenDrink_RightBack", 1, 0}}},
        {u"eat", false, {{1, u"LightYellowChicken\\ChickenEat_RightBack", 1, 0}}},
        {u"jump",
         true,
         {{4, u"LightYellowChicken\\ChickenJump_Front"},
          {2, u"LightYellowChicken\\ChickenJump_Right"},
          {1, u"LightYellowChicken\\ChickenJump_RightBack"},
          {3, u"LightYellowChicken\\ChickenJump_RightFront"}}},
        {u"walk",
         true,
         {{4, u"LightYellowChicken\\ChickenWalk_Front"},
          {2, u"LightYellowChicken\\ChickenWalk_Right"},
          {1, u"LightYellowChicken\\ChickenWalk_RightBack"},
          {3, u"LightYellowChicken\\ChickenWalk_RightFront"},
          {0, u"LightYellowChicken\\ChickenWalk_Back"}}},
        {u"turn", false, {{1, u"LightYellowChicken\\ChickenTurn_RightBack", 1, 0}}},
        {u"pan", true, {{1, u"LightYellowChicken\\ChickenPan_RightBack"}}},
        {u"scream", false, {{1, u"LightYellowChicken\\ChickenJumpScream_RightBack", 1, 0}}},
    };
    for (const Row& row : rows)
    {
        gc<DirectionSet> set = NewSpeciesSet(level, row.entries);
        if (row.aligned)
            set->Complete(widths, heights, 1);
        else
            set->Complete(nullptr, nullptr, 1);
        AddDirectionSet(String(row.key), set);
    }
    idleKeys.Add(String(u"wing"));

    waterPoint = FPoint(348.0, 458.0);
    foodPoint = FPoint(293.0, 447.0);
    if (level != nullptr)
        field = gc<Field>(level->GrainField);
    idleSoundCountdown = RandomInt(kIdleSoundMin, kIdleSoundMax);
    Shadow = AsPicture(IMAGE_SHADOW_GOSLING);
    waitIcon = IMAGE_CHICKEN_STROKE;
}

void Chicken::Update()
{
    UpdateYoungBird(*this, idleSoundCountdown);
}

void Chicken::UpdateYoungBird(Animal& bird, int& countdown)
{
    bird.Animal::Update();
    Game* game = GameOf(bird);
    if (!bird.leaving)
    {
        if (bird.feedStep == 0 && bird.moveMode == 0)
        {
            --countdown;
            if (countdown < 0)
            {
                countdown = RandomInt(kIdleSoundMin, kIdleSoundMax);
                const int calls[3] = {SOUND_CHICKEN_IDLE1, SOUND_CHICKEN_IDLE2, SOUND_CHICKEN_IDLE3};
                const int call = calls[RandomInt(0, 2)];
                if (game != nullptr)
                    game->PlaySharedSound(call, false, nullptr);
            }
        }
    }
    else if (game != nullptr)
    {
        // The shared scream starts again only once it has ended.
        game->PlaySharedSound(SOUND_CHICKEN_SCREAM, false, nullptr);
    }
    if (game == nullptr)
        return;
    // One running sound for all walking chicks: each walking chick keeps it alive as an owner.
    if (bird.moveMode == 1)
        game->PlaySharedSound(SOUND_CHICKEN_RUN, true, &bird);
    else
        game->StopSharedSound(SOUND_CHICKEN_RUN, &bird);
}

bool Chicken::PlayAnimation(const String& key)
{
    return PlayYoungBirdAnimation(*this, key);
}

bool Chicken::PlayYoungBirdAnimation(Animal& bird, const String& key)
{
    if (key == kScreamKey)
    {
        if (Game* game = GameOf(bird))
            game->PlaySharedSound(SOUND_CHICKEN_SCREAM, false, nullptr);
    }
    return bird.Animal::PlayAnimation(key);
}
