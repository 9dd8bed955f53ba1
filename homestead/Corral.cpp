#include "homestead/Corral.h"

#include "animals/Animal.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ProgressRing.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Pan.h"

#include <algorithm>
#include <cmath>

namespace
{

// Wander points are never picked in the corner of the plant panel.
constexpr float kPanelCornerRight = 223.0f;
constexpr float kPanelCornerTop = 535.0f;
// The shop's preview shows nothing below this line.
constexpr float kPreviewBottom = 500.0f;
constexpr float kLeastWander = 20.0f;
constexpr int kPickTries = 100;

bool InTriangles(const FPoint* c, float x, float y)
{
    const auto f = [](double v) { return static_cast<float>(v); };
    return PointInTriangle(x, y, f(c[0].x), f(c[0].y), f(c[1].x), f(c[1].y), f(c[2].x), f(c[2].y)) ||
           PointInTriangle(x, y, f(c[1].x), f(c[1].y), f(c[2].x), f(c[2].y), f(c[3].x), f(c[3].y));
}

} // namespace

Corral::LostAnimal::LostAnimal(const gc<Animal>& lost, int waitTicks)
    : animal(lost), ring(new ProgressRing(AsPicture(IMAGE_ICON_BASE), nullptr, 0.0f, 0.0f))
{
    ring->angle = kRingFullTurn;
    ring->speed = -kRingFullTurn / static_cast<float>(std::max(waitTicks, 1));
}

Corral::LostAnimal::~LostAnimal() = default;

Corral::Corral(Level* level) : LiveObject(level, 0.0f, 0.0f)
{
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

void Corral::SetPans(const gc<Pan>& water, const gc<Pan>& food)
{
    waterPan = water;
    foodPan = food;
    if (waterPan)
        waterPan->pen = this;
    if (foodPan)
        foodPan->pen = this;
}

int Corral::LostAnimalWait(const Animal&) const
{
    return kLostAnimalWait;
}

void Corral::Update()
{
    for (WaitPoint& point : waitPoints)
        if (point.freeTicks < kWaitPointCap)
            ++point.freeTicks;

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
        animal->Hovered = false;
        if (!animal->Dead)
            continue;
        if (!IsPestSpawner())
            lostAnimals.Add(gc<LostAnimal>(new LostAnimal(animal, LostAnimalWait(*animal))));
        if (Owner != nullptr)
        {
            if (Owner->Girl)
                Owner->Girl->CancelActions(animal.Get());
            Owner->RetiredObjects.Add(gc<LiveObject*>(animal));
        }
        animals.RemoveAt(i);
        --i;
    }

    const bool goalsMet = Owner != nullptr && Owner->GoalsMet;
    for (int i = 0; i < lostAnimals.Count(); ++i)
    {
        gc<LostAnimal> lost = lostAnimals[i];
        lost->ring->Update(true);
        if (!goalsMet && !(lost->ring->angle == 0.0f && lost->animal->CanRejoinCorral()))
            continue;
        animals.Add(lost->animal);
        lost->animal->ResetBehaviour();
        lostAnimals.RemoveAt(i);
        --i;
    }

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
    SortByDrawOrder(local);
    for (const gc<LiveObject*>& object : local)
        Owner->DrawList.Add(object);
}

void Corral::PickWanderPoint(FPoint* out, Animal* animal)
{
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
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int tries = 0; tries < kPickTries; ++tries)
        {
            const float x = static_cast<float>(RandomInt(left, right));
            const float y = static_cast<float>(RandomInt(top, bottom));
            *out = FPoint(x, y);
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
                    if (std::sqrt(dx * dx + dy * dy) < kLeastWander)
                        continue;
                }
            }
            if (InTriangles(corners, x, y))
                return;
        }
    }
}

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

int Corral::FindFreeWaitPoint() const
{
    for (int i = 0; i < waitPoints.Count(); ++i)
        if (waitPoints[i].freeTicks > kWaitPointFreeAbove)
            return i;
    return -1;
}

void Corral::ClearHover()
{
    for (const gc<Animal>& animal : animals)
        animal->Hovered = false;
}
