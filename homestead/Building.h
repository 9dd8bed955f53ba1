// Building: a production building of the homestead. The girl drops the goods she carries into
// its input slots (a column of up to three icons beside it); once every slot holds a unit,
// Marta walks in, the building produces for its recipe's time while it smokes and plays its
// looping sound, and Marta carries the product to the building's place, from where the girl
// takes it. A product the place has no room for waits in stock until it has.
//
// The kinds (Windmill, BakeryBuilding, CheeseBuilding, ClothBuilding) choose their recipe,
// images and points in their constructors; this class holds what they share. A slot that waits
// for its good reminds the player by pulsing and by making the good's source flash.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

class BuildingItemObject;
class FFDMesh;
class Graphics;
class HandObject;
class Place;
class ProgressRing;
struct ObjectAction;

namespace Ruv
{
class ruvParticleSystem;
}

namespace Vesk
{
class Image;
}

inline constexpr int kBuildingSlots = 3;
// A slot holds at most this many units.
inline constexpr int kBuildingSlotUnits = 9;
// Slot i lies this far below slot i - 1.
inline constexpr float kBuildingSlotStep = 37.0f;

// The building's answers to the characters' arrivals.
enum BuildingAction
{
    kBuildingGirlPuts = 1,
    kBuildingMartaStarts = 2,
    kBuildingMartaFlour = 3,
    kBuildingMartaReturns = 4,
    kBuildingMartaCollects = 5,
};

class Building : public LiveObject
{
public:
    Building(Level* level, float x, float y);
    ~Building() override;

    // The production step, the slots' rings and pulses, the reminder and the hand-over.
    void Update() override;
    void Draw(Graphics* g) override;
    // The arrival of the girl (1) or Marta (2 to 5); always -1.
    int DoAction(int action) override;
    // Queues the girl at the work point unless she already has a trip here.
    void OnClick() override;
    // Nothing is hit while the building is disabled.
    bool HitTest(float x, float y) override;

    // Whether the slot's icon takes the good's class.
    virtual bool AcceptsItem(gc<HandObject*> item, int slot);
    // A new product of the building's recipe; none here.
    virtual gc<HandObject*> Produce();
    // Chooses the kind's recipe; nothing here.
    virtual void SetRecipe(int recipe);
    // The recipe number (from 1) that an item id of the kind's table buys; 0 for another id.
    virtual int RecipeOfItem(const String& id) const;

    // The slot pulses and its good's source flashes; with remind its icon also glows for 4 s.
    void ShowInputSource(int slot, bool remind);
    // The animals whose product the icon shows flash in their pen.
    void FlashAnimalsFor(const Vesk::Image* icon);
    // The first slot that takes the good when this building makes a goal product; else -1.
    int FindGoalSlot(gc<HandObject*> item);
    // One unit into a slot that takes the good, is not full and was not visited this update:
    // of those, the one holding the fewest units (the first on a tie).
    bool PutItem(gc<HandObject*> item);
    // The slots and time of the kind's recipe; a kind the table lacks gives no slots and 1 s.
    void LoadRecipe(const String& kind);
    // The wobble over the main image: the three upper rows of nodes swing up and down (and
    // rows 1 and 2 spread and draw in) once per half second while the building produces.
    void SetupMesh();
    // The girl's job here: the work point, this building, code 1, the walk node.
    ObjectAction* GetGirlAction(ObjectAction* out);
    void DrawGirlMarker(Graphics* g);
    void DrawInputSlots(Graphics* g);
    // A building that stands puts itself into Marta's stops, once the level has made her.
    void Attach();
    // The production sound of the kind.
    virtual int ProductionSound() const;

    // One row of a kind's recipe table: its item name, its pictures and points (level
    // coordinates, the smoke point relative to the building); null pictures keep the kind's
    // common ones.
    struct KindLook
    {
        const char16_t* item;
        Vesk::Image* const* main;
        Vesk::Image* const* outline;
        Vesk::Image* const* down;
        Vesk::Image* const* place;
        FPoint smoke;
        FPoint position;
        FPoint marker;
        FPoint downPoint;
        bool allowedOnFruitLevels;
    };

    // -2 after construction, -1 when absent, else the kind's recipe number.
    int Recipe = -2;
    // Resource pictures, not owned.
    Vesk::Image* MainImage = nullptr;
    Vesk::Image* OutlineImage = nullptr;
    Vesk::Image* ShadowImage = nullptr;
    Vesk::Image* DownImage = nullptr;
    FPoint ShadowPoint;
    FPoint DownPoint;
    FPoint WorkPoint;
    FPoint MarkerPoint;
    FPoint ColumnPoint;
    bool DrawsOwnColumn = true;
    gc<ProgressRing> AddRings[kBuildingSlots];
    gc<ProgressRing> EnabledRings[kBuildingSlots];
    float Pulse[kBuildingSlots] = {};
    Vesk::Image* Icons[kBuildingSlots] = {};
    int Counts[kBuildingSlots] = {};
    bool Visited[kBuildingSlots] = {};
    // Seconds of production left; 0 while idle.
    float Timer = 0.0f;
    // Every slot held a unit at the last put.
    bool Ready = false;
    // None for the windmill.
    gc<FFDMesh> Mesh;
    gc<Ruv::ruvParticleSystem*> Smoke;
    // The chimney, relative to the building; x at -100 or below: no smoke.
    FPoint SmokePoint{-1000.0, -1000.0};
    float ReminderTimer = 0.0f;
    float ReminderFlash = 0.0f;
    int ReminderSlot = -1;
    bool Enabled = true;
    float Duration = 1.0f;
    int Stock = 0;
    int SlotCount = kBuildingSlots;
    int WalkNode = -1;
    List<gc<BuildingItemObject*>> ItemObjects;
    bool Present = true;
    // The shop's preview shows this building (or the windmill, built or not) as the look of the
    // selected item: the level draws it pulsing.
    bool ShopPreview = false;
    gc<::Place*> Place;
    // Marta's stop for this kind (MartaBuilding); -1 before the kind sets it.
    int MartaStopIndex = -1;
    // Radians the building is drawn turned about its centre.
    float Tilt = 0.0f;

protected:
    // The recipe the player's owned items choose: the last bought item that names a kind of
    // the table and that the level allows; -1 for none. Recipe numbers start at 1.
    int ChooseRecipe(const KindLook* kinds, int count) const;
    // The row (from 1) of the table whose item the id names; 0 for none.
    static int RecipeIn(const KindLook* kinds, int count, const String& id);
    // The kind's constructor after its place is kept: the recipe the owned items choose (and
    // the flash of a new kind), the mesh, the walk node and tilt, absence on a level whose
    // background is below firstBackground, and Marta's stop.
    void SetUpKind(const KindLook* kinds, int count, int walkNode, float tilt, int firstBackground,
                   int martaStop);
    using ProductMaker = HandObject* (*)(Level*, float, float);
    template <class T> static HandObject* MakeGood(Level* level, float x, float y)
    {
        return new T(level, x, y);
    }
    // The product of the current recipe (1-based into the makers) at (x, y), at three quarters
    // of its size; none for a recipe outside the table.
    gc<HandObject*> MakeProduct(const ProductMaker* makers, int count, float x, float y) const;
    // Whether one of the table's items is among the player's new items.
    bool KindIsNew(const KindLook* kinds, int count) const;
    // Applies row r (1-based) over the common look already set; a number outside the table
    // keeps the common look and makes the building absent.
    void ApplyLook(const KindLook* kinds, int count, int r);
    // Hands a finished product to Marta when every slot's unit is used up.
    void Complete();
};
