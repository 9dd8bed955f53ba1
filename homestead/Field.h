// Field: a crop field of the homestead. Bought (sown) when it is empty, it stands with six
// portions; a click sends Grand to harvest one, and each harvest puts one crop good on the
// field's place, from where the girl carries it to the feeding pans. Ravens eat portions too.
// Emptied, the field shows its price on its tab (FieldTab) and can be bought again.
//
// Stages: 6 to 1 that many portions standing, 0 the last one has just gone, 7 empty and for
// sale (a second after it emptied). Portion n (0 to 5) is the one taken at stage n + 1; Grand
// takes them from 5 down to 0.
//
// The three kinds, GrainField, CloverField and HayField, give the pictures, the points and the
// crop. The level draws a field only while its enclosure is not empty, and the field's overlay
// picture (DrawOverlay) instead.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

class FieldTab;
class Graphics;
class HandObject;
class Level;
class Place;
struct ObjectAction;

namespace Vesk
{
class Image;
}

// Which of the three a field is; the harvest's work and hints depend on it.
enum class FieldKind
{
    Grain,
    Clover,
    Hay,
};

inline constexpr int kFieldPortions = 6;
inline constexpr int kFieldFull = 6;
inline constexpr int kFieldEmpty = 0;
inline constexpr int kFieldForSale = 7;
// The frame of the field picture that is its hover outline.
inline constexpr int kFieldStrokeFrame = 8;
// Updates from the last harvest until an emptied field is for sale again.
inline constexpr int kFieldEmptyUpdates = 100;
// How long a refused purchase makes the tab and the money display pulse.
inline constexpr float kRefusalPulse = 1.5f;

class Field : public LiveObject
{
public:
    // The field's bottom-left corner at (x, y), full, with no tab, overlay or place yet.
    Field(Level* level, FieldKind kind, float x, float y);
    ~Field() override;

    // The stage's countdown, the refusal's pulse, Grand's pending trip rewritten for the
    // current portion, the tab, and the picture's frame.
    void Update() override;
    // The outline when hovered, the field at its stage, the tab (red while a purchase was
    // refused) and Grand's marker while his trip waits.
    void Draw(Graphics* g) override;
    // Grand's arrival (he starts harvesting: 0) and the end of his work (the crop goes to the
    // place: -1); an empty field, an occupied place or another code answer -1.
    int DoAction(int code) override;
    // A standing field queues Grand; an empty one is bought when the money suffices.
    void OnClick() override;

    // A new crop good of the kind at the kind's crop position.
    virtual gc<HandObject*> CreateCrop() = 0;
    // Where a raven lands on portion n; the field's position for n outside 0 to 5.
    virtual FPoint* GetWorkPoint(FPoint* out, int n);
    // Where Grand stands to harvest portion n; the field's position for n outside 0 to 5.
    virtual FPoint* GetAltPoint(FPoint* out, int n);
    // What Grand draws over himself while he harvests portion n, so that the crop in front of
    // him covers him; none here.
    virtual Vesk::Image* GetStageImage(int n);
    // Where that picture goes, in screen pixels; (0, 0) here.
    virtual FPoint* GetStageImageOffset(FPoint* out, int n);

    // Grand's job for the current stage: the stand point of the current portion (or the fixed
    // point of a field without one), the field, code 1.
    ObjectAction* GetGrandAction(ObjectAction* record);
    // Whether Grand is drawn mirrored while he harvests the current portion: on the odd
    // portions of the grain and clover fields, never on the hay field.
    bool IsGrandMirrored() const;
    // The picture the level shows in the field's place while its enclosure is empty.
    void DrawOverlay(Graphics* g);
    // Empty (0) or for sale (7): a click buys it.
    bool IsBuyable() const { return stage == kFieldEmpty || stage == kFieldForSale; }
    // The tab's tint: 1 at rest, three dips to a quarter over a refusal's pulse.
    float RefusalTint() const;

    FieldKind Kind;
    int emptyCountdown = kFieldEmptyUpdates;
    float refusalPulse = 0.0f;
    int stage = kFieldFull;
    // 1 while Grand harvests (the ravens keep off then).
    int workStep = 0;
    // Where Grand's marker is drawn and where a purchase's coins fly to.
    FPoint markerPoint;
    // Grand's point when the stage has no portion; x below 0 means none.
    FPoint grandPoint{-1.0, -1.0};
    gc<FieldTab*> tab;
    // Not owned.
    Vesk::Image* overlayImage = nullptr;
    FPoint overlayPoint;
    gc<Place*> cropPlace;
    // The ravens' count of pecks on the spot they sit on, and their choice of spots.
    int ravenPecks = 3;
    int ravenSpotCounts[kFieldPortions] = {};

protected:
    // Point n of a kind's table of the six portions, or the field's position for n outside them.
    FPoint* PortionPoint(FPoint* out, int n, const FPoint (&table)[kFieldPortions]);
    // The steps every kind takes at its construction after its own picture: the price under
    // the key, the tab, the overlay and the new-item flash.
    void FinishSetup(const char16_t* priceKey, const char16_t* tabAnimation, const FPoint& tabPosition,
                     Vesk::Image* overlay, const FPoint& overlayAt, const char16_t* newItemKey);
    // The tab (tinted while a refusal pulses) and Grand's marker.
    void DrawTabAndMarker(Graphics* g);
    // Grand's not-started trip to this field, or null.
    ObjectAction* PendingGrandAction() const;
    // Whether the crop place holds a good already.
    bool IsPlaceOccupied() const;
    // The harvested crop onto the crop place.
    void PutOnPlace(const gc<HandObject*>& crop);
};

// An animation of the game's registry by name at (0, 0); empty without a running game.
gc<Animation> FieldAnimation(Level* level, const char16_t* name);
