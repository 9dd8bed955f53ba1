// VegetTab: the clickable marker of an empty planting place (and of a flower bed's flower
// place). It shows its bed with a glow while hovered and, while the seed buttons offer a kind,
// that kind's sign over the place. Clicking the sign sends the girl to plant; her second call
// puts a new plant of the kind on the place.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"
#include "homestead/plants/VegetKind.h"

class Animation;
class Girl;
class Graphics;
class Level;

namespace Vesk
{
class Image;
}

// The place index of the upper and the lower flower place; 0 to 5 are the level's own.
inline constexpr int kUpperFlowerPlace = 6;
inline constexpr int kLowerFlowerPlace = 7;
inline constexpr int kTabPlaces = 8;
// The planting code the girl brings.
inline constexpr int kTabPlant = 1;

class VegetTab : public LiveObject
{
public:
    // At (x, y) for the level (null in pictures without a level); no kind on offer.
    VegetTab(Level* owner, float x, float y);
    ~VegetTab() override;

    void Update() override;
    void Draw(Graphics* g) override;
    // Only code 1 on an empty place: 0 while the girl starts planting, -1 when done.
    int DoAction(int code) override;
    void OnClick() override;
    // Nothing is hit while no kind is on offer.
    bool HitTest(float x, float y) override;

    // The kind on offer; while signs may show, the kind's sign becomes the tab's animation.
    void SetKind(int newKind);
    // The bed image of the place (0 to 7), in the orchard's look where the level is one.
    void SetPlaceImage(int index);
    // The bed with its glow and the ripple, in additive colour.
    static void DrawGlow(VegetTab* tab, Graphics* g);
    // The glow's strength for the hover phase: 0 at rest, about 0.3 at its peak.
    static float GlowAmount(float phase);

    gc<Animation> tabAnimation;
    gc<Animation> rippleAnimation;
    float fade = 1.0f;
    int plantStep = 0;
    bool clicked = false;
    bool rippleOn = false;
    bool rippleArmed = true;
    int kind = kVegetNone;
    int chosenKind = kVegetNone;
    int placeIndex = 0;
    float hoverPhase = 0.0f;
    bool showTab = true;
    Vesk::Image* placeImage = nullptr;
    FPoint placeImagePos;

private:
    // One of the level's six places, and whether it holds a plant.
    bool IsLevelPlace() const { return placeIndex >= 0 && placeIndex < kTabPlaces - 2; }
    bool PlaceTaken() const;
    // The level's girl, or null; her actions on the tab: all of them, and those not started.
    Girl* TheGirl() const;
    int GirlActions() const;
    int GirlPendingActions() const;
    void UpdateGlow();
    void UpdateSign();
    void UpdateFade();
};
