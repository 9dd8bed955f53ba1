// What the production buildings share: the input slots and the goods put into them, Marta's
// trips, the production with its smoke and sound, the hand-over of the product, the reminder
// and the flashing sources, and the drawing of the building with its slot column.
#include "homestead/Building.h"

#include "animals/Animal.h"
#include "animals/CowMilk.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/Marta.h"
#include "gameplay/ObjectAction.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Beehive.h"
#include "homestead/BuildingItemObject.h"
#include "homestead/BuildingRecipes.h"
#include "homestead/CowCorral.h"
#include "homestead/Eggs.h"
#include "homestead/FFDMesh.h"
#include "homestead/Goods.h"
#include "homestead/GooseCorral.h"
#include "homestead/GrainField.h"
#include "homestead/Honey.h"
#include "homestead/Place.h"
#include "homestead/SheepCorral.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"

#include <cmath>

namespace
{

// Turns goods the girl brings into a product that Marta carries away. A click queues the girl,
// DoAction hands her goods to PutItem, and a put that leaves no slot empty sets Ready and queues
// Marta; her start sets Timer, which Update runs down until Complete takes one unit from each slot
// and gives her the product. A product she brings back becomes Stock, for which Update keeps
// asking her. Setup has its order too: SetUpKind picks the recipe, applies it and only then builds
// the mesh, and Attach afterwards enters the building among Marta's stops.
constexpr float kStep = 0.01f;
constexpr float kPulseStep = 0.02f;
// Flash values fall by kStep an update here, so this one lasts about 400 updates.
constexpr float kFlashAmount = 4.0f;
// Just above zero, because Update advances only a pulse greater than 0; at kPulseStep an update it
// is over after about 50 updates.
constexpr float kPulseStart = 0.0001f;
const char* const kSmokePreset = "Data\\Particles\\smoke.psi";
// The count's font and the box it is laid out in, from the slot's corner.
constexpr float kCountFontSize = 40.0f;
constexpr int kCountFlags = 10;
// The hints a put closes or shows, by the good.
constexpr int kHintGrainPut = 1740;
constexpr int kHintGrainWaits = 1320;
constexpr int kHintGrainField = 2240;
constexpr int kHintPumpkin = 1750;
constexpr int kHintHoney = 2230;
constexpr int kHintHenEgg = 2260;
constexpr float kPi = 3.14159265358979f;

Game* GameOf(const Level* level)
{
    return level != nullptr ? level->game : nullptr;
}

void DrawPicture(Graphics& g, Vesk::Image* image, double x, double y)
{
    if (Vesk::MemoryImage* picture = AsPicture(image))
        DrawImageAt(g, picture, static_cast<float>(x), static_cast<float>(y));
}

// The good a slot's icon takes: the good's class decides (a subclass counts).
bool IconTakes(const Vesk::Image* icon, HandObject* item)
{
    if (icon == nullptr || item == nullptr)
        return false;
    // The table keeps the address of each image variable, not its value. It is built once, at the
    // first call, and images loaded or replaced later are still matched.
    struct Tagged
    {
        Vesk::Image* const* icon;
        ObjectClass tag;
    };
    static const Tagged tagged[] = {
        {&IMAGE_BUILDING_ITEM_GRAIN, ObjectClass::Grain},
        {&IMAGE_BUILDING_ITEM_GOOSE_EGGS, ObjectClass::GooseEgg},
        {&IMAGE_BUILDING_ITEM_WATER, ObjectClass::Bucket},
        {&IMAGE_BUILDING_ITEM_COW_MILK, ObjectClass::CowMilk},
        {&IMAGE_BUILDING_ITEM_GOAT_MILK, ObjectClass::GoatMilk},
        {&IMAGE_BUILDING_ITEM_WOOL, ObjectClass::Wool},
        {&IMAGE_BUILDING_ITEM_HONEY, ObjectClass::Honey},
        {&IMAGE_BUILDING_ITEM_APPLE, ObjectClass::Apple},
        {&IMAGE_BUILDING_ITEM_BROWN_WOOL, ObjectClass::BrownWool},
        {&IMAGE_BUILDING_ITEM_CABBAGE, ObjectClass::Cabbage},
        {&IMAGE_BUILDING_ITEM_MELON, ObjectClass::Melon},
        {&IMAGE_BUILDING_ITEM_PEACH, ObjectClass::Peach},
        {&IMAGE_BUILDING_ITEM_PEAR, ObjectClass::Pear},
        {&IMAGE_BUILDING_ITEM_PLUM, ObjectClass::Plum},
        {&IMAGE_BUILDING_ITEM_PUMPKIN, ObjectClass::Pumpkin},
        {&IMAGE_BUILDING_ITEM_WATERMELON, ObjectClass::Watermelon},
    };
    for (const Tagged& entry : tagged)
    {
        // The icon is known not to be null here, so an entry whose image is not loaded cannot
        // match by accident.
        if (*entry.icon == icon)
            return item->IsA(entry.tag);
    }
    if (icon == IMAGE_BUILDING_ITEM_TURKEY_EGGS)
        return dynamic_cast<TurkeyEgg*>(item) != nullptr;
    if (icon == IMAGE_BUILDING_ITEM_HEN_EGGS)
        return dynamic_cast<HenEgg*>(item) != nullptr;
    if (icon == IMAGE_BUILDING_ITEM_FLOUR)
        return dynamic_cast<Flour*>(item) != nullptr;
    return false;
}

// The seed button (0 to 3) whose crop the icon stands for; -1 for none.
int SeedButtonOf(const Vesk::Image* icon)
{
    // Without this test a null icon would equal any image that is not loaded, and could name
    // button 0.
    if (icon == nullptr)
        return -1;
    // Two crops share each button, one of the field and one of the trees, so either icon leads to
    // the same button.
    if (icon == IMAGE_BUILDING_ITEM_PUMPKIN || icon == IMAGE_BUILDING_ITEM_APPLE)
        return 0;
    if (icon == IMAGE_BUILDING_ITEM_CABBAGE || icon == IMAGE_BUILDING_ITEM_PEAR)
        return 1;
    if (icon == IMAGE_BUILDING_ITEM_WATERMELON || icon == IMAGE_BUILDING_ITEM_PLUM)
        return 2;
    if (icon == IMAGE_BUILDING_ITEM_MELON || icon == IMAGE_BUILDING_ITEM_PEACH)
        return 3;
    return -1;
}

} // namespace

Building::Building(Level* level, float x, float y) : LiveObject(level, x, y)
{
    // All the points start at the building's own position and stay there until a look or a
    // subclass moves them.
    Anchor = PointF{0.0f, 0.0f};
    ShadowPoint = FPoint(x, y);
    DownPoint = FPoint(x, y);
    WorkPoint = FPoint(x, y);
    MarkerPoint = FPoint(x, y);
    ColumnPoint = FPoint(x, y);
    // Both rings are drawn white: a gradient of one white key.
    Gradient<Color> white;
    white.AddKey(Color::White, 0.0f);
    // Rings and item objects are made for every possible slot, whatever the recipe uses, so a
    // later recipe with more slots finds them ready and Update and the drawing can index them
    // untested.
    for (int i = 0; i < kBuildingSlots; ++i)
    {
        AddRings[i] =
            gc<ProgressRing>(new ProgressRing(nullptr, AsPicture(IMAGE_BUILDING_ITEM_ADD), 0.0f, 0.0f));
        EnabledRings[i] =
            gc<ProgressRing>(new ProgressRing(nullptr, AsPicture(IMAGE_BUILDING_ITEM_ENABLED), 0.0f, 0.0f));
        AddRings[i]->SetGradient(white);
        EnabledRings[i]->SetGradient(white);
        ItemObjects.Add(gc<BuildingItemObject*>(new BuildingItemObject(level, this, i)));
    }
    // Without a running game there is no particle image and no archive to read presets from.
    if (GameOf(level) != nullptr)
    {
        Smoke = gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(kSmokePreset, 0.0f));
        Smoke->Stop();
    }
}

Building::~Building()
{
    // The item objects were given a pointer to this building, so its hold on them ends while its
    // members still exist.
    ItemObjects.Clear();
}

int Building::ProductionSound() const
{
    return SOUND_BUILDING;
}

// Fills a job in place. OnClick uses it for a new job and Update for one already queued, so both
// get the same place, target and code.
ObjectAction* Building::GetGirlAction(ObjectAction* out)
{
    if (out == nullptr)
        return out;
    out->x = static_cast<float>(WorkPoint.x);
    out->y = static_cast<float>(WorkPoint.y);
    out->target = this;
    out->action = kBuildingGirlPuts;
    out->node = WalkNode;
    return out;
}

void Building::Update()
{
    ::Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    // 1.
    if (girl != nullptr)
    {
        // Refilled every update, so that a changed WorkPoint or WalkNode also reaches a job queued
        // earlier.
        if (ObjectAction* pending = girl->FindPendingAction(this))
            GetGirlAction(pending);
    }
    // 2, 3.
    Bounds = FRect(Position.x, Position.y, PictureWidth(MainImage), PictureHeight(MainImage));
    // Stays 1 while nothing is produced, which leaves the rings full. With a Duration of 20 and 5
    // left on Timer it is 0.25, and the rings show a quarter.
    float ratio = 1.0f;
    // 4. Producing.
    if (Timer > 0.0f)
    {
        // Timer doubles as the state: above 0 the building produces, at 0 it is idle, and a value
        // below 0 is dealt with by step 8 of the same update.
        Timer -= kStep;
        if (Mesh)
            Mesh->Update();
        // A smoke point with x at -100 or less stands for a building without smoke.
        if (SmokePoint.x > -100.0 && Smoke)
        {
            FPoint p = SmokePoint;
            // The mesh bends the picture, so the smoke's point is bent with it; otherwise the
            // smoke would stay put while the body swings under it.
            if (Mesh)
                Mesh->MapPoint(&p, SmokePoint);
            if (!Smoke->IsRunning())
                Smoke->FireAt(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
            Smoke->MoveTo(static_cast<float>(p.x), static_cast<float>(p.y), false);
        }
        ratio = Timer / Duration;
        if (Game* game = GameOf(Owner))
            game->PlaySharedSound(ProductionSound(), true, this);
    }
    // 5. The slots.
    int emptySlot = -1;
    for (int i = 0; i < SlotCount; ++i)
    {
        // Ends as -1 when no slot is empty, as the index when exactly one is, and as -2 when
        // several are. Counts of 2, 0, 1 give 1; counts of 0, 0, 3 give -2, and a third empty slot
        // keeps it there.
        if (Counts[i] == 0)
            emptySlot = emptySlot == -1 ? i : -2;
        const float top = static_cast<float>(ColumnPoint.y) + kBuildingSlotStep * static_cast<float>(i);
        const float left = static_cast<float>(ColumnPoint.x);
        AddRings[i]->rect.x = left - 4.0f;
        AddRings[i]->rect.y = top - 4.0f;
        EnabledRings[i]->rect.x = left;
        EnabledRings[i]->rect.y = top;
        AddRings[i]->angle = ratio * kRingFullTurn;
        EnabledRings[i]->angle = ratio * kRingFullTurn;
        // The item object's area follows the ring, which keeps it over the slot when the column
        // moves.
        ItemObjects[i]->Bounds = AddRings[i]->rect;
        if (Pulse[i] > 0.0f)
        {
            Pulse[i] += kPulseStep;
            if (Pulse[i] > 1.0f)
                Pulse[i] = 0.0f;
        }
        // Cleared only here. The girl's two hands are emptied within one DoAction call, so a mark
        // set for the first good still holds for the second and is gone by the next arrival.
        Visited[i] = false;
    }
    // 6.
    ReminderFlash = std::max(0.0f, ReminderFlash - kStep);
    // 7. The reminder: one slot of two or three has waited the level's remind time.
    if (emptySlot >= 0 && SlotCount >= 2)
    {
        ReminderTimer += kStep;
        // Remind is measured in the units kStep counts, so the fallback of 25 means about 2500
        // updates.
        const float remind =
            Owner != nullptr && Owner->Data ? static_cast<float>(Owner->Data->Remind) : 25.0f;
        if (ReminderTimer > remind)
        {
            ReminderTimer = 0.0f;
            ReminderFlash = kFlashAmount;
            ReminderSlot = emptySlot;
            // Passes false because the flash and the slot are already set above. For a building
            // that is not Enabled the call returns at once, and only those two values change.
            ShowInputSource(emptySlot, false);
        }
    }
    else
    {
        // Any update without exactly one empty slot starts the wait afresh, and a building with a
        // single slot never reminds.
        ReminderTimer = 0.0f;
    }
    // 8. The production is complete.
    if (Timer < 0.0f)
    {
        // To wait for the wobble, Timer is set back to 0.001: the next update counts as producing,
        // steps the mesh, takes Timer to -0.009 and comes here again. The tolerance grows with the
        // mesh's speed, because the phase may step past the period; at speed 2 it is 0.03, so with
        // a period of 1 a phase between 0.97 and 1.03 will do.
        Timer = 0.0f;
        // The product comes out only with the building at rest: up to one more wobble.
        if (Ready && Mesh && std::fabs(Mesh->period - Mesh->phase) >= 0.015f * Mesh->speed)
            Timer = 0.001f;
        else if (Ready)
            Complete();
    }
    // 9, 10.
    if (Smoke)
        Smoke->Update(kStep, false);
    Flash = std::max(0.0f, Flash - kStep);
    // 11.
    if (Stock > 0 && Owner != nullptr && Owner->Marta)
        Owner->Marta->QueueDelivery(this);
}

// Ready survives only if each slot still holds a unit: counts of 2 and 2 become 1 and 1 and the
// next queued start can run, while 2 and 1 become 1 and 0 and it cannot. The units are spent even
// when there is no Marta to take a product.
void Building::Complete()
{
    for (int i = 0; i < SlotCount; ++i)
    {
        if (Counts[i] > 0)
            --Counts[i];
        if (Counts[i] == 0)
            Ready = false;
    }
    if (Owner != nullptr && Owner->Marta)
    {
        ::Marta* marta = Owner->Marta.Get();
        marta->InsideBuilding = false;
        marta->SetCarriedItem(Produce());
        marta->QueueBuildingTrip(false, this);
    }
    if (Smoke)
        Smoke->Stop();
}

bool Building::HitTest(float x, float y)
{
    if (!Enabled)
        return false;
    return LiveObject::HitTest(x, y);
}

// Asks only whether the recipe wants the good in this slot, not whether there is room; PutItem
// checks the count itself. Slots beyond the recipe have a null icon and take nothing.
bool Building::AcceptsItem(gc<HandObject*> item, int slot)
{
    if (!item || slot < 0 || slot >= kBuildingSlots)
        return false;
    return IconTakes(Icons[slot], item.Get());
}

gc<HandObject*> Building::Produce()
{
    // An empty handle means no product: Complete then leaves Marta with nothing to carry, and
    // FindGoalSlot finds no goal.
    return gc<HandObject*>();
}

void Building::SetRecipe(int) {}

void Building::LoadRecipe(const String& kind)
{
    // Everything is reset before the lookup, because an unknown kind leaves it by an exception and
    // must not keep the former recipe's slots. Counts of goods already put in are not touched.
    Duration = 1.0f;
    SlotCount = 0;
    for (Vesk::Image*& icon : Icons)
        icon = nullptr;
    try
    {
        const BuildingRecipe& recipe = FindBuildingRecipe(kind);
        // Icons beyond kBuildingSlots are dropped, since the slot arrays have no room for them.
        SlotCount = std::min(recipe.Icons.Count(), kBuildingSlots);
        for (int i = 0; i < SlotCount; ++i)
            Icons[i] = recipe.Icons[i];
        Duration = recipe.Time;
    }
    catch (int)
    {
        // A kind the table lacks: no slots, nothing is ever produced.
    }
}

void Building::SetupMesh()
{
    // The mesh takes its picture and width from MainImage, so the look has to be applied before
    // this runs.
    Mesh = gc<FFDMesh>(new FFDMesh(MainImage, true));
    const double halfWidth = PictureWidth(MainImage) * 0.5;
    // The swing of rows 0, 1 and 2 in pixels; row 3 stands on the ground.
    const float swing[3] = {4.0f, 3.0f, 2.0f};
    for (int c = 0; c < kMeshNodeColumns; ++c)
    {
        // Negative left of the middle and positive right of it, so the two sides swing in opposite
        // directions. In a picture 200 wide, a node at 180 gets 12 and one at 20 gets -12.
        const float spread = static_cast<float>(0.15 * (Mesh->nodes[c][1].baseX - halfWidth));
        for (int r = 0; r < 3; ++r)
        {
            FFDMesh::FFDNode& node = Mesh->nodes[c][r];
            FFDMesh::AddSwingKeys(node.yGradient, swing[r], -swing[r]);
            // The top row gets no sideways swing and only moves up and down.
            if (r == 0)
                continue;
            FFDMesh::AddSwingKeys(node.xGradient, spread, -spread);
        }
    }
    // Step 8 of Update compares the phase with this period to find the building at rest, and
    // scales its tolerance by the speed.
    Mesh->period = 1.0f;
    Mesh->speed = 2.0f;
}

// Puts one unit in and tells whether it was taken; on false the caller still owns the good and
// nothing has changed.
bool Building::PutItem(gc<HandObject*> item)
{
    // A recipe may take one good in two slots (the scarf's wool twice): a unit goes into the
    // accepting slot that holds the fewest, the first of them on a tie, so that goods brought one
    // at a time fill both slots; a full slot (nine units) takes no more, and one arrival puts at
    // most one unit into each slot.
    int slot = -1;
    for (int i = 0; i < SlotCount; ++i)
    {
        if (Visited[i] || Counts[i] >= kBuildingSlotUnits || !AcceptsItem(item, i))
            continue;
        if (slot < 0 || Counts[i] < Counts[slot])
            slot = i;
    }
    // An empty hand ends here as well, since AcceptsItem refuses a null item for every slot; below
    // this the item can be used untested.
    if (slot < 0)
        return false;
    if (HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr)
    {
        if (item->IsA(ObjectClass::Grain))
        {
            hints->ShowHint(kHintGrainPut);
            hints->CloseHint(kHintGrainWaits);
            hints->CloseHint(kHintGrainField);
        }
        else if (item->IsA(ObjectClass::Pumpkin))
        {
            hints->CloseHint(kHintPumpkin);
        }
        else if (item->IsA(ObjectClass::Honey))
        {
            hints->CloseHint(kHintHoney);
        }
        else if (dynamic_cast<HenEgg*>(item.Get()) != nullptr)
        {
            hints->CloseHint(kHintHenEgg);
        }
    }
    if (Game* game = GameOf(Owner))
        game->PlaySound(SOUND_BUILDING_ACTIVE);
    ++Counts[slot];
    Visited[slot] = true;
    // Each put that completes the inputs queues one more production.
    bool full = true;
    // A put into a building whose slots are already filled counts too. Going from 1 and 0 to 1 and
    // 1 queues a start, and going on to 2 and 1 queues a second one, which DoAction drops if the
    // inputs are gone by then.
    for (int i = 0; i < SlotCount; ++i)
        full = full && Counts[i] > 0;
    if (full)
    {
        Ready = true;
        if (Owner != nullptr && Owner->Marta)
            Owner->Marta->AddAction(this, kBuildingMartaStarts, static_cast<float>(WorkPoint.x),
                                    static_cast<float>(WorkPoint.y));
    }
    return true;
}

// Carries out a queued job by its code: the girl's put, then Marta's start, return and collection.
// Every path ends with -1, also when the person concerned is missing.
int Building::DoAction(int action)
{
    ::Marta* marta = Owner != nullptr ? Owner->Marta.Get() : nullptr;
    switch (action)
    {
    case kBuildingGirlPuts: {
        ::Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
        if (girl == nullptr)
            break;
        bool any = false;
        // A hand is emptied only when its good was taken, so she walks on with whatever the recipe
        // cannot use or has no room for.
        if (PutItem(girl->GetLeftHandItem()))
        {
            girl->ReleaseLeftHandItem();
            any = true;
        }
        if (PutItem(girl->GetRightHandItem()))
        {
            girl->ReleaseRightHandItem();
            any = true;
        }
        // One accepted good is enough; she shows her refusal only when neither hand could be
        // emptied.
        if (!any)
            girl->PlayNono();
        break;
    }
    case kBuildingMartaStarts:
        if (marta == nullptr)
            break;
        marta->StartWalkEmpty();
        // Drops a start whose inputs an earlier run has used up. With counts of 2 and 1 two starts
        // are queued, but after the first run one slot is empty and Ready is false.
        if (Ready)
        {
            Timer = Duration;
            // The wobble begins from its start with each run, which is what lets Update tell when
            // a full period is over.
            if (Mesh)
                Mesh->phase = 0.0f;
            marta->QueueBuildingTrip(true, this);
        }
        break;
    case kBuildingMartaFlour:
        // Flour the bakery cannot take is lost. Either way her hands are empty now: flour she
        // kept would count as a good still to pay out when the day ends.
        PutItem(gc<HandObject*>(new Flour(Owner)));
        if (marta != nullptr && dynamic_cast<Flour*>(marta->GetCarriedItem().Get()) != nullptr)
            marta->SetCarriedItem(gc<HandObject*>());
        break;
    case kBuildingMartaReturns:
        if (marta == nullptr)
            break;
        {
            // Taken before StartWalkEmpty, so the test below sees what she came back with,
            // whatever that call does to her hands.
            gc<HandObject*> carried = marta->GetCarriedItem();
            marta->StartWalkEmpty();
            // The place had no room: the product waits inside.
            if (carried && dynamic_cast<Flour*>(carried.Get()) == nullptr)
            {
                // Only the number is kept. The object is let go, and kBuildingMartaCollects makes
                // a new one with Produce when she answers the delivery that step 11 of Update asks
                // for.
                ++Stock;
                marta->SetCarriedItem(gc<HandObject*>());
            }
        }
        break;
    case kBuildingMartaCollects:
        if (marta == nullptr)
            break;
        marta->StartWalkEmpty();
        marta->SetCarriedItem(Produce());
        marta->InsideBuilding = false;
        // Undoes the ++Stock of one earlier return; at 0 Update stops asking for deliveries.
        --Stock;
        break;
    default:
        break;
    }
    return -1;
}

void Building::OnClick()
{
    ::Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    // One job at a time: further clicks are ignored while the girl still has one pending for this
    // building.
    if (girl == nullptr || girl->FindPendingAction(this) != nullptr)
        return;
    ObjectAction a;
    GetGirlAction(&a);
    // AddAction is given only the place. The walk node reaches the job while it is pending, when
    // Update refills it through GetGirlAction.
    girl->AddAction(this, kBuildingGirlPuts, a.x, a.y);
}

// Pulses the slot and flashes whatever supplies its good. With remind set, the icon in the slot
// glows as well.
void Building::ShowInputSource(int slot, bool remind)
{
    if (!Enabled || slot < 0 || slot >= kBuildingSlots)
        return;
    if (remind)
    {
        ReminderFlash = kFlashAmount;
        ReminderSlot = slot;
    }
    Pulse[slot] = kPulseStart;
    if (Owner == nullptr)
        return;
    const Vesk::Image* icon = Icons[slot];
    if (icon == nullptr)
        return;
    // The first match wins. If the supplier is missing, say a grain slot on a level without a
    // field, the chain falls through to FlashAnimalsFor, whose table lacks that icon, and nothing
    // flashes.
    if (icon == IMAGE_BUILDING_ITEM_GRAIN && Owner->GrainField)
        Owner->GrainField->Flash = kFlashAmount;
    else if (icon == IMAGE_BUILDING_ITEM_WATER && Owner->Well)
        Owner->Well->Flash = kFlashAmount;
    else if (icon == IMAGE_BUILDING_ITEM_FLOUR && Owner->Windmill)
        Owner->Windmill->Flash = kFlashAmount;
    else if (const int button = SeedButtonOf(icon); button >= 0 && Owner->PlantButtons[button])
        Owner->PlantButtons[button]->flash = kFlashAmount;
    else if (icon == IMAGE_BUILDING_ITEM_HONEY)
    {
        for (const gc<Beehive*>& hive : Owner->Beehives)
            if (hive)
                hive->Flash = kFlashAmount;
    }
    else
        FlashAnimalsFor(icon);
}

// Expects an Owner and an icon that are not null; ShowInputSource has tested both before the call.
void Building::FlashAnimalsFor(const Vesk::Image* icon)
{
    // The good's animals in their pen; the sheep's wool tells the brown ones from the white.
    struct AnimalSource
    {
        Vesk::Image* const* icon;
        AnimalKind kind;
        int pen;   // 0 geese' pen, 1 sheep pen, 2 cows' pen
        int brown; // -1 either, else the brown flag wanted
    };
    static const AnimalSource kSources[] = {
        {&IMAGE_BUILDING_ITEM_GOOSE_EGGS, AnimalKind::Goose, 0, -1},
        {&IMAGE_BUILDING_ITEM_TURKEY_EGGS, AnimalKind::Turkey, 0, -1},
        {&IMAGE_BUILDING_ITEM_HEN_EGGS, AnimalKind::Hen, 0, -1},
        {&IMAGE_BUILDING_ITEM_COW_MILK, AnimalKind::Cow, 2, -1},
        {&IMAGE_BUILDING_ITEM_GOAT_MILK, AnimalKind::Goat, 1, -1},
        {&IMAGE_BUILDING_ITEM_WOOL, AnimalKind::Sheep, 1, 0},
        {&IMAGE_BUILDING_ITEM_BROWN_WOOL, AnimalKind::Sheep, 1, 1},
    };
    for (const AnimalSource& source : kSources)
    {
        if (icon != *source.icon)
            continue;
        // The three pens are handled as plain corrals so that one loop serves them all. A missing
        // pen stays null through the cast and ends the search.
        Corral* pen = source.pen == 0   ? static_cast<Corral*>(Owner->GooseCorral.Get())
                      : source.pen == 1 ? static_cast<Corral*>(Owner->SheepCorral.Get())
                                        : static_cast<Corral*>(Owner->CowCorral.Get());
        if (pen == nullptr)
            return;
        for (int i = 0; i < pen->animals.Count(); ++i)
        {
            Animal* animal = pen->animals[i].Get();
            // For white wool the table wants 0, so only sheep whose brown flag is false flash; at
            // -1 the flag is not looked at.
            if (animal != nullptr && animal->Kind() == source.kind &&
                (source.brown < 0 || animal->brown == (source.brown == 1)))
                animal->Flash = kFlashAmount;
        }
        return;
    }
}

int Building::FindGoalSlot(gc<HandObject*> item)
{
    if (!item || Owner == nullptr)
        return -1;
    // A trial product, made only to ask the level about it and then let go. The slot returned is
    // the first that accepts the good, even if it is already full.
    gc<HandObject*> product = Produce();
    if (!product || !Owner->IsGoalProduct(product))
        return -1;
    for (int i = 0; i < SlotCount; ++i)
    {
        if (AcceptsItem(item, i))
            return i;
    }
    return -1;
}

void Building::Attach()
{
    // Present and MartaStopIndex must be settled first, which SetUpKind does. A building that is
    // not present leaves Marta's stop as it was.
    if (!Present || Owner == nullptr || !Owner->Marta || MartaStopIndex < 0 ||
        MartaStopIndex >= kMartaBuildings)
        return;
    Owner->Marta->Stops[MartaStopIndex].Building = this;
}

void Building::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    // 1. Turned by the tilt about the bounds' centre, then moved to the position.
    const float cx = static_cast<float>(Bounds.width) * 0.5f;
    const float cy = static_cast<float>(Bounds.height) * 0.5f;
    const Matrix local = Matrix::Translation(-cx, -cy, 0.0f) * Matrix::RotationZ(Tilt) *
                         Matrix::Translation(cx + Position.x, cy + Position.y, 0.0f);
    // From here to the pop, coordinates count from the building's corner, so Position is taken off
    // the shadow's point. The column, the marker and the front picture are drawn after the pop and
    // use field coordinates.
    g->PushTransform(local * g->GetWorldTransform());
    g->PushFilter(1);
    // 2.
    if (ShadowImage != nullptr)
        DrawPicture(*g, ShadowImage, ShadowPoint.x - Position.x, ShadowPoint.y - Position.y);
    // 3, 4.
    const bool wobbles = Timer > 0.0f && Mesh;
    if (Hovered && wobbles && OutlineImage != nullptr && MainImage != nullptr && MainImage->mWidth > 0 &&
        MainImage->mHeight > 0)
    {
        // The outline bends with the body: the same mesh, its picture swapped for the draw.
        const Matrix outline =
            Matrix::Scaling(static_cast<float>(OutlineImage->mWidth) / MainImage->mWidth,
                            static_cast<float>(OutlineImage->mHeight) / MainImage->mHeight, 1.0f) *
            Matrix::Translation(-2.0f, -2.0f, 0.0f);
        // The mesh was built for the body's size, so the outline is scaled up to its own: 204
        // pixels over 200 give 1.02. The shift comes after the scaling and stays at exactly 2
        // pixels.
        g->PushTransform(outline * g->GetWorldTransform());
        Mesh->image = OutlineImage;
        Mesh->Draw(g);
        // The body is drawn next with this same mesh, so its picture has to be back by then.
        Mesh->image = MainImage;
        g->PopTransform();
    }
    else if (Hovered)
    {
        DrawPicture(*g, OutlineImage, -2.0, -2.0);
    }
    if (wobbles)
        Mesh->Draw(g);
    else
        DrawPicture(*g, MainImage, 0.0, 0.0);
    // 5.
    if (Smoke)
        Smoke->Render(*g, 0.0f, 0.0f);
    // 6.
    g->PopFilter();
    g->PopTransform();
    // 7.
    if (DrawsOwnColumn && (Owner == nullptr || !Owner->ShopPreview))
    {
        DrawGirlMarker(g);
        DrawInputSlots(g);
    }
    // 8.
    if (DownImage != nullptr)
        DrawPicture(*g, DownImage, DownPoint.x, DownPoint.y);
}

void Building::DrawGirlMarker(Graphics* g)
{
    ::Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (g == nullptr || girl == nullptr || girl->CountPendingActions(this) == 0)
        return;
    DrawPicture(*g, IMAGE_MARK_GIRL, MarkerPoint.x, MarkerPoint.y);
}

void Building::DrawInputSlots(Graphics* g)
{
    if (g == nullptr)
        return;
    Game* game = GameOf(Owner);
    // The column is left out while the briefing is the current screen.
    if (game != nullptr && game->briefing &&
        game->GetCurrentScreen().Get() == (GameWidget*)game->briefing.Get())
        return;
    Vesk::Image* background = IMAGE_BUILDING_ITEM_DISABLED;
    const double bw = PictureWidth(background);
    const double bh = PictureHeight(background);
    for (int i = 0; i < SlotCount; ++i)
    {
        // The same sum as in Update, which places the rings and the item objects' areas; change
        // one without the other and the rings no longer sit on their slots.
        const double top = ColumnPoint.y + kBuildingSlotStep * i;
        // 1.
        DrawPicture(*g, background, ColumnPoint.x, top);
        // 2. The pulse: the add ring grows and fades.
        if (Pulse[i] > 0.0f && Pulse[i] < 1.0f)
        {
            if (Vesk::MemoryImage* add = AsPicture(IMAGE_BUILDING_ITEM_ADD))
            {
                g->PushFilter(1);
                // At a pulse of 0.25 the ring is drawn 1.25 times its size with an alpha of 0.75.
                DrawImageRect(*g, add, AddRings[i]->rect, Matrix::Scaling(1.0f + Pulse[i]),
                              Color(1.0f, 1.0f, 1.0f, 1.0f - Pulse[i]));
                g->PopFilter();
            }
        }
        // 3.
        if (Counts[i] > 0)
        {
            g->PushAdditiveDrawMode();
            AddRings[i]->Draw(*g, false);
            g->PopDrawMode();
            EnabledRings[i]->Draw(*g, false);
        }
        // 4. The icon, glowing on the reminder's slot.
        if (Vesk::Image* icon = Icons[i])
        {
            // Half the difference in size, rounded to a whole pixel: a background 48 wide and an
            // icon 37 wide give 5.5, hence 6, and the 2 taken off leaves 4 from the column's edge.
            const double x = ColumnPoint.x - 2.0 + std::floor(bw / 2.0 - PictureWidth(icon) / 2.0 + 0.5);
            const double y = top - 2.0 + std::floor(bh / 2.0 - PictureHeight(icon) / 2.0 + 0.5);
            // Swings between 0 and 0.75 once for every 0.5 of ReminderFlash, so a reminder of 4
            // glows eight times. At 0 the sine is -1 and the glow 0, so the slot last reminded of
            // looks normal again although ReminderSlot keeps its index.
            const float a = i == ReminderSlot
                                ? 0.375f * (1.0f + std::sin(4.0f * kPi * ReminderFlash - kPi / 2.0f))
                                : 0.0f;
            if (a > 0.0f)
            {
                const bool savedAdditive = g->SetAdditiveColor(true);
                const Color saved = g->currentColor;
                g->currentColor = Color(saved.r * a, saved.g * a, saved.b * a, saved.a);
                DrawPicture(*g, icon, x, y);
                // Colour and mode are both put back, since the count and the later slots are drawn
                // with the same Graphics.
                g->currentColor = saved;
                g->SetAdditiveColor(savedAdditive);
            }
            else
            {
                DrawPicture(*g, icon, x, y);
            }
        }
        // 5. The count.
        if (Counts[i] > 1 && game != nullptr && game->fontGameThin)
        {
            // The shadow is set on a clone, so the game's own font keeps its look.
            gc<Font> font = game->fontGameThin->CloneWithColor(kCountFontSize, Color::White);
            font->shadow = true;
            font->shadowAlphaFactor = 0.75f;
            font->shadowOffsetX = 1.0f;
            font->shadowOffsetY = 1.0f;
            const FRect box(ColumnPoint.x - 3.0, top - 1.0, bw - 4.0, bh - 4.0);
            // One character is enough because PutItem stops a slot at kBuildingSlotUnits, which is
            // nine. A limit of ten would print a colon, the character after 9.
            g->DrawText(String(1, static_cast<char16_t>(u'0' + Counts[i])), box, kCountFlags,
                        Matrix::Identity, font);
        }
    }
}

int Building::RecipeOfItem(const String&) const
{
    return 0;
}

// Recipe numbers start at 1, so 0 is free to mean none. The name is compared as written, whereas
// ChooseRecipe lowers the case first.
int Building::RecipeIn(const KindLook* kinds, int count, const String& id)
{
    for (int k = 0; k < count; ++k)
        if (id == kinds[k].item)
            return k + 1;
    return 0;
}

int Building::ChooseRecipe(const KindLook* kinds, int count) const
{
    PlayerProgress* progress = Owner != nullptr ? Owner->CurrentProgress() : nullptr;
    if (progress == nullptr)
        return -1;
    const bool fruitLevel = Owner->Data && Owner->Data->Background >= 3;
    // Searched from the end, so the matching item furthest back in the list wins. With the first
    // kind followed by the second the answer is 2; on a fruit level that does not allow the
    // second, the search goes on and finds 1.
    for (int i = progress->items.Count() - 1; i >= 0; --i)
    {
        const String item = ToLower(progress->items[i]);
        for (int k = 0; k < count; ++k)
        {
            if (item == kinds[k].item && (kinds[k].allowedOnFruitLevels || !fruitLevel))
                return k + 1;
        }
    }
    return -1;
}

// Any new kind in the table counts, not only the one chosen.
bool Building::KindIsNew(const KindLook* kinds, int count) const
{
    PlayerProgress* progress = Owner != nullptr ? Owner->CurrentProgress() : nullptr;
    if (progress == nullptr)
        return false;
    for (int k = 0; k < count; ++k)
    {
        if (progress->newItems.Contains(String(kinds[k].item)))
            return true;
    }
    return false;
}

void Building::ApplyLook(const KindLook* kinds, int count, int r)
{
    Present = true;
    // The -1 from ChooseRecipe ends here too: the building is not present, and its pictures,
    // places and slots stay as they were.
    if (r < 1 || r > count)
    {
        Present = false;
        return;
    }
    const KindLook& look = kinds[r - 1];
    // A null picture in the look keeps the present one, as an x of 0 or less does for the points
    // below. The smoke's point is always copied, because there -100 has a meaning of its own.
    if (look.main != nullptr)
        MainImage = *look.main;
    if (look.outline != nullptr)
        OutlineImage = *look.outline;
    if (look.down != nullptr)
        DownImage = *look.down;
    if (look.place != nullptr && Place)
        Place->Picture = *look.place;
    SmokePoint = look.smoke;
    if (look.position.x > 0.0)
        SetPosition(look.position);
    if (look.marker.x > 0.0)
        MarkerPoint = look.marker;
    if (look.downPoint.x > 0.0)
        DownPoint = look.downPoint;
    LoadRecipe(look.item);
}

void Building::SetUpKind(const KindLook* kinds, int count, int walkNode, float tilt, int firstBackground,
                         int martaStop)
{
    const int recipe = ChooseRecipe(kinds, count);
    if (KindIsNew(kinds, count))
        Flash = kFlashAmount;
    SetRecipe(recipe);
    // Has to follow SetRecipe, because the mesh is shaped from the picture that is current now.
    SetupMesh();
    WalkNode = walkNode;
    Tilt = tilt;
    // Comes after SetRecipe so that it has the last word on Present. With Recipe at -1 MakeProduct
    // returns nothing either.
    if (Owner != nullptr && Owner->Data && Owner->Data->Background < firstBackground)
    {
        Recipe = -1;
        Present = false;
    }
    // Set here as well as in Update, so the bounds are right before the first update.
    Bounds = FRect(Position.x, Position.y, PictureWidth(MainImage), PictureHeight(MainImage));
    MartaStopIndex = martaStop;
}

gc<HandObject*> Building::MakeProduct(const ProductMaker* makers, int count, float x, float y) const
{
    // Recipe counts from 1 and the makers from 0, so recipe 2 uses makers[1]; -1 and 0 make
    // nothing.
    if (Recipe < 1 || Recipe > count)
        return gc<HandObject*>();
    // A maker must return an object, since it is scaled before it is put into a handle.
    HandObject* product = makers[Recipe - 1](Owner, x, y);
    product->ScaleX = 0.75f;
    product->ScaleY = 0.75f;
    return gc<HandObject*>(product);
}
