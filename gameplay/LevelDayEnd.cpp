// The day's end: whether the day is over, the end-of-day branch with its captions, songs and
// records, the end count that pays out what is still carried, runs the time bonus and counts
// the extra money up under "EXTRA MONEY", and the pay-out of the goods left about.
#include "gameplay/Level.h"

#include "animals/Egg.h"
#include "engine/core/Color.h"
#include "engine/effects/ProgressIndicator.h"
#include "engine/effects/ProgressRing.h"
#include "engine/text/Font.h"
#include "framework/sound/MusicInterface.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/MusicTracks.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/HintManager.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/LevelData.h"
#include "gameplay/Marta.h"
#include "homestead/Bike.h"
#include "homestead/CoinTrail.h"
#include "homestead/Honey.h"
#include "homestead/Place.h"
#include "homestead/TimeTrail.h"
#include "homestead/plants/Veget.h"

#include <cmath>

#include <string>

namespace
{

const Color kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const Color kFailureRed(1.0f, 0.25f, 0.25f, 1.0f);

constexpr float kUpdateSeconds = 0.01f;
constexpr float kFailedEndDelay = 5.0f;
constexpr float kWonEndDelay = 2.0f;
constexpr float kExpertExtraDelay = 2.0f;
// "LEVEL COMPLETE" waits for "EXPERT", and "EXTRA MONEY" for "LEVEL COMPLETE".
constexpr float kExpertCaptionDelay = 1.75f;
constexpr float kExtraMoneyDelay = 2.0f;
// The end count waits at this until the money caption has started showing.
constexpr float kWaitForMoney = 10000.0f;
constexpr float kWaitForMoneyMark = 1000.0f;
constexpr float kArcadeMoneyWait = 6.0f;
constexpr float kCasualMoneyWait = 2.0f;
// Nothing to pay out: the statistics follow almost at once.
constexpr float kNothingPaidWait = 0.1f;
// The time bonus holds the end count here while the clock runs out fast.
constexpr float kTimeBonusHold = 3.0f;
constexpr int kTimeBonusStepsPerUpdate = 100;
// A time trail carries the bonus of every 20 steps, from the tip of the clock's hand.
constexpr int kTimeTrailEvery = 20;
constexpr float kClockCentreX = 31.0f;
constexpr float kClockCentreY = 41.0f;
constexpr float kClockHand = 20.0f;
// The hint that the clock is running out; the day's end closes it.
constexpr int kClockHint = 90;
// The hand poses whose offsets place a good held in front, and where its pay-out starts from
// there.
constexpr int kLeftHandFrontOffset = 3;
constexpr int kRightHandFrontOffset = 9;
constexpr float kHandPayOutX = 10.0f;
constexpr float kHandPayOutY = 17.0f;
// A pay-out from the good's own position.
constexpr float kOwnPosition = -1000.0f;
// A ripe plant is paid out with the day's goods.
constexpr int kRipeStage = 8;
// The extra money's amount is centred under the caption.
constexpr float kScreenCentreX = 400.0f;

} // namespace

bool Level::IsDayOver()
{
    // A hint waiting for its click holds the day open, even a forced end.
    if (HintManager* hints = Hints(); hints != nullptr && hints->IsCurrentClick())
        return false;
    if (ForceDayOver)
        return true;

    const bool timeUp = DayClock && DayClock->IsActive();
    if (IsArcade() && timeUp)
    {
        if (Goals.Count() == 0)
        {
            GoalsMet = true;
            return true;
        }
        // The vehicle cashes in a packed load that lifts the money over the target. The day
        // stays open while coins fly: they may still reach the money goal.
        PlayerProgress* owner = CurrentProgress();
        if (Bike && Bike->WaitingCoin && Data && owner != nullptr &&
            owner->GetExtraMoney() + Bike->WaitingCoin->Price.sell >= Data->GoalTargets[kMoneyGoalKind])
            Bike->CashIn();
        for (int i = 0; i < Effects.Count(); ++i)
        {
            if (dynamic_cast<const CoinTrail*>(Effects[i].Get()) != nullptr)
                return false;
        }
        PlayerProgress* progress = CurrentProgress();
        if (Goals.Count() == 1 && Goals[0].Kind == kMoneyGoalKind && Data && progress != nullptr &&
            progress->GetExtraMoney() >= Data->GoalTargets[kMoneyGoalKind])
        {
            GoalsMet = true;
            return true;
        }
        DayFailed = true;
        return true;
    }
    // A level without goals ends when its goals are met too (its last delivery), not only by
    // the clock, which never runs out in the casual mode: otherwise the day would go on with
    // nothing left to click, since met goals pick nothing.
    if (HasGoals)
        return GoalsMet;
    return GoalsMet || timeUp;
}

int Level::PayOutCarriedItems(bool payOut)
{
    int count = 0;
    // In this order, each good counted and, with payOut, paid out by its coin trail: the girl's
    // left-hand and right-hand goods (her hands emptied), every egg and honey on the ground,
    // Marta's good (her hands emptied), the goods on the seven places, the ripe fruit of the
    // fruit places, and the vehicle's load while it stands. The other goods stay where they
    // are: the day is over.
    if (Girl)
    {
        // Each from the hand it is in: the hand's standing-front offset of the good's poses.
        struct Hand
        {
            gc<HandObject> (::Girl::*get)() const;
            void (::Girl::*release)();
            int offset;
        };
        static constexpr Hand kHands[] = {
            {&::Girl::GetLeftHandItem, &::Girl::ReleaseLeftHandItem, kLeftHandFrontOffset},
            {&::Girl::GetRightHandItem, &::Girl::ReleaseRightHandItem, kRightHandFrontOffset},
        };
        for (const Hand& hand : kHands)
        {
            gc<HandObject> good = ((*Girl).*hand.get)();
            if (!good)
                continue;
            ++count;
            if (!payOut)
                continue;
            const FPoint& offset = good->HandOffsets[hand.offset];
            good->PayOut(Girl->Position.x - static_cast<float>(offset.x) + kHandPayOutX,
                         Girl->Position.y - static_cast<float>(offset.y) + kHandPayOutY);
            ((*Girl).*hand.release)();
        }
    }
    // The eggs and the honey on the ground, each paid from where it lies.
    for (int i = 0; i < Eggs.Count(); ++i)
    {
        ++count;
        if (payOut)
            Eggs[i]->PayOut(kOwnPosition, kOwnPosition);
    }
    // The honey on the ground, paid from where each lies.
    for (int i = 0; i < Honeys.Count(); ++i)
    {
        ++count;
        if (payOut)
            Honeys[i]->PayOut(kOwnPosition, kOwnPosition);
    }
    // The good Marta carries, paid from where she stands, her hands emptied.
    if (Marta)
    {
        if (gc<HandObject*> good = Marta->GetCarriedItem())
        {
            ++count;
            if (payOut)
            {
                good->PayOut(Marta->Position.x, Marta->Position.y);
                Marta->SetCarriedItem(gc<HandObject*>());
            }
        }
    }
    // The goods lying on the seven places (only the carried kinds: a place may hold other
    // pictures), each from where it lies.
    for (const gc<Place*>& place : Places)
    {
        if (!place)
            continue;
        for (int i = 0; i < place->Goods.Count(); ++i)
        {
            HandObject* good = dynamic_cast<HandObject*>(place->Goods[i].Get());
            if (good == nullptr)
                continue;
            ++count;
            if (payOut)
                good->PayOut(kOwnPosition, kOwnPosition);
        }
    }
    // The ripe plants on the planting places, each from where it stands; the vehicle's load
    // last, while it stands at home.
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (!FruitPlaces[i] || FruitPlaces[i]->stage != kRipeStage)
            continue;
        ++count;
        if (payOut)
            FruitPlaces[i]->PayOut(kOwnPosition, kOwnPosition);
    }
    if (Bike && Bike->State == kVehicleParked)
    {
        for (int i = 0; i < Bike->Cargo.Count(); ++i)
        {
            if (!Bike->Cargo[i])
                continue;
            ++count;
            if (payOut)
                Bike->Cargo[i]->PayOut(kOwnPosition, kOwnPosition);
        }
    }
    return count;
}

void Level::RunDayEnd()
{
    Vesk::MusicInterface* music = game != nullptr ? game->musicInterface : nullptr;
    PlayerProgress* progress = CurrentProgress();
    if (music != nullptr)
        music->StopAllMusic();

    if (DayFailed)
    {
        Effects.Add(MakeCaption("TIME'S UP", false, kFailureRed));
        if (music != nullptr)
            music->PlayMusic(kMusicGameOver, 0, true);
        EndDelay = kFailedEndDelay;
        if (progress != nullptr && Data)
            ++progress->failCounts[Data->LevelIndex];
    }
    else
    {
        if (HintManager* hints = Hints())
            hints->CloseHint(kClockHint);
        if (HasGoals)
        {
            EndDelay = kWonEndDelay;
            gc<JumpingLetters*> complete = MakeCaption("LEVEL COMPLETE", true, kYellow);
            const bool expert = DayClock && DayClock->ring && DayClock->ring->angle <= kRingThreeQuarters;
            if (expert && IsArcade())
            {
                Effects.Add(MakeCaption("EXPERT", true, kYellow));
                complete->StartDelay = kExpertCaptionDelay;
                EndDelay += kExpertExtraDelay;
                if (progress != nullptr && Data && !progress->goldLevels.Contains(Data->LevelIndex))
                    progress->goldLevels.Add(Data->LevelIndex);
                if (game != nullptr)
                    game->PlaySharedSound(SOUND_EXPERT, false, nullptr);
            }
            if (music != nullptr)
                music->PlayMusic(kMusicWin, 0, true);
            Effects.Add(complete);

            if (progress != nullptr)
                DayEndCash = progress->GetExtraMoney();
            ExtraMoneyCaption = MakeCaption("EXTRA MONEY", false, kYellow);
            JumpingLetters& caption = *ExtraMoneyCaption;
            caption.BaseLetterCount = caption.Letters.Count();
            const float raise = caption.LetterFont ? caption.LetterFont->size * 0.5f : 0.0f;
            caption.BaseY -= raise;
            for (int i = 0; i < caption.Letters.Count(); ++i)
                caption.Letters[i].Box.y -= raise;
            caption.StartDelay = complete->StartDelay + kExtraMoneyDelay;
            // The casual mode shows the money only when something is left to pay out.
            if (!IsArcade() && PayOutCarriedItems(false) <= 0)
            {
                ExtraMoneyCaption.Release();
            }
            else
            {
                Effects.Add(ExtraMoneyCaption);
                EndDelay = kWaitForMoney;
            }
        }
        else
        {
            Effects.Add(MakeCaption("END OF DAY", false, kYellow));
        }
    }
    DayOver = true;
}

void Level::RunEndCountPass()
{
    EndDelay -= kUpdateSeconds;
    if (!ExtraMoneyCaption || ExtraMoneyCaption->StartDelay > 0.0f)
        return;

    if (EndDelay > kWaitForMoneyMark)
    {
        EndDelay = IsArcade() ? kArcadeMoneyWait : kCasualMoneyWait;
        if (PayOutCarriedItems(true) == 0)
            EndDelay = kNothingPaidWait;
        EndPayOutDone = true;
    }
    if (EndDelay < kTimeBonusHold && IsArcade())
        RunTimeBonus();
    ShowExtraMoney();
}

void Level::RunTimeBonus()
{
    int steps = 0;
    while (steps < kTimeBonusStepsPerUpdate && DayClock && !DayClock->IsActive())
    {
        EndDelay = kTimeBonusHold;
        DayClock->Update(true);
        // The girl owns the bonus sound, which stops with her.
        if (game != nullptr)
            game->PlaySharedSound(SOUND_CLOCK_BONUS, true, Girl.Get());
        ++steps;
    }
    bool send = false;
    if (steps > 0)
    {
        ++TimeBonusSteps;
        if (Data)
            TimeBonusPending += Data->MoneyPerSecond;
        send = TimeBonusSteps % kTimeTrailEvery == 0;
    }
    else
    {
        // The clock has run out: the last trail carries the rest.
        send = TimeBonusPending > 0;
    }
    if (!send)
        return;
    // The trail leaves the clock where its hand points.
    const float angle = DayClock && DayClock->ring ? DayClock->ring->angle : 0.0f;
    Effects.Add(
        gc<GameObject*>(new TimeTrail(game, kClockCentreX + kClockHand * std::sin(angle),
                                      kClockCentreY - kClockHand * std::cos(angle), TimeBonusPending)));
    TimeBonusPending = 0;
}

bool Level::TimeTrailFlying() const
{
    for (int i = 0; i < Effects.Count(); ++i)
    {
        if (dynamic_cast<const TimeTrail*>(Effects[i].Get()) != nullptr)
            return true;
    }
    return false;
}

void Level::ShowExtraMoney()
{
    JumpingLetters& caption = *ExtraMoneyCaption;
    while (caption.Letters.Count() > caption.BaseLetterCount && caption.Letters.Count() > 0)
        caption.Letters.RemoveAt(caption.Letters.Count() - 1);

    PlayerProgress* progress = CurrentProgress();
    const int extra = progress != nullptr ? progress->GetExtraMoney() - DayEndCash : 0;
    if (extra <= 0)
    {
        ExtraShown = 0;
        return;
    }
    if (extra != ExtraShown && game != nullptr)
        game->PlaySharedSound(SOUND_MONEY_COUNT, true, nullptr);
    ExtraShown = extra;

    // "$" and the amount, laid out left to right on the caption's line, then centred as a whole.
    const String amount = WidenString("$" + std::to_string(extra));
    const int first = caption.Letters.Count();
    float cursor = 0.0f;
    for (char16_t c : amount)
    {
        JumpingLetters::Item letter;
        letter.Letter = String(1, c);
        letter.Box = caption.LetterFont ? caption.LetterFont->DrawAt(letter.Letter, cursor, 0.0f)
                                        : FRect(cursor, 0.0, 0.0, 0.0);
        // One line under the raised caption, centred on the caption's old line.
        letter.Box.y = caption.BaseY;
        cursor = static_cast<float>(letter.Box.x + letter.Box.width);
        caption.Letters.Add(letter);
    }
    const float shift = kScreenCentreX - cursor / 2.0f;
    for (int i = first; i < caption.Letters.Count(); ++i)
        caption.Letters[i].Box.x += shift;

    // Once the money is counted and no time trail still flies the fast-forward ends.
    if (TimeTrailFlying())
        return;
    if (ClickedAfterEnd)
        EndDelay = kWonEndDelay;
    ClickedAfterEnd = false;
}
