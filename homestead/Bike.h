// Bike: the delivery vehicle that turns goods into money. The girl loads carried goods onto it;
// sent off (by its arrow, or at once when the last slot fills) it drives off the right edge of
// the field, turns round at the market, and comes back with one coin worth what it carried,
// which is cashed in as a coin trail to the money counter before anything new is loaded.
//
// It comes in five kinds, chosen by the vehicle the player owns, each with its own pictures,
// capacity and slots. The "entrance" upgrade lets it leave without the rider mounting and lets
// its speed follow the speeds file (LoadBikes). The shop's preview switches the kind with
// SetupAnimations and sets Pulse on its preview vehicle.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "game/data/FileProblems.h"
#include "gameplay/LiveObject.h"

#include <string>

class Animation;
class Graphics;
class HandObject;
class JumpingLetters;
class Level;
class PlayerProgress;
struct ObjectAction;

namespace Ruv
{
class ruvParticleSystem;
}

namespace Vesk
{
class Image;
}

// The kinds of vehicle, by the item owned.
enum VehicleKind
{
    kVehicleBike = 0,       // none of the four below
    kVehicleScooter = 1,    // "scooter"
    kVehicleMotorcycle = 2, // "motorcycle"
    kVehicleMinitruck = 3,  // "minitruck"
    kVehicleTruck = 4,      // "truck"
    kVehicleKinds = 5,
};

// The vehicle's states.
enum VehicleState
{
    kVehicleParked = 0,
    kVehicleMounting = 1,
    kVehicleAway = 2,
};

// The most slots any kind has room for.
inline constexpr int kVehicleSlots = 40;
// The speed tables' size; only the first kVehicleKinds entries are read from the file.
inline constexpr int kVehicleSpeedEntries = 10;

// The process-wide speed tables (with the "entrance"): on the way to the market and back, by
// kind. Both start at 0.5 + 0.1 x index.
extern float BikeInSpeeds[kVehicleSpeedEntries];
extern float BikeOutSpeeds[kVehicleSpeedEntries];

// The speeds file the game reads after loading.
inline constexpr const char* kBikesFile = "properties\\bikes.xml";

// Reads the speeds file into the two tables (the defaults first). A missing or unreadable file
// leaves the defaults, a damaged one the speeds before the damage and is answered with the
// parser's error; a speed that would not carry the vehicle forward (-100 hundredths or less) is
// refused with a line of debug output and its default stays.
GameFileProblem LoadBikes(const std::string& fileName = kBikesFile);

class Bike : public LiveObject
{
public:
    // The vehicle of the kind the level's current player owns, parked at its home.
    explicit Bike(Level* level);
    ~Bike() override;

    // The trip, the market, the smoke, the coin's sparkle, the letters and the cargo's places.
    void Update() override;
    void Draw(Graphics* g) override;
    // The girl's arrival with goods (code 1 on a parked vehicle); always finished (-1).
    int DoAction(int action) override;
    // Queues the girl with goods, while there is a free slot for them and it is parked.
    void OnClick() override;

    // Applies a kind: its animations, pictures, capacity, slots, home and smoke. The current
    // kind changes nothing.
    void SetupAnimations(int kind);
    // Sends a parked vehicle that carries something off.
    void Depart();
    // A coin that waits on a parked vehicle flies to the money counter.
    void CashIn();
    // Whether the vehicle takes the good: not buckets nor animal feed.
    static bool CanLoad(const gc<HandObject*>& item);
    // The girl's job at the vehicle: code 1 while parked, else 0 (which loads nothing).
    void FillLoadAction(ObjectAction* action);
    // Marks the slots that goods are on their way to.
    void DrawReservedSlots(Graphics* g);
    // One good taken on board counts for the goals of its class.
    void CountLoadedGood(const gc<HandObject*>& item);

    // The kind's choice by the items owned: truck, minitruck, motorcycle, scooter, else bike.
    static int KindOf(const PlayerProgress* progress);
    // The loading grid's point (r, c), in single precision.
    static PointF GridPoint(int r, int c);
    // A kind's slots on the screen (at its home position), in loading order; the count.
    static int KindSlots(int kind, PointF* out);
    // The trip's step with the "entrance" for a kind and phase, at speed 1.
    static float EntranceStep(int kind, float phase);

    // Goods loaded since the last cash-in.
    int LoadedCount = 0;
    // Relative to the vehicle; the first Capacity are used.
    FPoint Slots[kVehicleSlots];
    gc<Animation> StandBody;
    gc<Animation> Rider;
    gc<Animation> MovingBody;
    gc<Animation> Wheel1;
    gc<Animation> Wheel2;
    Vesk::Image* BackImage = nullptr;
    Vesk::Image* FrontImage = nullptr;
    Vesk::Image* BottomImage = nullptr;
    FPoint BackOffset;
    FPoint FrontOffset;
    FPoint BottomOffset;
    int State = kVehicleParked;
    float HomeX = 0.0f;
    // 0 at departure, 2 pi at return.
    float Phase = 0.0f;
    gc<JumpingLetters*> PreviousLetters;
    gc<JumpingLetters*> CurrentLetters;
    int Capacity = 0;
    gc<Ruv::ruvParticleSystem*> Smoke;
    // On the play field; (-100, -100) for a kind without smoke.
    FPoint SmokePoint{-100.0, -100.0};
    bool HasEntrance = false;
    int Kind = -1;
    // The goods on board, in slot order, at absolute positions.
    List<gc<HandObject*>> Cargo;
    // The coin brought back from the market, relative to the vehicle; empty when none waits.
    gc<HandObject*> WaitingCoin;
    // Set by the shop's preview: the vehicle draws through the level's pulsing draw.
    bool Pulse = false;

private:
    void SetParkedLayers();
    void SetDrivingLayers();
    void StepTrip();
    void ReachMarket();
    void FadeLetters();
};
