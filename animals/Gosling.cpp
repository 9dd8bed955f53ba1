/*
 * Builds a gosling from one sprite table and adds its sounds to the shared Animal behaviour.
 * Update lets the base move the bird first, then uses the resulting state to count down to an idle
 * call and to hold or release the run sound. The scream hangs on the animation key instead, so it
 * starts with whoever asks for "scream".
 */
#include "animals/Gosling.h"

#include "animals/SpeciesTable.h"
#include "engine/core/MathHelpers.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"

namespace
{

constexpr int B = kFacingBack;
constexpr int RB = kFacingRightBack;
constexpr int R = kFacingRight;
constexpr int RF = kFacingRightFront;
constexpr int F = kFacingFront;

// One look; the left side is mirrored from the right, and nothing is aligned on "stand".
constexpr SpeciesSet kGoslingSets[] = {
    {u"stand", u"Stand", {{B}, {F}, {R}, {RB}, {RF}}},
    {u"drink", u"Drink", {{RB, 1, 0}}},
    {u"eat", u"Eat", {{RB, 1, 0}}},
    {u"turn", u"Turn", {{RB}}},
    {u"jump", u"Jump", {{F}, {R}, {RB, 1, 0}, {RF, 1, 0}}},
    {u"walk", u"Walk", {{B, -1, 2}, {F, 1, 4}, {R, 0, 1}, {RB, 2, 1}, {RF, 1, 2}}},
    {u"wing", u"Wing", {{F, -2, 0}, {R, 1, 0}, {RF}}},
    {u"pan", u"Pan", {{RB}}},
    {u"scream", u"JumpScream", {{RB}}},
};

// With a single key, each idle animation drawn from the table is "wing".
constexpr const char16_t* kGoslingIdleKeys[] = {u"wing"};

const SpeciesTable kGoslingTable{u"Gosling\\Gosling", u"_", kGoslingSets, kGoslingIdleKeys, {}, {}};

constexpr FPoint kGoslingWaterPoint{349.0, 457.0};
constexpr FPoint kGoslingFoodPoint{294.0, 448.0};
constexpr int kIdleSoundMin = 500;
constexpr int kIdleSoundMax = 1000;

const String kScreamKey(u"scream");

} // namespace

void Gosling::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kGoslingTable, out);
}

Gosling::Gosling(Level* level, Corral* animalCorral) : Animal(level, animalCorral)
{
    BuildSpeciesTable(this, kGoslingTable);
    waitIcon = IMAGE_GOSLING_STROKE;
    waterPoint = kGoslingWaterPoint;
    foodPoint = kGoslingFoodPoint;
    // The field's default of 0 would bring a call on the first idle update.
    idleSoundCountdown = RandomInt(kIdleSoundMin, kIdleSoundMax);
    Shadow = AsPicture(IMAGE_SHADOW_GOSLING);
}

bool Gosling::PlayAnimation(const String& key)
{
    if (key == kScreamKey && Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(SOUND_GOSLING_SCREAM, false, nullptr);
    return Animal::PlayAnimation(key);
}

void Gosling::Update()
{
    // Comes first, so the checks below see the state that this update's movement leaves behind.
    Animal::Update();
    Game* game = Owner != nullptr ? Owner->game : nullptr;
    if (!leaving && feedStep == 0 && moveMode == 0)
    {
        --idleSoundCountdown;
        // A draw of 500 gives the call on the 501st idle update, as 0 itself does not trigger it.
        if (idleSoundCountdown < 0)
        {
            idleSoundCountdown = RandomInt(kIdleSoundMin, kIdleSoundMax);
            const int calls[3] = {SOUND_GOSLING_IDLE1, SOUND_GOSLING_IDLE2, SOUND_GOSLING_IDLE3};
            // One of the three calls, each equally likely; the bounds of the draw must match the
            // array.
            const int call = calls[RandomInt(0, 2)];
            if (game != nullptr)
                game->PlaySharedSound(call, false, nullptr);
        }
    }
    // The countdown above runs without a game too; from here on there is nothing but sound.
    if (game == nullptr)
        return;
    // One run sound for all walking goslings: each walking one keeps it alive as an owner.
    if (moveMode == 1)
        game->PlaySharedSound(SOUND_GOSLING_RUN, true, this);
    else
        game->StopSharedSound(SOUND_GOSLING_RUN, this);
}
