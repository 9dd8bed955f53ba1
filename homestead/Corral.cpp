/*
 * Runs a group of animals through roaming, walking off, coming back and growing up. Update moves
 * animals flagged Dead out of the list into lostAnimals, takes them back once their rings have run
 * down, and sorts the list. The pens call GrowUp after it, which puts adults into the slots of
 * their young. Animals that leave either way are handed to the level's RetiredObjects. The wait
 * points are shared through their free ticks, which Update raises and a holder resets. Draw only
 * queues the animals; signs and lost-animal slots have draw calls of their own.
 */
#include "homestead/Corral.h"

#include "animals/Animal.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Pan.h"

#include <algorithm>
#include <cmath>

namespace
{

// Wander points are never picked in the corner of the plant panel.
constexpr float kPanelCornerRight = 223.0f;
// With x from 0 and y up to 600 the corner is 223 wide and 65 high.
constexpr float kPanelCornerTop = 535.0f;
// The shop's preview shows nothing below this line.
constexpr float kPreviewBottom = 500.0f;
constexpr float kLeastWander = 20.0f;
constexpr int kPickTries = 100;

// The two triangles share the edge c[1] to c[2], so that edge must be the area's diagonal; corners
// listed around the outline would leave part of the area out.
bool InTriangles(const FPoint* c, float x, float y)
{
    const auto f = [](double v) { return static_cast<float>(v); };
    return PointInTriangle(x, y, f(c[0].x), f(c[0].y), f(c[1].x), f(c[1].y), f(c[2].x), f(c[2].y)) ||
           PointInTriangle(x, y, f(c[1].x), f(c[1].y), f(c[2].x), f(c[2].y), f(c[3].x), f(c[3].y));
}

// Preview animals roam but never turn to the pans.
constexpr int kPreviewHunger = 1000;
// A grown animal glows for four seconds.
constexpr float kGrownFlash = 4.0f;

Matrix Identity()
{
    return Matrix::Scaling(1.0f);
}

// The level's wait delay of the timing kind of that name.
int WaitDelayOf(const Level* level, const char16_t* name)
{
    // A missing level, missing data or an unknown name all give the default wait of 6000.
    const int k = FindAnimalTiming(name);
    if (level == nullptr || !level->Data || k < 0)
        return kLostAnimalWait;
    return level->Data->AnimalTimings[k].WaitDelay;
}

} // namespace

Vesk::Image* Corral::LostAnimalIcon(AnimalKind kind)
{
    switch (kind)
    {
    case AnimalKind::Gosling:
        return IMAGE_GUI_ANIMAL_GOSLING;
    case AnimalKind::Goose:
        return IMAGE_GUI_ANIMAL_GOOSE;
    case AnimalKind::Lamb:
        return IMAGE_GUI_ANIMAL_LAMB;
    case AnimalKind::Sheep:
        return IMAGE_GUI_ANIMAL_SHEEP;
    case AnimalKind::Calf:
        return IMAGE_GUI_ANIMAL_CALF;
    case AnimalKind::Cow:
        return IMAGE_GUI_ANIMAL_COW;
    case AnimalKind::Chicken:
        return IMAGE_GUI_ANIMAL_CHICKEN;
    case AnimalKind::Hen:
        return IMAGE_GUI_ANIMAL_HEN;
    case AnimalKind::GoatKid:
        return IMAGE_GUI_ANIMAL_GOATKID;
    case AnimalKind::Goat:
        return IMAGE_GUI_ANIMAL_GOAT;
    case AnimalKind::TurkeyKid:
        return IMAGE_GUI_ANIMAL_TURKEYKID;
    case AnimalKind::Turkey:
        return IMAGE_GUI_ANIMAL_TURKEY;
    default:
        return nullptr;
    }
}

Corral::LostAnimal::LostAnimal(const gc<Animal>& lost, int waitTicks, Vesk::Image* slotIcon)
    : animal(lost), ring(new ProgressRing(AsPicture(IMAGE_ICON_BASE), nullptr, 0.0f, 0.0f)), icon(slotIcon)
{
    // The ring starts full and its speed is negative. A wait of 6000 takes one six-thousandth of a
    // turn off per update; a wait of 0 or less counts as 1, which avoids a division by zero.
    ring->angle = kRingFullTurn;
    ring->speed = -kRingFullTurn / static_cast<float>(std::max(waitTicks, 1));
}

Corral::LostAnimal::~LostAnimal() = default;

Corral::Corral(Level* level) : LiveObject(level, 0.0f, 0.0f)
{
    // CowCorral sets no pictures of its own and keeps these; the goose and sheep pens replace
    // them.
    for (Vesk::Image*& image : slotImages)
        image = IMAGE_ICON_COW_DOWN;
}

Corral::~Corral()
{
    // The pans only point back at their pen.
    if (waterPan)
        waterPan->pen = nullptr;
    if (foodPan)
        foodPan->pen = nullptr;
}

// Either pan may be empty. The back pointer set here is the one the destructor clears, so a pan
// that outlives the corral doesn't point at a destroyed pen.
void Corral::SetPans(const gc<Pan>& water, const gc<Pan>& food)
{
    waterPan = water;
    foodPan = food;
    if (waterPan)
        waterPan->pen = this;
    if (foodPan)
        foodPan->pen = this;
}

int Corral::LostAnimalWait(const Animal& animal) const
{
    // The producers wait as long as the level lets them wait for the player; the goat's two
    // colours are named the other way round from the sheep's and the cow's.
    switch (animal.Kind())
    {
    case AnimalKind::Sheep:
        return WaitDelayOf(Owner, animal.brown ? u"brownsheep" : u"sheep");
    case AnimalKind::Cow:
        return WaitDelayOf(Owner, animal.brown ? u"browncow" : u"cow");
    case AnimalKind::Goat:
        return WaitDelayOf(Owner, animal.brown ? u"goat" : u"whitegoat");
    default:
        return kLostAnimalWait;
    }
}

void Corral::Update()
{
    // Ageing comes before the animals' updates, in which a holder writes 0 again. A point let go
    // at 0 goes 1, 2, 3 and is free at 4. New points start at 1000, above the cap, and are left
    // there.
    for (WaitPoint& point : waitPoints)
        if (point.freeTicks < kWaitPointCap)
            ++point.freeTicks;

    // Two leaving occupants send every animal off and none calls them all back. With exactly one,
    // each animal keeps the flag it has, so the group doesn't flip while only one pan's occupant
    // has changed its mind. An empty pan counts as not leaving.
    int leavingOccupants = 0;
    for (const gc<Pan>* pan : {&waterPan, &foodPan})
        if (*pan && (*pan)->occupant != nullptr && (*pan)->occupant->leaving)
            ++leavingOccupants;

    for (int i = 0; i < animals.Count(); ++i)
    {
        gc<Animal> animal = animals[i];
        if (leavingOccupants == 2)
            animal->leaving = true;
        else if (leavingOccupants == 0)
            animal->leaving = false;
        animal->Update();
        // Cleared on every update, so hovering has to be set again after it to last.
        animal->Hovered = false;
        if (!animal->Dead)
            continue;
        // The lost entry and RetiredObjects below refer to the same animal, not to copies; a pest
        // gets no lost entry and so no way back.
        if (!IsPestSpawner())
            lostAnimals.Add(gc<LostAnimal>(
                new LostAnimal(animal, LostAnimalWait(*animal), LostAnimalIcon(animal->Kind()))));
        if (Owner != nullptr)
        {
            if (Owner->Girl)
                Owner->Girl->CancelActions(animal.Get());
            Owner->RetiredObjects.Add(gc<LiveObject*>(animal));
        }
        animals.RemoveAt(i);
        // The next animal has moved into slot i; without the step back it would miss its update.
        --i;
    }

    const bool goalsMet = Owner != nullptr && Owner->GoalsMet;
    for (int i = 0; i < lostAnimals.Count(); ++i)
    {
        gc<LostAnimal> lost = lostAnimals[i];
        lost->ring->Update(true);
        // Once the goals are met every lost animal returns at once, whatever its ring or
        // CanRejoinCorral says. Before that, an animal whose ring is down but that can't rejoin
        // yet stays in the list and is asked again on each update. The ring has to rest at exactly
        // 0 for this test.
        if (!goalsMet && !(lost->ring->angle == 0.0f && lost->animal->CanRejoinCorral()))
            continue;
        animals.Add(lost->animal);
        lost->animal->ResetBehaviour();
        lostAnimals.RemoveAt(i);
        --i;
    }

    // Sorting comes last so that returned animals take their place too. Indices into animals
    // therefore don't survive an update, and animals with equal countdowns may swap.
    std::sort(animals.begin(), animals.end(), Animal::LessByHungerCountdown);
}

void Corral::Draw(Graphics*)
{
    if (Owner == nullptr)
        return;
    List<gc<LiveObject*>> local;
    for (const gc<Animal>& animal : animals)
        local.Add(gc<LiveObject*>(animal));
    for (const gc<Animal>& animal : shopAnimals)
        local.Add(gc<LiveObject*>(animal));
    if (offeredAnimal)
    {
        offeredAnimal->Highlight = true;
        local.Add(gc<LiveObject*>(offeredAnimal));
    }
    // The order is settled within this corral's animals only; they then join the level's list as
    // one run.
    SortByDrawOrder(local);
    for (const gc<LiveObject*>& object : local)
        Owner->DrawList.Add(object);
}

void Corral::PickWanderPoint(FPoint* out, Animal* animal)
{
    // The box around the four corners, each taken as a 1 by 1 square. The cow pen's corners give x
    // from 46 to 174 and y from 280 to 331.
    FRect box(static_cast<float>(corners[0].x), static_cast<float>(corners[0].y), 1.0, 1.0);
    for (int k = 1; k < 4; ++k)
        box = FRect::Union(
            box, FRect(static_cast<float>(corners[k].x), static_cast<float>(corners[k].y), 1.0, 1.0));
    const int left = static_cast<int>(box.x);
    const int right = static_cast<int>(box.x + box.width);
    const int top = static_cast<int>(box.y);
    const int bottom = static_cast<int>(box.y + box.height);
    const bool preview = Owner != nullptr && Owner->ShopPreview;

    *out = FPoint(0.0, 0.0);
    // The first pass asks for a good point, the second for any point of the area: it drops the
    // panel corner, the facing and the distance tests. That bounds the search at 200 tries, so an
    // animal boxed in by the strict tests can't hang the game. The result is written before the
    // tests, which is why a failed search still leaves a point.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int tries = 0; tries < kPickTries; ++tries)
        {
            const float x = static_cast<float>(RandomInt(left, right));
            const float y = static_cast<float>(RandomInt(top, bottom));
            *out = FPoint(x, y);
            // Kept in both passes, unlike the panel corner.
            if (preview && y > kPreviewBottom)
                continue;
            if (pass == 0)
            {
                if (x >= 0.0f && x < kPanelCornerRight && y >= kPanelCornerTop && y < 600.0f)
                    continue;
                if (animal != nullptr)
                {
                    const FPoint from(animal->Position.x, animal->Position.y);
                    if (!animal->IsAdjacentDirection(animal->GetDirection(from, *out)))
                        continue;
                    const float dx = x - animal->Position.x;
                    const float dy = y - animal->Position.y;
                    // Exactly 20 is far enough: a step of 12 across and 16 down passes.
                    if (std::sqrt(dx * dx + dy * dy) < kLeastWander)
                        continue;
                }
            }
            if (InTriangles(corners, x, y))
                return;
        }
    }
}

// Not a plain query: a call that finds animals sets hadAnimals, and only such a call does. Shop
// and offered animals count, lost ones don't, so the flag is what keeps the sign away when the
// last animal has walked off.
bool Corral::IsEmpty()
{
    const bool preview = Owner != nullptr && Owner->ShopPreview;
    if (hadAnimals && !preview)
        return false;
    const bool empty = animals.Count() == 0 && shopAnimals.Count() == 0 && !offeredAnimal;
    if (!empty)
        hadAnimals = true;
    return empty;
}

// The lowest free index wins. Nothing is reserved here; use TakeFreeWaitPoint for that.
int Corral::FindFreeWaitPoint() const
{
    for (int i = 0; i < waitPoints.Count(); ++i)
        if (waitPoints[i].freeTicks > kWaitPointFreeAbove)
            return i;
    return -1;
}

int Corral::TakeFreeWaitPoint()
{
    const int index = FindFreeWaitPoint();
    // This holds the point only briefly: the taker must go on writing 0 on each update, or the
    // fourth ageing frees it.
    if (index >= 0)
        waitPoints[index].freeTicks = 0;
    return index;
}

void Corral::ClearHover()
{
    for (const gc<Animal>& animal : animals)
        animal->Hovered = false;
}

void Corral::DelayHunger()
{
    // Gathered into a list of its own first, so the updates below can't disturb the lists being
    // walked.
    List<gc<Animal>> shown;
    for (const gc<Animal>& animal : animals)
        shown.Add(animal);
    for (const gc<Animal>& animal : shopAnimals)
        shown.Add(animal);
    if (offeredAnimal)
        shown.Add(offeredAnimal);
    for (const gc<Animal>& animal : shown)
    {
        animal->Update();
        // Set after the update, so whatever the update counted off is overwritten.
        animal->hungerCountdown = kPreviewHunger;
    }
}

void Corral::DrawLostAnimals(Graphics* g)
{
    // Row by number shown: one animal takes the middle slot, two the outer ones, three all. With
    // two shown, lostAnimals[1] goes to slot 2. Beyond three, the later ones wait undrawn.
    static constexpr int kSlotsFor[4][3] = {{}, {1}, {0, 2}, {0, 1, 2}};
    const int shown = std::min(lostAnimals.Count(), 3);
    for (int k = 0; k < shown; ++k)
    {
        const int slot = kSlotsFor[shown][k];
        const gc<LostAnimal>& lost = lostAnimals[k];
        ProgressRing& ring = *lost->ring;
        // Placed again at each draw, because an animal's slot changes as others are lost or
        // return.
        ring.rect.x = slotRingPoints[slot].x;
        ring.rect.y = slotRingPoints[slot].y;
        ring.Draw(*g, false);
        if (Vesk::MemoryImage* icon = AsPicture(lost->icon))
        {
            const double w = icon->mWidth;
            const double h = icon->mHeight;
            // Centres the icon on the ring in whole-pixel steps: a ring 41 wide and an icon 30
            // wide give 20.5 - 15 = 5.5, rounded to 6.
            const FRect dest(ring.rect.x + RoundHalfUp(ring.rect.width * 0.5 - w * 0.5),
                             ring.rect.y + RoundHalfUp(ring.rect.height * 0.5 - h * 0.5), w, h);
            DrawImageRect(*g, icon, dest, Identity(), Color(1.0f, 1.0f, 1.0f, 1.0f));
        }
        if (Vesk::MemoryImage* image = AsPicture(slotImages[slot]))
            DrawImageAt(*g, image, static_cast<float>(slotImagePoints[slot].x),
                        static_cast<float>(slotImagePoints[slot].y));
    }
}

void Corral::DrawEmptySign(Graphics* g)
{
    // A pen without a sign returns before IsEmpty runs, so hadAnimals isn't touched from here.
    if (emptySign == nullptr || !IsEmpty())
        return;
    if (Vesk::MemoryImage* sign = AsPicture(emptySign))
        DrawImageAt(*g, sign, static_cast<float>(emptySignPosition.x),
                    static_cast<float>(emptySignPosition.y));
}

void Corral::CreateAnimals(const CorralTable& table)
{
    PlayerProgress* progress = Owner != nullptr ? Owner->CurrentProgress() : nullptr;
    if (progress == nullptr)
        return;
    for (const CorralAnimalRow& row : table.animals)
    {
        // The row names a member of the progress, so the count is read from the current player. A
        // zero count or a row without a maker adds nothing.
        const int count = progress->*row.count;
        for (int n = 0; n < count && row.make != nullptr; ++n)
            animals.Add(row.make(Owner, this, row.brown));
    }
}

void Corral::GrowUp(const CorralTable& table)
{
    for (int i = 0; i < animals.Count(); ++i)
    {
        // This reference keeps the young usable after its slot is given to the adult.
        gc<Animal> young = animals[i];
        // The base behaviour marks a young animal fed enough; either flag makes it grow.
        if (!young->growUp && !young->fedEnough)
            continue;
        const CorralGrowthRow* row = nullptr;
        // There is no early exit, so the last matching row would win; keep one row per young kind.
        // A young without a row stays as it is, flag and all.
        for (const CorralGrowthRow& candidate : table.growth)
            if (candidate.young == young->Kind() && candidate.makeAdult != nullptr)
                row = &candidate;
        if (row == nullptr)
            continue;
        const FPoint at(young->Position.x, young->Position.y);
        const int facing = young->facing;
        gc<Animal> adult = row->makeAdult(Owner, this, young->brown);
        // Replaced in place: the list keeps its length and the loop its index. The adult holds the
        // young's rank until the next sort.
        animals[i] = adult;
        adult->SetPosition(at);
        adult->facing = facing;
        adult->Flash = kGrownFlash;
        // The pens call GrowUp after the corral's update, so the adult would otherwise miss this
        // round.
        adult->Update();
        if (Owner != nullptr && Owner->game != nullptr)
            Owner->game->PlaySharedSound(SOUND_ANIMAL_GROW, false, nullptr);
        if (row->hint > 0)
            if (HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr)
                hints->ShowHint(row->hint);
        // The young is kept until the next set-up but never updated again: it lets go of its
        // sounds now (a running chick's steps stop with it).
        Game::SoundOwnerGone(young.Get());
        if (Owner != nullptr)
            Owner->RetiredObjects.Add(gc<LiveObject*>(young));
    }
}
