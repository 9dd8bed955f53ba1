/*
 * Sets up a kid from one of two sprite tables and adds idle bleats, a scream sound, a shadow
 * offset and owed hops to what Animal does. The constructor picks the table by colour. The
 * per-update work sits in static routines that take the animal and its counters by pointer, so
 * another young animal can lend its own. Update refills or counts these down before the base runs,
 * and the idle choice gets the same hop count by address.
 */
#include "animals/GoatKid.h"

#include "animals/Calf.h"
#include "animals/Goat.h"
#include "engine/core/MathHelpers.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "platform/system/Random.h"

namespace
{

using namespace SpeciesFacings;

// Short names for the last column of the white table; the brown table leaves that column at its
// default.
constexpr Completion kNoRef = Completion::NoReference;
constexpr Completion kMode0 = Completion::StandSizesMode0;

// Both looks have the same keys and slots; the brown sprites sit at offsets of their own, the
// white ones are aligned on their "stand" instead.
constexpr SpeciesSet kBrownSets[] = {
    {u"stand", u"Idle", {{B, 0, 0, RB}, {RB}, {R}, {RF}, {F}}},
    {u"walk", u"Walk", {{B}, {RB, 0, 1}, {R}, {RF, 0, 7}, {F, 0, 8}}},
    {u"panic", u"Panic", {{B}, {RB, 0, 1}, {R}, {RF, -5, 7}, {F, 0, 8}}},
    {u"ears", u"Ears", {{RB}, {R}, {RF}, {F}}},
    {u"rotate", u"Rotate", {{RB, 2, 0}, {R, 4, 0}, {RF, 5, 0}, {F, 1, 0}}},
    {u"rotate_blink", u"RotateBlink", {{RB, 1, 0}, {R, 3, 0}, {RF, 1, 0}, {F, -4, 0}}},
    {u"scream", u"Scream", {{RB, -3, 0}, {F}}},
    {u"blink", u"Blink", {{R}, {RF}}},
    {u"jump", u"Jump", {{RB}, {R}, {RF}}},
    {u"left_foot", u"LeftFootUp", {{RB}, {R}, {RF}}},
    {u"look", u"Look", {{RB, 4, 0}, {R, 2, 0}, {RF, 4, 0}}},
    {u"right_foot", u"RightFootUp", {{RB, -1, 0}, {R, 0, 1}, {RF, 0, 5}}},
    {u"drink", u"Drink", {{RB}}},
    {u"eat_down", u"Eat", {{RB}}},
    {u"eat", u"EatClover", {{RB}}},
    {u"turn", u"Turn", {{RB}}},
    {u"turn_hay", u"TurnClover", {{RB}}},
};

// Keys and facings match kBrownSets row by row, so one set of idle keys and action lists fits both
// looks. "stand" alone has no reference, being what the other rows are aligned on. A change of
// keys or facings belongs in both tables.
constexpr SpeciesSet kWhiteSets[] = {
    {u"stand", u"Idle", {{B, 0, 0, RB}, {RB}, {R}, {RF}, {F}}, kNoRef},
    {u"walk", u"Walk", {{B}, {RB}, {R}, {RF}, {F}}, kMode0},
    {u"panic", u"Panic", {{B}, {RB}, {R}, {RF}, {F}}, kMode0},
    {u"ears", u"Ears", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"rotate", u"Rotate", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"rotate_blink", u"RotateBlink", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"scream", u"Scream", {{RB}, {F}}, kMode0},
    {u"blink", u"Blink", {{R}, {RF}}, kMode0},
    {u"jump", u"Jump", {{RB}, {R}, {RF}}, kMode0},
    {u"left_foot", u"LeftFootUp", {{RB}, {R}, {RF}}, kMode0},
    {u"look", u"Look", {{RB}, {R}, {RF}}, kMode0},
    {u"right_foot", u"RightFootUp", {{RB}, {R}, {RF}}, kMode0},
    {u"drink", u"Drink", {{RB}}, kMode0},
    {u"eat_down", u"Eat", {{RB}}, kMode0},
    {u"eat", u"EatClover", {{RB}}, kMode0},
    {u"turn", u"Turn", {{RB}}, kMode0},
    {u"turn_hay", u"TurnClover", {{RB}}, kMode0},
};

// The empty list means that no idle key is followed by a backward "turn", unlike in the goose's
// table.
const SpeciesTable kWhiteTable{
    u"WhiteGoatKid\\WhiteGoat", u"_", kWhiteSets, kGoatIdleKeys, {}, kGoatActionLists};
const SpeciesTable kBrownTable{u"BrownGoatKid\\Goat", u"_", kBrownSets, kGoatIdleKeys, {}, kGoatActionLists};

const String kScream(u"scream");

constexpr int kHopsOwed = 3;
constexpr float kIdleSoundMin = 500.0f;
constexpr float kIdleSoundMax = 1000.0f;

// The young of the sheep pen cast their shadow a little behind their feet.
constexpr FPoint kShadowOffsets[kFacings] = {{0, 0}, {-10, -5}, {-10, 0}, {-10, -5},
                                             {0, 0}, {10, -5},  {10, 0},  {10, -5}};

} // namespace

void GoatKid::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kWhiteTable, out);
    ListSpeciesNames(kBrownTable, out);
}

float GoatKid::DrawIdleSoundCountdown()
{
    return RandomFloat(kIdleSoundMin, kIdleSoundMax);
}

GoatKid::GoatKid(Level* level, Corral* pen, bool isBrown) : Animal(level, pen)
{
    MarkClass(ObjectClass::GoatKid);
    brown = isBrown;
    if (brown)
        BuildBrownAnimations();
    else
        BuildWhiteAnimations();
    Shadow = AsPicture(IMAGE_SHADOW_LAMB);
    jumpStep = 1.25f;
    panicStep = 1.25f;
    waitIcon = IMAGE_GOATKID_STROKE;
    hopsInARow = true;
    hopCount = 0;
    eatLoops = 6;
    CorrectAnchors(this);
    waterPoint = FPoint(225.0, 432.0);
    foodPoint = FPoint(182.0, 399.0);
    panExitOffset = FPoint(-25.0, 25.0);
    // Drawn here because the field starts at 0, and a kid left at 0 would bleat on its first idle
    // update.
    idleSoundCountdown = DrawIdleSoundCountdown();
}

void GoatKid::BuildWhiteAnimations()
{
    BuildSpeciesTable(this, kWhiteTable);
}

void GoatKid::BuildBrownAnimations()
{
    BuildSpeciesTable(this, kBrownTable);
}

void GoatKid::UpdateYoung(Animal* young, float* idleSoundCountdown, int* hopCount, int idleSound1,
                          int idleSound2)
{
    Level* level = young->Owner;
    // Walking, feeding or leaving pauses the countdown without resetting it.
    if (!young->leaving && young->feedStep == 0 && young->moveMode == 0)
    {
        *idleSoundCountdown -= 1.0f;
        // A countdown of 500 reaches 0 after 500 idle updates, and the sound comes on the 501st.
        // The new value is drawn even when there is no game to play the sound, so the count does
        // not run on below 0.
        if (*idleSoundCountdown < 0.0f)
        {
            *idleSoundCountdown = DrawIdleSoundCountdown();
            const int sound = RandomInt(0, 1) == 0 ? idleSound1 : idleSound2;
            if (level != nullptr && level->game != nullptr)
                level->game->PlaySharedSound(sound, false, nullptr);
        }
    }
    // Refilled on each update, so the hops do not run out while the goals are met, whatever the
    // idle choice has used up.
    if (level != nullptr && level->GoalsMet)
        *hopCount = kHopsOwed;
}

void GoatKid::SetYoungDirection(Animal* young, int dir)
{
    // The qualified name skips virtual dispatch. A plain SetDirection call would reach the kid's
    // override, which calls this routine again without end.
    young->Animal::SetDirection(dir);
    // The facing is read back from the animal, since dir is a request and need not be the facing
    // the base settles on. Facing 2 moves the shadow by (-10, 0), facing 6 by (10, 0); one outside
    // the table gets the default offset.
    const int facing = young->facing;
    young->ShadowOffset = facing >= 0 && facing < kFacings ? kShadowOffsets[facing] : FPoint();
}

void GoatKid::OnYoungFeedingDone(int* hopCount, bool drank)
{
    // The count is set, not added to: a drink with two hops still owed leaves three, not five.
    if (drank)
        *hopCount = kHopsOwed;
}

void GoatKid::Update()
{
    // Runs ahead of the base so that the base behaviour already finds the refilled hop count.
    UpdateYoung(this, &idleSoundCountdown, &hopCount, SOUND_GOATKID_IDLE1, SOUND_GOATKID_IDLE2);
    Animal::Update();
}

void GoatKid::SetDirection(int dir)
{
    SetYoungDirection(this, dir);
}

bool GoatKid::PlayAnimation(const String& key)
{
    if (key == kScream && Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(SOUND_GOATKID_SCREAM, false, nullptr);
    // The result is the base's alone, so false does not mean that no sound was started.
    return Animal::PlayAnimation(key);
}

int GoatKid::ChooseIdleAction()
{
    return Calf::ChooseYoungIdleAction(&hopCount);
}

void GoatKid::OnFeedingDone(bool drank)
{
    OnYoungFeedingDone(&hopCount, drank);
}
