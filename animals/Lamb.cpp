/*
 * Builds a lamb in one of two colours from constant sprite tables and leaves most of its behaviour
 * to static routines of the goat kid and the calf. Those routines work on the lamb's own hop
 * counter and sound countdown, passed by address, so the update, the idle choice and the end of a
 * feeding all share the same hops. In each update the young animal's step runs before the base
 * one. The scream sound is added here, on the way to the base class.
 */
#include "animals/Lamb.h"

#include "animals/Calf.h"
#include "animals/GoatKid.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"

namespace
{

using namespace SpeciesFacings;

constexpr Completion kNoRef = Completion::NoReference;
constexpr Completion kMode0 = Completion::StandSizesMode0;

// Both looks have the same keys and slots; the white sprites sit at offsets of their own, the
// brown ones are aligned on their "stand" instead. "eat" and "drink" share their sprites.
constexpr SpeciesSet kWhiteSets[] = {
    {u"stand", u"Stands", {{B, 0, 0, RB}, {RB}, {R}, {RF}, {F}}},
    {u"walk", u"Walk", {{B}, {RB, 1, 2}, {R}, {RF, 0, 3}, {F, -1, 4}}},
    {u"blink", u"Blink", {{R, 1, 0}, {RF}, {F}}},
    {u"turn", u"Turn", {{RB, 2, 0}, {R, -1, 0}, {RF, 2, 0}, {F, 0, 1}}},
    {u"eat", u"EatDrink", {{RB, 2, 0}, {R, -1, 0}, {RF, 2, 0}, {F, 0, 5}}},
    {u"drink", u"EatDrink", {{RB, 2, 0}, {R, -1, 0}, {RF, 2, 0}, {F, 0, 5}}},
    {u"jump", u"Jump", {{RB, 2, 0}, {R}, {RF, 2, 0}, {F, 0, 5}}},
    {u"left_foot", u"LeftfootUp", {{R}, {RF}, {F, 0, 4}}},
    {u"nose", u"Nose", {{RB, 3, 0}, {R}, {RF, 3, 0}, {F, -1, 1}}},
    {u"panic", u"Panic", {{B, 0, 1}, {RB, 2, 0}, {R}, {RF, -5, 5}, {F, 0, 5}}},
    {u"right_foot", u"RightfootUp", {{RB}, {R}, {RF, 0, 3}, {F, 0, 4}}},
    {u"shake", u"Shake", {{RB, 3, 0}, {R}, {RF, 3, 0}, {F}}},
    {u"bleat", u"TurnBleat", {{RB, 2, 0}, {R}, {RF, 2, 0}}},
    {u"scream", u"Scream", {{RB, -1, 0}}},
};

// "stand" heads the list and takes no reference, because it is what the later sets are lined up
// with. A set added without kMode0 would get the default completion, as the white ones do.
constexpr SpeciesSet kBrownSets[] = {
    {u"stand", u"Stands", {{B, 0, 0, RB}, {RB}, {R}, {RF}, {F}}, kNoRef},
    {u"walk", u"Walk", {{B}, {RB}, {R}, {RF}, {F}}, kMode0},
    {u"blink", u"Blink", {{R}, {RF}, {F}}, kMode0},
    {u"turn", u"Turn", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"eat", u"EatDrink", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"drink", u"EatDrink", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"jump", u"Jump", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"left_foot", u"LeftfootUp", {{R}, {RF}, {F}}, kMode0},
    {u"nose", u"Nose", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"panic", u"Panic", {{B}, {RB}, {R}, {RF}, {F}}, kMode0},
    {u"right_foot", u"RightfootUp", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"shake", u"Shake", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"bleat", u"TurnBleat", {{RB}, {R}, {RF}}, kMode0},
    {u"scream", u"Scream", {{RB}}, kMode0},
};

// One list serves both colours, so a key added here needs a set in both tables. Not every key
// covers every facing: "blink" has no RightBack sprites and "bleat" no Front ones.
constexpr const char16_t* kIdleKeys[] = {u"blink", u"left_foot", u"nose", u"right_foot",
                                         u"shake", u"bleat",     u"eat",  u"drink"};
// An idle meal ends with the head turned back up.
constexpr const char16_t* kTurnBackKeys[] = {u"eat", u"drink"};

const SpeciesTable kWhiteTable{u"Whitelamb\\WhiteLamb", u"_", kWhiteSets, kIdleKeys, kTurnBackKeys, {}};
const SpeciesTable kBrownTable{u"BrownLamb\\BrownLamb", u"_", kBrownSets, kIdleKeys, kTurnBackKeys, {}};

const String kScream(u"scream");

} // namespace

void Lamb::ListNames(std::vector<String>* out)
{
    // Both colours go into the one list; a table left out here would leave its names out too.
    ListSpeciesNames(kWhiteTable, out);
    ListSpeciesNames(kBrownTable, out);
}

Lamb::Lamb(Level* level, Corral* pen, bool isBrown) : Animal(level, pen)
{
    MarkClass(ObjectClass::Lamb);
    brown = isBrown;
    // The colour decides which table is built. CorrectAnchors follows the branch, so it runs after
    // either build.
    if (brown)
        BuildBrownAnimations();
    else
        BuildWhiteAnimations();
    CorrectAnchors(this);
    waterPoint = FPoint(234.0, 425.0);
    hopCount = 0;
    eatLoops = 6;
    hopsInARow = true;
    foodPoint = FPoint(189.0, 393.0);
    panExitOffset = FPoint(-25.0, 25.0);
    panicStep = 1.25f;
    jumpStep = 1.25f;
    Shadow = AsPicture(IMAGE_SHADOW_LAMB);
    // Replaces the field's 0 before the first update, when UpdateYoung takes it by address.
    idleSoundCountdown = GoatKid::DrawIdleSoundCountdown();
}

void Lamb::BuildWhiteAnimations()
{
    BuildSpeciesTable(this, kWhiteTable);
    waitIcon = IMAGE_LAMB_STROKE;
}

void Lamb::BuildBrownAnimations()
{
    BuildSpeciesTable(this, kBrownTable);
    waitIcon = IMAGE_LAMB_STROKE;
}

void Lamb::Update()
{
    // Only the two sound ids are the lamb's own; a change to the goat kid's step changes the lamb
    // too.
    GoatKid::UpdateYoung(this, &idleSoundCountdown, &hopCount, SOUND_LAMB_IDLE1, SOUND_LAMB_IDLE2);
    Animal::Update();
}

void Lamb::SetDirection(int dir)
{
    GoatKid::SetYoungDirection(this, dir);
}

bool Lamb::PlayAnimation(const String& key)
{
    // Without a level or a game the scream is silent, but the base call still follows. The result
    // is that call's alone and does not tell whether the sound played.
    if (key == kScream && Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(SOUND_LAMB, false, nullptr);
    return Animal::PlayAnimation(key);
}

int Lamb::ChooseIdleAction()
{
    // This choice comes from the calf, not the goat kid, but uses the same counter that
    // OnFeedingDone passes on.
    return Calf::ChooseYoungIdleAction(&hopCount);
}

void Lamb::OnFeedingDone(bool drank)
{
    GoatKid::OnYoungFeedingDone(&hopCount, drank);
}
