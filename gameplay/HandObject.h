// HandObject: a good that a character carries, a building makes, a place holds or the delivery
// vehicle takes away: eggs, milk, wool, crops, buckets, coins, bakery and dairy products and
// the rest. It adds to a live object how a carrier shows it in either hand (five views per hand,
// twelve hand animations), its icon, a status ring shown while it lies on the field waiting to
// be collected, where it rides on the vehicle, and the pay-out of its sell price as coins.
//
// A good is passive: its carrier, place, building or product class moves it and decides when it
// is drawn. A product class fills HandSprites, ItemImage, HandOffsets and Price after this
// constructor and calls Setup last, since the animations copy the offsets when they are made.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

class Animation;
class Graphics;
class Level;
class ProgressRing;

namespace Vesk
{
class Image;
}

// The ten hand sprites: the five views of the left hand, then the same five of the right.
enum HandSprite
{
    kHandSpriteBack = 0,
    kHandSpriteBackLeft = 1,
    kHandSpriteFront = 2,
    kHandSpriteFrontLeft = 3,
    kHandSpriteLeft = 4,
    kHandSpritesPerHand = 5,
    kHandSprites = 10,
};

// The twelve hand animations: six views of the left hand, then the same six of the right. The
// front sprite serves two of them, walking towards the viewer and standing, at two offsets.
enum HandAnimation
{
    kHandBack = 0,
    kHandBackLeft = 1,
    kHandFrontWalking = 2,
    kHandFrontStanding = 3,
    kHandFrontLeft = 4,
    kHandLeft = 5,
    kHandAnimationsPerHand = 6,
    kHandAnimations = 12,
};

// Where a good sits on the vehicle's cargo slot unless its class says otherwise.
inline constexpr FPoint kDefaultCargoOffset{-3.0, 0.0};
// The status ring of a good lying on the field fills in this many updates, lengthened by the
// level's ProductTime per cent.
inline constexpr int kGoodRingUpdates = 6000;

// The marks inside a product's status ring at (x, y) of the ring's size: cell 5 of the in-arrow
// strip centred on the ring, and the vegetable mark below its centre. Goods, places and pans
// show their rings so.
void DrawProductRingMarks(Graphics& g, float x, float y, float ringWidth, float ringHeight);

class HandObject : public LiveObject
{
public:
    // At (x, y) with an empty ring of kGoodRingUpdates (lengthened by the owner's ProductTime);
    // the owner may be null (it then adds nothing to the ring's time).
    HandObject(Level* owner, float x, float y);
    ~HandObject() override;

    // A good does not walk, animate or recompute its bounds by itself.
    void Update() override;
    // The icon at Position (its top-left corner here), scaled and then filtered when ScaleX or
    // ScaleY is not 1, then DrawImage.
    void Draw(Graphics* g) override;

    // Where the status ring goes: centred 10 pixels above Bounds.
    virtual void GetIconPosition(FPoint* out);
    // Pays the sell price out as a coin trail from (x, y) to the money counter; a coordinate
    // below -100 is replaced by the good's own position + 17. A sell price of 0 pays nothing.
    // The good itself stays as it is.
    virtual void PayOut(float x, float y);

    // Builds the twelve hand animations from HandSprites and HandOffsets, replacing the old.
    void Setup();
    // The status part of the drawing, only while its ring shows: the ring, its hover outline,
    // the in-arrow and the vegetable mark.
    void DrawImage(Graphics* g);
    // The status ring of a good lying on the field, over its icon position.
    ProgressRing* ClickRing() override;
    // The point a pay-out at (x, y) starts from (see PayOut).
    FPoint PayOutOrigin(float x, float y) const;
    // Fills the ten hand sprites from the five views of each hand (HandSprite order; a null
    // right set takes the left one) and the twelve offsets (HandAnimation order).
    void SetHands(Vesk::Image** const left[kHandSpritesPerHand],
                  Vesk::Image** const right[kHandSpritesPerHand], const FPoint offsets[kHandAnimations]);
    // Buy and sell from the game's price table under the id, in any letter case; 0 and 0 for an
    // id the table lacks, or without an owner or game.
    void SetPrice(const char* priceId);

    gc<ProgressRing> StatusRing;
    // Not owned: resource images (HandSprite order).
    Vesk::Image* HandSprites[kHandSprites] = {};
    Vesk::Image* ItemImage = nullptr;
    // Relative to the top-left corner of the carrier's bounds (HandAnimation order).
    FPoint HandOffsets[kHandAnimations];
    gc<Animation> HandAnimations[kHandAnimations];
    FPoint CargoOffset = kDefaultCargoOffset;
    // Lies on the field waiting to be collected: only then is the status ring drawn.
    bool OnField = false;
};
