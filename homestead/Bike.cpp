// The delivery vehicle: its kinds, the loading by the girl, the trip to the market and back, the
// coin it brings, and its drawing.
#include "homestead/Bike.h"

#include "animals/CowMilk.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/HintManager.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/Level.h"
#include "gameplay/ObjectAction.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/Coin.h"
#include "homestead/Eggs.h"
#include "homestead/Goods.h"
#include "homestead/Honey.h"
#include "homestead/PartsCoin.h"
#include "homestead/plants/Trees.h"
#include "homestead/plants/Vegetables.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace
{

constexpr float kStartX = 590.0f;
constexpr float kStartY = 230.0f;
// The vehicle always sorts at this depth, whatever its kind's height.
constexpr float kSortY = 300.0f;
constexpr float kFlashFrequency = 2.0f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
// The trip: 150 pixels either side of the middle, 300 to the right and back.
constexpr float kTripHalfWidth = 150.0f;
constexpr float kPlainStep = 0.02f;
constexpr float kEntranceStepShare = 0.02f;
// The wheels turn one frame per this many pixels of travel.
constexpr float kWheelPixels = 15.0f;
constexpr float kSmokeStep = 0.01f;
// Where the girl stands to load.
constexpr float kLoadX = 550.0f;
constexpr float kLoadY = 320.0f;
constexpr int kLoadCode = 1;
// The cargo letters: where they start and the line they land on, and their size.
constexpr float kLettersX = 572.0f;
constexpr float kLettersLine = 245.0f;
constexpr float kLettersSize = 40.0f;
// The coin of the bike on its rack, and the lift of the others' above their slots.
constexpr float kBikeCoinX = 17.0f;
constexpr float kBikeCoinY = 35.0f;
constexpr float kCoinLiftX = 2.0f;
constexpr float kCoinLiftY = 10.0f;
constexpr float kSparkleX = 10.0f;
constexpr float kSparkleY = 13.0f;
constexpr float kMarkShift = 5.0f;
// The hints the vehicle shows and closes.
constexpr int kHintLoaded = 70;
constexpr int kHintBack = 80;
constexpr int kHintCashed = 90;
constexpr int kHintHoney = 1920;
// The delivered-goods total is the last of the level's counters.
constexpr int kDeliveredTotal = kProductCounters - 1;
// The goals countdown a last delivery starts: just above zero, so that it runs its full time.
constexpr float kGoalsCountdownStart = 0.0001f;
constexpr const char* kSmokeFile = "Data\\Particles\\truck_smoke.psi";
constexpr const char16_t* kNewVehicleItems[] = {u"truck", u"minitruck", u"motorcycle", u"scooter"};

struct ClipRow
{
    const char16_t* name; // null: the kind has none
    float x;
    float y;
};

struct KindRow
{
    int capacity;
    PointF home;
    PointF smoke; // x below 0: no smoke
    ClipRow stand, rider, moving, wheel1, wheel2;
    Vesk::Image* const* back;
    FPoint backOffset;
    Vesk::Image* const* front;
    FPoint frontOffset;
    Vesk::Image* const* bottom;
    FPoint bottomOffset;
    int departSound;
    int fastSound;
};

const KindRow& RowOf(int kind)
{
    static const KindRow rows[kVehicleKinds] = {
        {2,
         {588, 236},
         {-100, -100},
         {u"Bike\\stand", 0, 0},
         {u"Bike\\stat_bicycle_anim", 29, -30},
         {u"Bike\\bicycle_anim_motion", 29, -27},
         {u"Bike\\bicyclewheel", 2, 44},
         {u"Bike\\bicyclewheel", 104, 44},
         &IMAGE_BIKE_BACK,
         {11, 25},
         &IMAGE_BIKE_FRONT,
         {9, 25},
         &IMAGE_BIKE_BOTTOM,
         {10, 36},
         SOUND_BIKE,
         SOUND_BIKE_FAST},
        {4,
         {568, 225},
         {611, 321},
         {u"Bike\\ScooterStand", 0, 0},
         {u"Bike\\CourierScooterAnimation", 98, -13},
         {u"Bike\\ScooterStand", 0, 0},
         {u"Bike\\WheelScooterAnimation", 40, 72},
         {u"Bike\\WheelScooterAnimation", 149, 71},
         nullptr,
         {0, 0},
         &IMAGE_SCOOTER_FRONT,
         {3, 38},
         nullptr,
         {0, 0},
         SOUND_MOTOBIKE,
         SOUND_MOTOBIKE_FAST},
        {6,
         {562, 212},
         {637, 321},
         {u"Bike\\MotorCycleStand", 0, 0},
         {u"Bike\\CourierMotorBikeAnimation", 111, -1},
         {u"Bike\\MotorCycleStand", 0, 0},
         {u"Bike\\WheelMotorcycleAnimation", 45, 68},
         {u"Bike\\WheelMotorcycleAnimation", 163, 68},
         nullptr,
         {0, 0},
         &IMAGE_MOTOCYCLE_FRONT,
         {2, 31},
         nullptr,
         {0, 0},
         SOUND_MOTO,
         SOUND_MOTO_FAST},
        {8,
         {557, 196},
         {575, 337},
         {u"Bike\\OldTruckStand", 0, 0},
         {nullptr, 0, 0},
         {u"Bike\\OldTruckStand", 0, 0},
         {u"Bike\\OldTruckWheelAnimation", 44, 135},
         {u"Bike\\OldTruckWheelAnimation", 180, 135},
         nullptr,
         {0, 0},
         &IMAGE_OLDTRUCK_FRONT,
         {7, 49},
         nullptr,
         {0, 0},
         SOUND_OLD_TRUCK,
         SOUND_OLD_TRUCK_FAST},
        {12,
         {556, 220},
         {584, 339},
         {u"Bike\\NewTruckStand", 0, 0},
         {nullptr, 0, 0},
         {u"Bike\\NewTruckStand", 0, 0},
         {u"Bike\\NewTruckWeel", 50, 121},
         {u"Bike\\NewTruckWeel", 198, 121},
         nullptr,
         {0, 0},
         &IMAGE_NEWTRUCK_FRONT,
         {6, 25},
         nullptr,
         {0, 0},
         SOUND_NEW_TRUCK,
         SOUND_NEW_TRUCK_FAST},
    };
    return rows[kind < 0 || kind >= kVehicleKinds ? 0 : kind];
}

Vesk::MemoryImage* Picture(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

void DrawPicture(Graphics& g, Vesk::Image* image, double x, double y)
{
    if (Vesk::MemoryImage* picture = Picture(image))
        DrawImageAt(g, picture, static_cast<float>(x), static_cast<float>(y));
}

gc<Animation> MakeAnimation(Level* level, const ClipRow& clip)
{
    if (clip.name == nullptr || level == nullptr || level->game == nullptr)
        return gc<Animation>();
    gc<AnimationData> data = GetAnimation(level->game->animationRegistry, clip.name);
    if (!data)
        return gc<Animation>();
    return gc<Animation>(new Animation(clip.x, clip.y, data));
}

void Restart(const gc<Animation>& a)
{
    if (a)
        a->Reset();
}

void Fade(const gc<JumpingLetters*>& letters)
{
    if (letters)
        letters->FadeOut = true;
}

// The sold-goods counter of a good's class, the classes tested in this order (a subclass
// counts as the first of its bases listed); -1 for a good that counts nothing.
template <class T> bool Is(const HandObject* good)
{
    return dynamic_cast<const T*>(good) != nullptr;
}

int CounterOf(const HandObject* good)
{
    using Test = bool (*)(const HandObject*);
    static const std::pair<Test, int> kClasses[] = {
        {Is<HoneyPie>, kCounterHoneyPie},
        {Is<Bread>, kCounterBread},
        {Is<GooseEgg>, kCounterGooseEgg},
        {Is<HenEgg>, kCounterHenEgg},
        {Is<Pumpkin>, kCounterPumpkin},
        {Is<Cabbage>, kCounterCabbage},
        {Is<Watermelon>, kCounterWatermelon},
        {Is<Melon>, kCounterMelon},
        {Is<CowMilk>, kCounterCowMilk},
        {Is<GoatMilk>, kCounterGoatMilk},
        {Is<Honey>, kCounterHoney},
        {Is<Wool>, kCounterWool},
        {Is<BrownWool>, kCounterBrownWool},
        {Is<SourCream>, kCounterSourCream},
        {Is<Cheese>, kCounterCheese},
        {Is<MelonPie>, kCounterMelonPie},
        {Is<Apple>, kCounterApple},
        {Is<Peach>, kCounterPeach},
        {Is<Pear>, kCounterPear},
        {Is<Plum>, kCounterPlum},
        {Is<TurkeyEgg>, kCounterTurkeyEgg},
        {Is<ApplePie>, kCounterApplePie},
        {Is<PlumPie>, kCounterPlumPie},
        {Is<PumpkinPie>, kCounterPumpkinPie},
        {Is<PearYoughurt>, kCounterPearYoughurt},
        {Is<PeachCurd>, kCounterPeachCurd},
        {Is<Threads>, kCounterThreads},
        {Is<Scarf>, kCounterScarf},
        {Is<WoolMittens>, kCounterWoolMittens},
    };
    for (const auto& [test, counter] : kClasses)
    {
        if (test(good))
            return counter;
    }
    return -1;
}

HintManager* HintsOf(Level* level)
{
    return level != nullptr ? level->Hints() : nullptr;
}

void PlaySound(Level* level, int sound)
{
    if (level != nullptr && level->game != nullptr)
        level->game->PlaySharedSound(sound, false, nullptr);
}

} // namespace

int Bike::KindOf(const PlayerProgress* progress)
{
    if (HasItem(progress, u"truck"))
        return kVehicleTruck;
    if (HasItem(progress, u"minitruck"))
        return kVehicleMinitruck;
    if (HasItem(progress, u"motorcycle"))
        return kVehicleMotorcycle;
    if (HasItem(progress, u"scooter"))
        return kVehicleScooter;
    return kVehicleBike;
}

PointF Bike::GridPoint(int r, int c)
{
    const float fr = static_cast<float>(r);
    const float fc = static_cast<float>(c);
    return PointF(680.0f - 28.0f * fr + 7.0f * fc, 234.0f + 19.0f * fc);
}

int Bike::KindSlots(int kind, PointF* out)
{
    int n = 0;
    auto add = [&](int r, int c) { out[n++] = GridPoint(r, c); };
    switch (kind)
    {
    case kVehicleScooter:
        add(3, 1), add(3, 2), add(4, 1), add(4, 2);
        break;
    case kVehicleMotorcycle:
        for (int r : {3, 4})
            for (int c = 0; c < 3; ++c)
                add(r, c);
        break;
    case kVehicleMinitruck:
        for (int r : {3, 4})
            for (int c = 0; c < 4; ++c)
                add(r, c);
        break;
    case kVehicleTruck:
        for (int r : {2, 3, 4})
            for (int c = 0; c < 4; ++c)
                add(r, c);
        break;
    default:
        add(3, 1), add(3, 2);
        break;
    }
    return n;
}

float Bike::EntranceStep(int kind, float phase)
{
    const int k = kind < 0 || kind >= kVehicleSpeedEntries ? 0 : kind;
    const float s = phase < kPi ? BikeInSpeeds[k] : BikeOutSpeeds[k];
    return kPlainStep + kEntranceStepShare * s;
}

Bike::Bike(Level* level) : LiveObject(level, kStartX, kStartY)
{
    MarkClass(ObjectClass::Bike);
    Anchor = PointF(0.0f, 0.0f);
    // The smoke runs only while the vehicle is away.
    PlayerProgress* progress = level != nullptr ? level->CurrentProgress() : nullptr;
    const int kind = KindOf(progress);
    if (level != nullptr && level->game != nullptr)
    {
        Smoke = gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(kSmokeFile, 0.0f));
        Smoke->Stop();
    }
    SetupAnimations(kind);
    // A vehicle just bought flashes for a while.
    if (progress != nullptr)
    {
        for (const char16_t* item : kNewVehicleItems)
        {
            if (progress->newItems.Contains(item))
                Flash = kNewItemGlow;
        }
    }
    FlashScale = kFlashFrequency;
    // With the entrance it leaves without the rider mounting, and drives at the entrance's speeds.
    HasEntrance = HasItem(progress, u"entrance");
}

Bike::~Bike() = default;

void Bike::SetupAnimations(int kind)
{
    if (kind == Kind)
        return;
    Kind = kind;
    // The kind's pictures, offsets, home, capacity and smoke point.
    const KindRow& row = RowOf(kind);
    StandBody = MakeAnimation(Owner, row.stand);
    Rider = MakeAnimation(Owner, row.rider);
    MovingBody = MakeAnimation(Owner, row.moving);
    Wheel1 = MakeAnimation(Owner, row.wheel1);
    Wheel2 = MakeAnimation(Owner, row.wheel2);
    BackImage = row.back != nullptr ? *row.back : nullptr;
    FrontImage = row.front != nullptr ? *row.front : nullptr;
    BottomImage = row.bottom != nullptr ? *row.bottom : nullptr;
    BackOffset = row.backOffset;
    FrontOffset = row.frontOffset;
    BottomOffset = row.bottomOffset;
    SetPosition(FPoint(row.home.x, row.home.y));
    Capacity = row.capacity;
    SmokePoint = FPoint(row.smoke.x, row.smoke.y);
    // The slots, in single precision, relative to the vehicle.
    PointF slots[kVehicleSlots];
    const int n = KindSlots(kind, slots);
    for (int i = 0; i < kVehicleSlots; ++i)
        Slots[i] = i < n ? FPoint(slots[i].x - Position.x, slots[i].y - Position.y) : FPoint();
    // Parked at home; it sorts at one depth wherever it drives.
    SetParkedLayers();
    HomeX = Position.x;
    DepthOffset = kSortY - Position.y;
    // One update puts the pictures and the cargo in place.
    Update();
}

void Bike::SetParkedLayers()
{
    ClearLayers();
    Current = StandBody;
    SetLayer(2, StandBody);
    SetLayer(1, Wheel2);
    SetLayer(0, Wheel1);
}

void Bike::SetDrivingLayers()
{
    ClearLayers();
    SetLayer(1, Wheel1);
    SetLayer(3, Wheel2);
    SetLayer(4, MovingBody);
    for (gc<Animation>& layer : Layers)
        Restart(layer);
}

bool Bike::CanLoad(const gc<HandObject*>& item)
{
    const HandObject* good = item.Get();
    if (good == nullptr)
        return false;
    return dynamic_cast<const Bucket*>(good) == nullptr && dynamic_cast<const Grain*>(good) == nullptr &&
           dynamic_cast<const Clover*>(good) == nullptr && dynamic_cast<const Hay*>(good) == nullptr;
}

void Bike::FillLoadAction(ObjectAction* action)
{
    action->x = kLoadX;
    action->y = kLoadY;
    action->target = this;
    action->action = State == kVehicleParked ? kLoadCode : 0;
}

void Bike::OnClick()
{
    if (Owner == nullptr || !Owner->Girl || State != kVehicleParked)
        return;
    ::Girl& girl = *Owner->Girl;
    if (girl.CountPendingActions(this) < Capacity - Cargo.Count())
        girl.AddAction(this, kLoadCode, kLoadX, kLoadY);
}

void Bike::CountLoadedGood(const gc<HandObject*>& item)
{
    if (!item || Owner == nullptr)
        return;
    const int counter = CounterOf(item.Get());
    if (counter >= 0 && counter < kProductCounters)
        ++Owner->Counters[counter];
    if (dynamic_cast<const Honey*>(item.Get()) != nullptr)
    {
        if (HintManager* hints = HintsOf(Owner))
            hints->ShowHint(kHintHoney);
    }
    // A good that goes into a building whose product the level wants: that input slot pulses
    // and its source flashes, to show where more of it comes from.
    Building* buildings[] = {Owner->Bakery.Get(), Owner->Cheese.Get(), Owner->Cloth.Get()};
    for (Building* building : buildings)
    {
        if (building == nullptr || !building->Present)
            continue;
        const int slot = building->FindGoalSlot(item);
        if (slot >= 0)
            building->ShowInputSource(slot, true);
    }
}

int Bike::DoAction(int action)
{
    if (action != kLoadCode || State != kVehicleParked || Owner == nullptr)
        return -1;
    // A coin that waits is cashed in before anything new goes on board.
    const bool coinWaited = static_cast<bool>(WaitingCoin);
    CashIn();
    // A full vehicle takes nothing more.
    if (Cargo.Count() >= Capacity)
        return -1;
    // The girl's hands give what it can carry, the left hand first.
    ::Girl* girl = Owner->Girl.Get();
    int loaded = 0;
    if (girl != nullptr)
    {
        for (bool left : {true, false})
        {
            gc<HandObject*> item = left ? girl->GetLeftHandItem() : girl->GetRightHandItem();
            if (!CanLoad(item) || Cargo.Count() >= Capacity)
                continue;
            if (left)
                girl->ReleaseLeftHandItem();
            else
                girl->ReleaseRightHandItem();
            Cargo.Add(item);
            CountLoadedGood(item);
            ++LoadedCount;
            ++loaded;
        }
    }
    // Something went on board: its sound, the hint, the load's value in letters, and off once full.
    if (loaded > 0)
    {
        PlaySound(Owner, SOUND_BIKE_ITEM);
        if (HintManager* hints = HintsOf(Owner))
            hints->ShowHint(kHintLoaded);
        int sum = 0;
        for (int i = 0; i < Cargo.Count(); ++i)
            sum += Cargo[i] ? Cargo[i]->Price.sell : 0;
        PreviousLetters = CurrentLetters;
        Fade(PreviousLetters);
        Game* game = Owner->game;
        gc<Font*> font;
        if (game != nullptr && game->fontGame)
            font = game->fontGame->CloneWithScale(kLettersSize);
        TextRecord text;
        text.text = WidenString(std::to_string(sum));
        CurrentLetters = gc<JumpingLetters*>(new JumpingLetters(game, text, kLettersX, kLettersLine, font));
        if (Cargo.Count() >= Capacity)
            Depart();
    }
    // Nothing to load and no coin cashed in: the girl shakes her head.
    else if (!coinWaited && girl != nullptr)
    {
        girl->PlayNono();
    }
    return -1;
}

void Bike::FadeLetters()
{
    Fade(PreviousLetters);
    Fade(CurrentLetters);
}

void Bike::Depart()
{
    if (Cargo.Count() == 0 || State != kVehicleParked)
        return;
    // The loading hint and the load's letters go.
    if (HintManager* hints = HintsOf(Owner))
        hints->CloseHint(kHintLoaded);
    FadeLetters();
    const KindRow& row = RowOf(Kind);
    if (!HasEntrance)
    {
        // The rider mounts first.
        State = kVehicleMounting;
        if (Rider)
        {
            Rider->Reset();
            Rider->SetFrame(0);
            Rider->loops = 0;
            SetLayer(4, Rider);
        }
        PlaySound(Owner, row.departSound);
    }
    else
    {
        // With the entrance it drives off at once.
        State = kVehicleAway;
        Phase = 0.0f;
        SetDrivingLayers();
        PlaySound(Owner, row.fastSound);
    }
}

void Bike::CashIn()
{
    if (State != kVehicleParked || !WaitingCoin || Owner == nullptr)
        return;
    if (HintManager* hints = HintsOf(Owner))
        hints->CloseHint(kHintBack);
    Vesk::Image* icon = WaitingCoin->ItemImage;
    const int halfWidth = icon != nullptr ? icon->GetWidth() / 2 : 0;
    const int halfHeight = icon != nullptr ? icon->GetHeight() / 2 : 0;
    const float x = WaitingCoin->Position.x + Position.x + static_cast<float>(halfWidth);
    const float y = WaitingCoin->Position.y + Position.y + static_cast<float>(halfHeight);
    Owner->AddCoinTrail(WaitingCoin->Price.sell, x, y, false);
    if (HintManager* hints = HintsOf(Owner))
        hints->ShowHint(kHintCashed);
    PlaySound(Owner, SOUND_MONEY);
    WaitingCoin = gc<HandObject*>();
    Owner->Counters[kDeliveredTotal] += LoadedCount;
    LoadedCount = 0;
}

void Bike::StepTrip()
{
    // The motor vehicles' bodies show a still picture; the bike's rider pedals.
    if (Kind != kVehicleBike)
        Restart(MovingBody);
    // One step along the trip, at the entrance's speeds where there is one.
    const float d = HasEntrance ? EntranceStep(Kind, Phase) : kPlainStep;
    const bool wasPastMarket = Phase > kPi;
    Phase += Speed * d;
    // Across the screen and back on a sine: home, the market, home.
    const float previousX = Position.x;
    const float x = HomeX + kTripHalfWidth * (std::sin(Phase - kPi / 2.0f) + 1.0f);
    Position.x = x;
    Target.x = x;
    // A step that does not move keeps the wheels' delay; a delay is never below one update.
    const float moved = std::fabs(x - previousX);
    for (Animation* wheel : {Wheel1.Get(), Wheel2.Get()})
    {
        if (wheel == nullptr)
            continue;
        wheel->step = Phase <= kPi ? 1 : -1;
        if (moved > 0.0f)
        {
            const float delay = std::trunc(kWheelPixels / moved);
            wheel->delay = delay >= 1.0f ? (delay < 1.0e6f ? static_cast<int>(delay) : 1000000) : 1;
        }
    }
    if (Phase > kTwoPi)
    {
        // Home again.
        Position.x = HomeX;
        Target.x = HomeX;
        State = kVehicleParked;
        SetParkedLayers();
        if (HintManager* hints = HintsOf(Owner))
            hints->ShowHint(kHintBack);
        return;
    }
    // At the market, once a trip.
    if (!wasPastMarket && Phase > kPi && Cargo.Count() > 0)
        ReachMarket();
}

void Bike::ReachMarket()
{
    float cx = kBikeCoinX;
    float cy = kBikeCoinY;
    if (Kind != kVehicleBike && Capacity > 0)
    {
        double sx = 0.0;
        double sy = 0.0;
        for (int i = 0; i < Capacity; ++i)
        {
            sx += Slots[i].x;
            sy += Slots[i].y;
        }
        cx = static_cast<float>(sx / Capacity) + kCoinLiftX;
        cy = static_cast<float>(sy / Capacity) + kCoinLiftY;
    }
    gc<HandObject*> coin(new Coin(Owner, cx, cy));
    int value = 0;
    for (int i = 0; i < Cargo.Count(); ++i)
        value += Cargo[i] ? Cargo[i]->Price.sell : 0;
    coin->Price.sell = value;
    WaitingCoin = coin;
    if (Owner != nullptr && Owner->EndCountdown <= 0.0f)
    {
        bool reached = Owner->GoalsMetByMoney();
        PlayerProgress* progress = Owner->CurrentProgress();
        if (!reached && Owner->Goals.Count() == 1 && Owner->Goals.At(0).Kind == kMoneyGoalKind &&
            Owner->Data && progress != nullptr)
            reached = progress->GetExtraMoney() + value >= Owner->Data->GoalTargets[kMoneyGoalKind];
        if (reached)
            Owner->EndCountdown = kGoalsCountdownStart;
    }
    Cargo.Clear();
}

void Bike::Update()
{
    LiveObject::Update();
    // Goals met: the load's letters fade.
    if (Owner != nullptr && Owner->GoalsMet)
        FadeLetters();
    // A load the girl is on her way to brings its action up to date.
    if (Owner != nullptr && Owner->Girl)
    {
        if (ObjectAction* pending = Owner->Girl->FindPendingAction(this))
            FillLoadAction(pending);
    }
    // Standing, the wheels stay at their first frame.
    if (State == kVehicleParked || State == kVehicleMounting)
    {
        Restart(Wheel1);
        Restart(Wheel2);
    }
    // The first trip step comes at the next update.
    if (State == kVehicleMounting)
    {
        if (!Rider || Rider->loops >= 1)
        {
            State = kVehicleAway;
            Phase = 0.0f;
            SetDrivingLayers();
        }
    }
    // Away: one step of the trip.
    else if (State == kVehicleAway)
    {
        StepTrip();
    }
    // The smoke follows the exhaust while the vehicle is out and stops once it is parked.
    if (Smoke)
    {
        if (State != kVehicleParked && SmokePoint.x > 0.0)
        {
            const float sx = static_cast<float>(SmokePoint.x) + Position.x - HomeX;
            const float sy = static_cast<float>(SmokePoint.y);
            if (!Smoke->IsRunning())
                Smoke->FireAt(sx, sy, 0.0f);
            Smoke->MoveTo(sx, sy, false);
        }
        else
        {
            Smoke->Stop();
        }
    }
    // The coin's sparkle follows the waiting coin.
    if (WaitingCoin && Owner != nullptr && Owner->game != nullptr && Owner->game->coinParticles)
        Owner->game->coinParticles->MoveTo(WaitingCoin->Position.x + Position.x + kSparkleX,
                                           WaitingCoin->Position.y + Position.y + kSparkleY, true);
    // The letters jump until they die.
    for (gc<JumpingLetters*>* letters : {&PreviousLetters, &CurrentLetters})
    {
        if (!*letters)
            continue;
        (*letters)->Update();
        if ((*letters)->Dead)
            *letters = gc<JumpingLetters*>();
    }
    if (Smoke)
        Smoke->Update(kSmokeStep, false);
    // The goods ride in their slots.
    for (int i = 0; i < Cargo.Count() && i < kVehicleSlots; ++i)
    {
        if (!Cargo[i])
            continue;
        HandObject& good = *Cargo[i];
        good.SetPosition(FPoint(Slots[i].x + Position.x + good.CargoOffset.x,
                                Slots[i].y + Position.y + good.CargoOffset.y));
    }
    UpdateRect();
}

void Bike::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    // The shop's preview draws it through the level's pulsing draw, which comes back here.
    if (Pulse && Owner != nullptr && Owner->Bike.Get() == this)
    {
        Pulse = false;
        Owner->DrawPulsing(*g, gc<LiveObject*>(Owner->Bike));
        Pulse = true;
        return;
    }
    // Parked and hovered: the highlighted body under the picture.
    if (State == kVehicleParked || State == kVehicleMounting)
    {
        if (State == kVehicleParked && Hovered && StandBody)
        {
            StandBody->SetFrame(1);
            LiveObject::Draw(g);
        }
        if (StandBody)
            StandBody->SetFrame(0);
    }
    // Vehicle pictures are drawn filtered, whatever the object asks.
    g->PushFilter(1);
    const int savedOverride = g->filterOverride;
    g->filterOverride = 1;
    // The body and wheels, then the pictures from the back to the front, the cargo and the coin between.
    LiveObject::Draw(g);
    DrawPicture(*g, BottomImage, Position.x + BottomOffset.x, Position.y + BottomOffset.y);
    DrawPicture(*g, BackImage, Position.x + BackOffset.x, Position.y + BackOffset.y);
    if (Owner == nullptr || !Owner->EndPayOutDone)
    {
        for (int i = 0; i < Cargo.Count(); ++i)
        {
            if (Cargo[i])
                DrawPicture(*g, Cargo[i]->ItemImage, Cargo[i]->Position.x, Cargo[i]->Position.y);
        }
    }
    if (WaitingCoin)
        DrawPicture(*g, WaitingCoin->ItemImage, WaitingCoin->Position.x + Position.x,
                    WaitingCoin->Position.y + Position.y);
    DrawPicture(*g, FrontImage, Position.x + FrontOffset.x, Position.y + FrontOffset.y);
    // The courier rides along as a still picture.
    if (State == kVehicleAway && Kind != kVehicleBike && Rider && Rider->data)
    {
        const int frames = Rider->GetFrameCount();
        const int frame = Kind == kVehicleMotorcycle ? frames - 1 : 0;
        const int kept = Rider->frame;
        Rider->SetFrame(frame);
        Rider->Draw(*g, Position.x, Position.y, true);
        Rider->SetFrame(kept);
    }
    // The smoke over everything.
    if (Smoke)
        Smoke->Render(*g, 0.0f, 0.0f);
    g->filterOverride = savedOverride;
    g->PopFilter();
}

void Bike::DrawReservedSlots(Graphics* g)
{
    if (g == nullptr || Owner == nullptr || !Owner->Girl)
        return;
    const int free = Capacity - Cargo.Count();
    int n = Owner->Girl->CountPendingActions(this);
    if (n > free)
        n = free;
    for (int k = 0; k < n; ++k)
    {
        const int slot = Cargo.Count() + k;
        if (slot >= kVehicleSlots)
            break;
        DrawPicture(*g, IMAGE_MARK_GIRL, Slots[slot].x + Position.x + kMarkShift,
                    Slots[slot].y + Position.y + kMarkShift);
    }
}
