/*
 * Turns a meal into an egg by means of a timer and a small state machine, with the differences
 * between the three birds read from a constant row. OnFed arms the timer, Update advances it, and
 * once it has passed the delay StepLaying runs in each update: it picks a nest and starts the
 * walk, lays on arrival, and waits for the animation to end. The level's egg list is the only
 * record of which nests are taken, so a nest counts as taken only when its egg is in that list.
 * Ending a laying disarms the timer and returns the step to 0, ready for the next meal.
 */
#include "animals/LayingBird.h"

#include "animals/SpeciesTable.h"

#include "engine/core/MathHelpers.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Eggs.h"

namespace
{

const String kScreamKey(u"scream");

// A walk is chosen when a draw of 0..100 falls below this.
constexpr int kWalkChance = 35;
// The hen's and the turkey's shadow lies under the body's back, to the side it faces away from.
constexpr FPoint kShadowFacingRight{5.0, -5.0};
constexpr FPoint kShadowFacingLeft{-5.0, -5.0};

// Gives each egg class a maker of the same signature, so that a row of the table can hold it as a
// plain function pointer. The new egg is handed to the caller, which wraps it in a gc pointer.
template <class T> Egg* MakeEgg(Level* level, int nest, float x, float y, LiveObject* layer)
{
    return new T(level, nest, x, y, layer);
}

// Straight front and straight back do not count as left, so a bird facing the viewer gets the
// right-facing shadow offset (5, -5).
bool FacesLeft(int facing)
{
    return facing == kDirectionFrontLeft || facing == kDirectionLeft || facing == kDirectionBackLeft;
}

} // namespace

// The rows must stay in the order of LayingBirdKind, which is the index the constructor uses.
// Sounds and outlines are held by address, so their values are read at the moment of use and not
// when the table is set up.
const LayingConstants kLayingBirds[3] = {
    {
        AnimalKind::Goose,
        {{381.0, 539.0}, {215.0, 527.0}},
        {{381.0, 496.0}, {209.0, 482.0}},
        false,
        0.0f,
        &MakeEgg<GooseEgg>,
        &SOUND_GOOSE_EGG,
        {&SOUND_GOOSE_SCREAM1, &SOUND_GOOSE_SCREAM2},
        410,
        1,
        NestRule::ByEggCount,
        false,
        {342.0, 467.0},
        {291.0, 456.0},
        1.5f,
        &IMAGE_GOOSE_STROKE,
        nullptr,
        0.0f,
        0.0f,
    },
    {
        AnimalKind::Hen,
        {{381.0, 549.0}, {212.0, 532.0}},
        {{381.0, 496.0}, {209.0, 482.0}},
        false,
        0.0f,
        &MakeEgg<HenEgg>,
        &SOUND_HEN_EGG,
        {&SOUND_HEN_SCREAM, nullptr},
        2250,
        1,
        NestRule::ByEggCount,
        true,
        {339.0, 468.0},
        {288.0, 457.0},
        1.5f,
        &IMAGE_HEN_STROKE,
        u"eat",
        2.0f,
        -1.0f,
    },
    {
        AnimalKind::Turkey,
        {{381.0, 549.0}, {212.0, 532.0}},
        {},
        true,
        50.0f,
        &MakeEgg<TurkeyEgg>,
        &SOUND_TURKEY_EGG,
        {&SOUND_TURKEY_SCREAM, nullptr},
        -1,
        100,
        NestRule::ByOccupancy,
        true,
        {339.0, 467.0},
        {288.0, 457.0},
        1.5f,
        &IMAGE_TURKEY_STROKE,
        u"eat",
        1.0f,
        2.0f,
    },
};

LayingBird::LayingBird(Level* level, Corral* animalCorral, LayingBirdKind kind)
    : Animal(level, animalCorral), constants(kLayingBirds[static_cast<int>(kind)])
{
}

// Called by the species' constructor with its own table, as Hen does; the base constructor only
// binds the row.
void LayingBird::SetUp(const SpeciesTable& table)
{
    BuildSpeciesTable(this, table);
    // This has to follow the build, which gives the animations the positions replaced here. A
    // missing set or facing is passed over.
    if (constants.pinnedKey != nullptr)
    {
        auto it = directionSets.find(String(constants.pinnedKey));
        if (it != directionSets.end() && it->second)
        {
            for (int d : {kFacingRightBack, kFacingLeftBack})
            {
                if (Animation* a = it->second->dir[d].Get())
                {
                    a->x = constants.pinX;
                    a->y = constants.pinY;
                }
            }
        }
    }
    waitIcon = *constants.strokeImage;
    waterPoint = constants.waterPoint;
    foodPoint = constants.foodPoint;
    panicStep = constants.panicStep;
    Shadow = AsPicture(IMAGE_SHADOW_GIRL);
}

void LayingBird::PlayScream()
{
    int* sound = constants.screamSounds[0];
    // The goose draws one of its two screams anew every time.
    if (constants.screamSounds[1] != nullptr && RandomInt(0, 1) != 0)
        sound = constants.screamSounds[1];
    // Reads the sound id through the pointer only now, when a game is there to play it.
    if (Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(*sound, false, nullptr);
}

bool LayingBird::PlayAnimation(const String& key)
{
    if (key == kScreamKey)
        PlayScream();
    return Animal::PlayAnimation(key);
}

int LayingBird::ChooseIdleAction()
{
    if (justLaid)
    {
        justLaid = false;
        return 1;
    }
    // The draw includes both ends, so 35 of 101 values (0 to 34) give a walk.
    return RandomInt(0, 100) < kWalkChance ? 1 : 2;
}

void LayingBird::OnFed()
{
    ++fedCount;
    // With the threshold at 1 every call arms the timer: fedCount goes from 0 to 1 and straight
    // back to 0. layStep is left alone, so a laying under way resumes at its step once the timer
    // has run again.
    if (fedCount >= 1)
    {
        fedCount = 0;
        eggTimer = 1;
    }
}

void LayingBird::SetDirection(int dir)
{
    Animal::SetDirection(dir);
    if (!constants.shadowFollowsFacing)
        return;
    // Reads the facing as the base call left it, not the dir passed in.
    ShadowOffset = FacesLeft(facing) ? kShadowFacingLeft : kShadowFacingRight;
}

int LayingBird::ChooseNest() const
{
    if (Owner == nullptr)
        return 0;
    const List<gc<Egg*>>& eggs = Owner->Eggs;
    if (constants.nestRule == NestRule::ByEggCount)
    {
        if (eggs.Count() == 0)
            return 0;
        if (eggs.Count() == 1)
            return eggs[0]->nest == 0 ? 1 : 0;
        return -1;
    }
    // Counts per nest instead of in total: two eggs in nest 0 leave nest 1 free here, where
    // ByEggCount would answer -1.
    int inNest[kNestCount] = {};
    for (int i = 0; i < eggs.Count(); ++i)
    {
        const int n = eggs[i]->nest;
        // An egg with a nest number outside the two is not counted; it would otherwise index past
        // the array.
        if (n >= 0 && n < kNestCount)
            ++inNest[n];
    }
    for (int n = 0; n < kNestCount; ++n)
    {
        if (inNest[n] == 0)
            return n;
    }
    return -1;
}

void LayingBird::Update()
{
    // The base update comes first, so the laying steps below see the movement and animation state
    // of this update.
    Animal::Update();
    if (leaving)
        PlayScream();
    if (eggTimer > 0)
        ++eggTimer;
    // Armed at 1, the timer passes the delay of 200 on its 200th increment, at 201. It goes on
    // growing during the laying, which keeps the steps running until one of them sets it to -1.
    if (eggTimer > kLayDelay)
        StepLaying();
    UpdateRect();
}

void LayingBird::StepLaying()
{
    switch (layStep)
    {
    case 0:
        nest = ChooseNest();
        Step = walkStep;
        layStep = 1;
        moveMode = 1;
        busy = true;
        // Step 1 is kept only with a valid nest, so LayEgg can index the egg spots without a
        // check.
        if (nest >= 0)
        {
            const FPoint& p = constants.nestWalkPoints[nest];
            MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
        }
        else
        {
            // Both nests are taken: this meal yields no egg, and the bird stays where it is.
            eggTimer = -1;
            busy = false;
            layStep = 0;
        }
        break;
    case 1:
        if (moveMode == 0)
            LayEgg();
        break;
    case 2:
        if (idleActionRunning == 0)
        {
            justLaid = true;
            eggTimer = -1;
            busy = false;
            layStep = 0;
        }
        break;
    default:
        break;
    }
}

void LayingBird::LayEgg()
{
    // The idle key's animation covers the laying; one that cannot play in the bird's facing
    // leaves the present animation running, and the laying ends when that one has played a
    // pass.
    for (int tries = 0; tries < constants.nestAnimationTries && idleKeys.Count() > 0; ++tries)
    {
        const String key = idleKeys[RandomInt(0, idleKeys.Count() - 1)];
        if (PlayAnimation(key))
            break;
    }
    // Set whether or not a key could play, so step 2 always has a running action to wait for.
    layStep = 2;
    idleActionRunning = 1;

    float x = 0.0f;
    float y = 0.0f;
    // A turkey standing at y 549 leaves its egg at 549 - 50 = 499; the other birds use the fixed
    // spot of the nest.
    if (constants.eggAboveBird)
    {
        x = Position.x;
        y = Position.y - constants.eggRaise;
    }
    else
    {
        x = static_cast<float>(constants.eggSpots[nest].x);
        y = static_cast<float>(constants.eggSpots[nest].y);
    }
    // Without a level there is no egg, but the step is already 2, so the laying still ends
    // normally.
    if (Owner == nullptr)
        return;
    Owner->Eggs.Add(gc<Egg*>(constants.makeEgg(Owner, nest, x, y, this)));
    if (Owner->game != nullptr)
        Owner->game->PlaySharedSound(*constants.eggSound, false, nullptr);
    if (constants.layHint >= 0)
    {
        if (HintManager* hints = Owner->Hints())
            hints->ShowHint(constants.layHint);
    }
}
