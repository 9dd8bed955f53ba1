/*
 * Sets up a chick and supplies the update and animation routines that young birds can share. Both
 * routines are static and take any Animal, with the idle countdown passed by reference, so each
 * bird keeps its own timing while the sounds are shared through the game. The virtual Update and
 * PlayAnimation just forward to them.
 */
#include "animals/Chicken.h"

#include "animals/SpeciesTable.h"
#include "engine/core/MathHelpers.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/GrainField.h"

namespace
{

// Bounds of the wait between idle calls, in updates spent standing.
constexpr int kIdleSoundMin = 500;
constexpr int kIdleSoundMax = 1000;

const String kScreamKey(u"scream");

constexpr int B = kFacingBack;
constexpr int RB = kFacingRightBack;
constexpr int R = kFacingRight;
constexpr int RF = kFacingRightFront;
constexpr int F = kFacingFront;

constexpr Completion kMode1 = Completion::StandSizesMode1;

// The pan's keys exist only facing up-right, the bird's facing at a pan (and mirrored up-left).
constexpr SpeciesSet kSets[] = {
    {u"stand", u"Stand", {{F}, {R}, {RB}, {RF}, {B}}},
    {u"wing", u"Wing", {{F}, {R}, {RF}}, kMode1},
    {u"drink", u"Drink", {{RB, 1, 0}}},
    {u"eat", u"Eat", {{RB, 1, 0}}},
    {u"jump", u"Jump", {{F}, {R}, {RB}, {RF}}, kMode1},
    {u"walk", u"Walk", {{F}, {R}, {RB}, {RF}, {B}}, kMode1},
    {u"turn", u"Turn", {{RB, 1, 0}}},
    {u"pan", u"Pan", {{RB}}, kMode1},
    {u"scream", u"JumpScream", {{RB, 1, 0}}},
};

// The only idle key. It names a set directly, as the table below has no action lists.
constexpr const char16_t* kIdleKeys[] = {u"wing"};

const SpeciesTable kTable{u"LightYellowChicken\\Chicken", u"_", kSets, kIdleKeys, {}, {}};

// Null when the bird has no level or the level has no game; the callers then skip the sounds.
Game* GameOf(const Animal& a)
{
    return a.Owner != nullptr ? a.Owner->game : nullptr;
}

} // namespace

Chicken::Chicken(Level* level, Corral* pen) : Animal(level, pen)
{
    // Without a level or game there is no registry to build from, so the chick is left without
    // these sets.
    if (level != nullptr && level->game != nullptr)
        SpeciesBuilder(this, level->game->animationRegistry).Build(kTable);

    waterPoint = FPoint(348.0, 458.0);
    foodPoint = FPoint(293.0, 447.0);
    if (level != nullptr)
        field = gc<Field>(level->GrainField);
    idleSoundCountdown = RandomInt(kIdleSoundMin, kIdleSoundMax);
    Shadow = AsPicture(IMAGE_SHADOW_GOSLING);
    waitIcon = IMAGE_CHICKEN_STROKE;
}

void Chicken::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kTable, out);
}

void Chicken::Update()
{
    UpdateYoungBird(*this, idleSoundCountdown);
}

void Chicken::UpdateYoungBird(Animal& bird, int& countdown)
{
    // The call names Animal outright. A plain bird.Update() would go through the virtual method
    // back into this routine and never end. It runs first, so the tests below see the state this
    // update produced.
    bird.Animal::Update();
    Game* game = GameOf(bird);
    if (!bird.leaving)
    {
        // Walking or feeding only pauses the countdown; it keeps its value until the bird stands
        // again.
        if (bird.feedStep == 0 && bird.moveMode == 0)
        {
            --countdown;
            if (countdown < 0)
            {
                // The countdown restarts even without a game, so it never runs on below zero.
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
    // Placed after the leaving branch, so a leaving bird also starts or stops the running sound.
    // When it is not walking it gives up its own share through &bird.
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
    // Requested whether or not the base has an animation for the key.
    if (key == kScreamKey)
    {
        if (Game* game = GameOf(bird))
            game->PlaySharedSound(SOUND_CHICKEN_SCREAM, false, nullptr);
    }
    // Names Animal for the same reason as the update: the virtual call would come straight back
    // here.
    return bird.Animal::PlayAnimation(key);
}
