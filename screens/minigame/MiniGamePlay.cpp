// The bonus game's play: the hit test, finds and misses with their penalty, combos, the clock,
// the flights into the slots, night sounds, giving up, the end sequence that turns the time left
// into extra money, and the statistics that pay for the found things.
#include "screens/minigame/MiniGame.h"

#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressIndicator.h"
#include "engine/text/Font.h"
#include "framework/sound/MusicInterface.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/MusicTracks.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "gameplay/HintManager.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/LevelData.h"
#include "gameplay/LevelStatistics.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/TimeTrail.h"
#include "platform/system/Clock.h"
#include "screens/map/Map.h"

#include <algorithm>
#include <cmath>

namespace
{

// Runs a hidden-object round from the first press to the money panel. Presses mark a thing as
// found or count a miss; the update ages found things until they reach their slots, moves the
// clock, and starts the end once no thing is left or the time is out. An endTimer above zero means
// the end has begun, which stops further finds and the ordinary clock. With money still to earn,
// the time left is run off into trails before Finish builds the statistics panel; after giving up
// or running out of time, Finish comes at once. The panel's events then carry amounts from row to
// row through each row's Value.
constexpr const char* kSmokeFile = "Data\\Particles\\minigame_smoke.psi";
constexpr const char* kSparksFile = "Data\\Particles\\minigame_sparks.psi";
// One update in seconds. Item ages, particles and endTimer advance by it, so they share the
// clock's unit of 10 ms.
constexpr float kStep = 0.01f;
// Steps per update while the end is hurried. They apply to effects, trail sparks and the end
// sequence; slot sparks, smoke and item flights keep their single step.
constexpr int kFastSteps = 10;
constexpr int kPenaltyHint = 520;
// Upper limit of clock updates run off in one step. At 10 ms each, 100 of them are one second of
// play, which matches the one MoneyPerSecond paid per step.
constexpr int kMaxRunOffAdvances = 100;
constexpr int kTrailPeriod = 10;
// endTimer is set back to this value on each clock update run off, so the end cannot finish while
// time is still being turned into money.
constexpr float kRunOffHold = 7.0f;
constexpr float kFastForwardHold = 8.0f;
// The clock hand's tip, where the time trails start: the face's centre and the hand's length.
constexpr float kHandX = 31.0f;
constexpr float kHandY = 41.0f;
constexpr float kHandLength = 20.0f;
constexpr float kScreenCentreX = 400.0f;
// The sparks of a slot burst at its icon.
constexpr float kSlotSparksX = 17.0f;
constexpr float kSlotSparksY = 24.0f;
constexpr int kNightSoundMin = 500;
constexpr int kNightSoundMax = 1000;
// The statistics panel's rows.
constexpr int kBlankRowHeight = 30;
constexpr float kGroupTextOffset = 30.0f;
constexpr float kGroupIconLeft = 190.0f;
constexpr float kLevelMoneySize = 45.0f;
constexpr float kLevelMoneyGap = -8.0f;
constexpr float kCoinX = 484.0f;
constexpr float kGameCoinsX[] = {484.0f, 468.0f, 452.0f};
constexpr float kRollSpeed = 0.3f;
// Rows with fewer found things are counted faster: the speed is this number less the found count,
// but at least 1.
constexpr int kCountUnits = 10;

const Color kPenaltyColour(1.0f, 0.25f, 0.25f, 1.0f);
const Color kYellow(1.0f, 1.0f, 0.0f, 1.0f);

// Caption key and sound for one combo size. The sound is held by address, so its number is read
// from the global when it is played.
struct ComboRow
{
    const char16_t* key;
    int* sound;
};

// Caps progress at the top only; a negative value passes through, so callers must not hand in a
// time below zero.
float Clamp1(float p)
{
    return std::min(1.0f, p);
}

// Looks up a caption's text. Without a game there is no string table, and the key itself becomes
// the text.
TextRecord Text(Game* game, const char16_t* key)
{
    if (game != nullptr)
        return game->strings.Get(key);
    TextRecord record;
    record.text = key;
    return record;
}

} // namespace

// ---- Items ----

bool MiniGame::Item::HitTest(float px, float py) const
{
    if (found)
        return false;
    // Only a picture held in memory can be tested by pixel; with no picture, or one of another
    // kind, the thing cannot be hit.
    auto* image = dynamic_cast<Vesk::MemoryImage*>(picture.Get());
    if (image == nullptr)
        return false;
    const int dx = static_cast<int>(RoundHalfDown(px - x));
    const int dy = static_cast<int>(RoundHalfDown(py - y));
    // Must come before the pixel is read: an offset outside the picture would index beyond its
    // bits. A picture 40 wide accepts dx from 0 to 39.
    if (dx < 0 || dy < 0 || dx >= image->mWidth || dy >= image->mHeight)
        return false;
    // Without pixel data the whole rectangle counts as a hit.
    const std::uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return true;
    // Transparent pixels are no part of the thing.
    return (bits[dy * image->mWidth + dx] >> 24) != 0;
}

// Ages a found thing by one step. The centre is worked out before the found check because
// FindOrMiss places the smoke there at the moment of the find. Between kFadeInTime and arrival the
// smoke is fired on every update, then stopped once.
void MiniGame::Item::Update()
{
    const float width = frame ? frame->width : 0.0f;
    const float height = frame ? frame->height : 0.0f;
    centre = Vector3(ax + width * 0.5f, ay + height * 0.5f, 0.0f);
    if (!found)
        return;
    foundTime += kStep;
    if (foundTime > kFadeInTime && smoke && !arrived)
        smoke->Fire();
    if (foundTime > kArrivalTime && !arrived)
    {
        // Only a flag is set here. MiniGame::Update sees it in the same pass, counts the thing for
        // its group and takes it out of the list.
        arrived = true;
        if (smoke)
            smoke->Stop();
    }
}

// ---- Input ----

void MiniGame::MouseDown(int x, int y, int clickCode)
{
    GameWidget::MouseDown(x, y, clickCode);
    HintManager* hints = game != nullptr ? game->hints.Get() : nullptr;
    // A press on the hint, or one that a click hint is waiting for, belongs to the hint manager
    // and must not count as a miss.
    if (hints != nullptr && (hints->HitTest(pointerX, pointerY) || hints->IsCurrentClick()))
        return;
    // A press on the give-up button or behind the menu would otherwise also search the scene and
    // could bring a time penalty.
    if (IsMenuShown() || (giveUpButton && giveUpButton->hover))
        return;
    // One press per game hurries the end sequence.
    if (extraCaption && extraCaption->StartDelay <= 0.0f && !fastForwardUsed)
        fastForward = fastForwardUsed = true;
    // Once the time is out or the end has begun, the scene is closed to finds and misses.
    if ((clock && clock->IsActive()) || endTimer > 0.0f)
        return;
    FindOrMiss();
}

// Takes the first thing in list order whose picture is hit; things already found are passed over
// by HitTest. A find also clears the misses counted so far, so the penalty needs kMissesThatCost
// misses with no find between them.
void MiniGame::FindOrMiss()
{
    const Platform::DWORD now = Platform::GetTickCount();
    int hit = -1;
    for (int i = 0; i < items.Count() && hit < 0; ++i)
    {
        if (items.At(i)->HitTest(pointerX, pointerY))
            hit = i;
    }

    if (hit < 0)
    {
        if (game != nullptr)
            game->PlaySound(SOUND_EMPTY_CLICK);
        // The window is fixed, not sliding: it opens with the first miss after the old one has run
        // out, and later misses inside it do not prolong it.
        if (now - missWindowStart > kMissWindowMs)
        {
            missCount = 0;
            missWindowStart = now;
        }
        if (++missCount >= kMissesThatCost)
        {
            missCount = 0;
            // The penalty is a share of the full turn, since the ring maps totalTime updates onto
            // one turn. It is left in pendingAdvance for the clock to work off, not written to the
            // angle.
            if (clock)
                clock->pendingAdvance +=
                    kRingFullTurn * static_cast<float>(kPenaltyUpdates) / static_cast<float>(totalTime);
            AddCaption(u"15 SECONDS", kPenaltyColour);
            if (game != nullptr)
            {
                game->PlaySound(SOUND_ALARM_15);
                if (game->hints)
                    game->hints->ShowHint(kPenaltyHint);
            }
        }
        return;
    }

    // The found thing is drawn last, above the others.
    gc<Item*> item = items.At(hit);
    // Moving the thing to the end changes the indices, so hit is not valid after this line; the
    // item is held by its own reference.
    items.RemoveAt(hit);
    items.Add(item);
    item->found = true;
    item->smoke = NewSystem(kSmokeFile);
    if (item->smoke)
    {
        item->smoke->MoveTo(item->centre.x, item->centre.y, true);
        particles.Add(item->smoke);
    }
    if (gc<Ruv::ruvParticleSystem*> sparks = NewSystem(kSparksFile))
    {
        // Tag 1 lets Update drop a system once it is spent. These sparks fire at once and get it
        // now; the smoke gets it on arrival, because it starts later and would be dropped while
        // still waiting.
        sparks->userTag = 1;
        sparks->FireAt(pointerX, pointerY, 0.0f);
        particles.Add(sparks);
    }
    missCount = 0;
    if (game != nullptr)
        game->PlaySound(SOUND_FOUND);
    // The window is measured from the last find, so every quick find prolongs the chain. A slow
    // one starts again at 1. The caption is left to the next update through comboPending.
    if (now - lastFindTime < kComboWindowMs)
    {
        ++comboCount;
        comboPending = true;
    }
    else
    {
        comboCount = 1;
    }
    lastFindTime = now;
}

void MiniGame::MouseUp(int x, int y, int clickCode)
{
    GameWidget::MouseUp(x, y, clickCode);
    HintManager* hints = game != nullptr ? game->hints.Get() : nullptr;
    if (hints != nullptr && hints->HitTest(pointerX, pointerY))
        hints->OnClick();
}

void MiniGame::OnGiveUp(GUIObject* /*sender*/)
{
    // StartEnd only sets the timer. With moneyEligible cleared and no extra money caption yet,
    // StepEndSequence goes straight to Finish on the next running update.
    StartEnd();
    moneyEligible = false;
}

// ---- The update ----

void MiniGame::AddCaption(const char16_t* key, const Color& color)
{
    effects.Add(gc<GameObject*>(new JumpingLetters(game, Text(game, key), true, color, gc<Font*>())));
}

void MiniGame::StartEnd()
{
    if (game != nullptr && game->musicInterface != nullptr)
    {
        game->musicInterface->StopAllMusic();
        game->musicInterface->PlayMusic(kMusicWin, 0, true);
    }
    // Any value above zero would do: exactly 0 means that the end has not begun, and that test
    // guards the clock and a second StartEnd in Update.
    endTimer = 0.001f;
}

// Keeps sparks handed over by others and updates them until their last particle is gone; null is
// ignored.
void MiniGame::AdoptTrailSparks(const gc<Ruv::ruvParticleSystem*>& sparks)
{
    if (sparks)
        trailSparks.Add(sparks);
}

void MiniGame::ShowComboCaption()
{
    if (!comboPending)
        return;
    comboPending = false;
    const ComboRow rows[] = {
        {u"COMBO", &SOUND_COMBO1},
        {u"SUPER COMBO", &SOUND_COMBO2},
        {u"GREATEST COMBO", &SOUND_COMBO3},
        {u"INCREDIBLE COMBO", &SOUND_COMBO4},
        {u"UNBELIEVABLE COMBO", &SOUND_COMBO5},
    };
    // Keeps the row index from going below zero. A count of 2 takes row 0, 6 takes row 4, and 9 is
    // capped at 6 and takes row 4 too.
    if (comboCount < 2)
        return;
    const ComboRow& row = rows[std::min(comboCount, 6) - 2];
    AddCaption(row.key, kYellow);
    if (game != nullptr)
        game->PlaySound(*row.sound);
}

void MiniGame::Update()
{
    GameWidget::Update();
    MarkDirty();
    HintManager* hints = game != nullptr ? game->hints.Get() : nullptr;
    if (hints != nullptr)
        hints->HitTest(pointerX, pointerY);
    // Behind the menu nothing moves: not the clock, not the flights, not the end.
    if (IsMenuShown())
        return;

    // Read once per update, so a hurry that ends inside the end sequence still leaves the trail
    // sparks their ten steps in this update.
    const int steps = fastForward ? kFastSteps : 1;
    for (int s = 0; s < steps; ++s)
    {
        // The index moves on only when nothing was removed; otherwise the effect that slid into
        // the gap would miss its step. The loops below follow the same rule.
        for (int i = 0; i < effects.Count();)
        {
            gc<GameObject*> effect = effects.At(i);
            effect->Update();
            if (effect->Dead)
                effects.RemoveAt(i);
            else
                ++i;
        }
    }

    if (slotSparks)
        slotSparks->Update(kStep, false);
    for (int i = 0; i < particles.Count();)
    {
        gc<Ruv::ruvParticleSystem*> system = particles.At(i);
        system->Update(kStep, false);
        // Spent sparks and the smoke of things that have arrived go once their last puff is gone.
        if (system->userTag == 1 && !system->IsRunning() && system->GetParticlesAlive() == 0)
            particles.RemoveAt(i);
        else
            ++i;
    }

    for (int i = 0; i < items.Count();)
    {
        gc<Item*> item = items.At(i);
        item->Update();
        if (!item->arrived)
        {
            ++i;
            continue;
        }
        // From now on the particle loop may drop the smoke, but not before its last puff has
        // faded.
        if (item->smoke)
            item->smoke->userTag = 1;
        // Things count on arrival, not on the click. A thing in flight also keeps the list from
        // being empty, so the end for a cleared scene waits for the last flight.
        const int found = ++groupFound[item->group];
        if (found == groupCounts[item->group] && game != nullptr)
            game->PlaySharedSound(SOUND_GOAL, false, nullptr);
        const FPoint slot = GetGroupSlot(item->group);
        items.RemoveAt(i);
        if (slotSparks)
            slotSparks->FireAt(slot.x + kSlotSparksX, slot.y + kSlotSparksY, 0.0f);
    }

    ShowComboCaption();

    // An open child, such as the statistics panel, stops the clock and the start of the end.
    if (children.Count() == 0 && clock)
    {
        const bool hintHolds = hints != nullptr && (hints->IsCurrentStop() || hints->IsCurrentClick());
        // Stop hints and click hints both hold the clock, but only a click hint also holds back
        // the end. Once endTimer has left 0 the clock moves only through RunOffStep.
        if (!hintHolds && endTimer == 0.0f)
            clock->Update(false);
        const bool waitsForClick = hints != nullptr && hints->IsCurrentClick();
        if ((items.Count() == 0 || clock->IsActive()) && !waitsForClick)
        {
            if (clock->IsActive())
                moneyEligible = false;
            if (endTimer == 0.0f)
                StartEnd();
        }
    }

    if (darkness)
    {
        // With a new count of 500 to 1000 updates, the next night sound comes after roughly 5 to
        // 10 seconds.
        if (--darknessCountdown < 0)
        {
            int* sounds[] = {&SOUND_DARKNESS1, &SOUND_DARKNESS2, &SOUND_DARKNESS3, &SOUND_DARKNESS4};
            const int pick = RandomInt(0, 1000) % 4;
            if (game != nullptr)
                game->PlaySharedSound(*sounds[pick], false, nullptr);
            darknessCountdown = RandomInt(kNightSoundMin, kNightSoundMax);
        }
    }

    for (int s = 0; s < steps; ++s)
    {
        for (int i = 0; i < trailSparks.Count();)
        {
            gc<Ruv::ruvParticleSystem*> sparks = trailSparks.At(i);
            sparks->Update(kStep, false);
            if (!sparks->IsRunning() && sparks->GetParticlesAlive() == 0)
                trailSparks.RemoveAt(i);
            else
                ++i;
        }
    }

    if (endTimer > 0.0f)
        StepEndSequence();
}

// Turns the ring's angle back into seconds. Half a turn of 9000 updates is 4500, so 45 seconds.
// Rounding comes before the division because a float angle a hair short, say 2999.9999 updates,
// would otherwise give 29 seconds instead of 30.
int MiniGame::ElapsedSeconds() const
{
    if (!clock || !clock->ring)
        return 0;
    const double updates = RoundHalfDown(static_cast<double>(clock->ring->angle) / kRingFullTurn * totalTime);
    return static_cast<int>(updates) / 100;
}

// Each limit belongs to the lower step: 29 seconds give 150 for each found thing, 30 give 100, and
// 120 or more give 30.
int MiniGame::TimeBonusFor(int elapsedSeconds)
{
    if (elapsedSeconds < 30)
        return 150;
    if (elapsedSeconds < 60)
        return 100;
    if (elapsedSeconds < 90)
        return 80;
    if (elapsedSeconds < 120)
        return 50;
    return 30;
}

void MiniGame::StepEndSequence()
{
    // The caption has to be part of this test: running the clock off makes it active, and Update
    // then clears moneyEligible in the middle of the sequence. Without the check the run-off would
    // be cut short.
    if (!moneyEligible && !extraCaption)
    {
        Finish();
        return;
    }
    const int steps = fastForward ? kFastSteps : 1;
    for (int s = 0; s < steps && !finished; ++s)
    {
        if (!extraCaption)
        {
            extraCaption = gc<JumpingLetters*>(
                new JumpingLetters(game, Text(game, u"EXTRA MONEY"), false, kYellow, gc<Font*>()));
            // Remembers how many letters the caption itself has, before any amount is added;
            // RunOffStep cuts back to this number.
            extraCaption->BaseLetterCount = extraCaption->Letters.Count();
            const float size = extraCaption->LetterFont ? extraCaption->LetterFont->size : 0.0f;
            // The letters are already laid out, so the base line and every letter box must be
            // raised by the same half size.
            extraCaption->BaseY -= size * 0.5f;
            for (int i = 0; i < extraCaption->Letters.Count(); ++i)
                extraCaption->Letters.At(i).Box.y -= size * 0.5f;
            effects.Add(gc<GameObject*>(extraCaption));
        }
        else if (extraCaption->Settled)
        {
            RunOffStep();
        }
        endTimer += kStep;
        if (endTimer > kEndFinish)
            Finish();
    }
}

// Turns up to a second of the time left into money and rewrites the amount. Trails carry the money
// of ten steps: at 5 per step, 23 steps give two trails of 50 and, on the first step that finds
// the clock run out, one of 15.
void MiniGame::RunOffStep()
{
    int advances = 0;
    while (clock && advances < kMaxRunOffAdvances && !clock->IsActive())
    {
        endTimer = kRunOffHold;
        clock->Update(true);
        if (game != nullptr)
            game->PlaySharedSound(SOUND_CLOCK_BONUS, true, nullptr);
        ++advances;
    }
    // The angle is measured clockwise from the top: at 0 the tip lies straight above the centre,
    // at (31, 21).
    const float a = clock && clock->ring ? clock->ring->angle : 0.0f;
    const float tipX = kHandX + kHandLength * SinF(a);
    const float tipY = kHandY - kHandLength * CosF(a);
    if (advances > 0)
    {
        ++runOffSteps;
        if (game != nullptr && game->levelData)
            pendingTrailMoney += game->levelData->MoneyPerSecond;
        if (runOffSteps % kTrailPeriod == 0)
        {
            effects.Add(gc<GameObject*>(new TimeTrail(game, tipX, tipY, pendingTrailMoney)));
            pendingTrailMoney = 0;
        }
    }
    else if (pendingTrailMoney > 0)
    {
        effects.Add(gc<GameObject*>(new TimeTrail(game, tipX, tipY, pendingTrailMoney)));
        pendingTrailMoney = 0;
    }

    // The amount under the caption, written again from what the trails have brought.
    while (extraCaption->Letters.Count() > extraCaption->BaseLetterCount)
        extraCaption->Letters.RemoveAt(extraCaption->Letters.Count() - 1);
    // The amount is read from the player's progress and not from pendingTrailMoney, so money still
    // waiting for a trail is not shown.
    PlayerProgress* progress = game != nullptr && game->player ? game->player->current : nullptr;
    const int extra = progress != nullptr ? progress->GetExtraMoney() : 0;
    if (extra > 0)
    {
        if (extra != shownExtraMoney && game != nullptr)
            game->PlaySharedSound(SOUND_MONEY_COUNT, true, nullptr);
        shownExtraMoney = extra;
        const String text = u"$" + IntToString(extra);
        gc<Font*> font = extraCaption->LetterFont;
        // The letters are laid out from 0 to learn the width, then moved as one. An amount 60 wide
        // is shifted by 400 - 30 = 370 and spans 370 to 430.
        float cursor = 0.0f;
        const int first = extraCaption->Letters.Count();
        for (char16_t c : text)
        {
            JumpingLetters::Item letter;
            letter.Letter = String(1, c);
            letter.Box = font ? font->DrawAt(letter.Letter, cursor, extraCaption->BaseY)
                              : FRect(cursor, extraCaption->BaseY, 0.0, 0.0);
            cursor = static_cast<float>(letter.Box.x + letter.Box.width);
            extraCaption->Letters.Add(letter);
        }
        const float shift = kScreenCentreX - cursor / 2.0f;
        for (int i = first; i < extraCaption->Letters.Count(); ++i)
            extraCaption->Letters.At(i).Box.x += shift;
    }
    else
    {
        shownExtraMoney = 0;
    }

    // Trails added earlier in this step are seen here too, so the hurry cannot end before they are
    // gone.
    bool trailLeft = false;
    for (const gc<GameObject*>& effect : effects)
        trailLeft = trailLeft || dynamic_cast<TimeTrail*>(effect.Get()) != nullptr;
    // With the last trail gone, a hurried end jumps to the later hold time once. Clearing
    // fastForward prevents a second jump, and fastForwardUsed keeps another press from setting it
    // again.
    if (extra > 0 && !trailLeft)
    {
        if (fastForward)
            endTimer = kFastForwardHold;
        fastForward = false;
    }
}

// ---- The end ----

void MiniGame::Finish()
{
    // Finish can be reached again on later updates because endTimer stays above zero; a second run
    // would add another panel and complete the level twice.
    if (finished)
        return;
    finished = true;
    PlayerProgress* progress = game != nullptr && game->player ? game->player->current : nullptr;
    gc<LevelStat*> panel(new LevelStat(game));
    statistics = panel;

    // Zero for a replay or an unreadable game. That also leaves out the group counting events and
    // shows the game money from the start.
    timeBonus = firstPlay && !unreadable ? TimeBonusFor(ElapsedSeconds()) : 0;

    groupRows.clear();
    for (const auto& [group, count] : groupCounts)
    {
        if (count <= 0)
            continue;
        TextRecord label;
        label.text = timeBonus > 0 ? u"X " + IntToString(timeBonus) : String();
        gc<StatItem*> row(new StatItem(game, label, groupFound[group]));
        row->Shown = 0;
        row->X = kGroupTextOffset;
        Vesk::Image* icon =
            group >= 0 && group < kIconSlots ? animalIcons[static_cast<std::size_t>(group)] : nullptr;
        if (auto* image = dynamic_cast<Vesk::MemoryImage*>(icon))
            row->Sprites.Add(StatSprite{icon, kGroupIconLeft + image->mWidth * 0.5f});
        panel->Items.Add(row);
        groupRows.push_back(row);
    }
    // Where the groups would be, an unreadable game says why it pays nothing.
    std::size_t rows = groupRows.size();
    // The message takes a row's place, so it is counted and the filling below adds one blank
    // fewer.
    if (unreadable)
    {
        panel->Items.Add(StatLabelRow(game, "BONUS UNREADABLE", -1));
        ++rows;
    }
    // Fills up to two rows, so the money rows do not move up when the file has one group or none.
    for (; rows < 2; ++rows)
        panel->Items.Add(gc<StatItem*>(new StatItem(game, kBlankRowHeight)));
    panel->Items.Add(gc<StatItem*>(new StatItem(game, kBlankRowHeight)));

    extraRow = StatLabelRow(game, "EXTRA MONEY", progress != nullptr ? progress->GetExtraMoney() : 0);
    extraRow->Spacing = 0.0f;
    AddStatCoins(*extraRow, {kCoinX});
    levelRow = StatLabelRow(game, "LEVEL MONEY", 0);
    if (levelRow->Font)
        levelRow->Font->size = kLevelMoneySize;
    levelRow->Spacing = kLevelMoneyGap;
    AddStatCoins(*levelRow, {kCoinX});
    gameRow = StatLabelRow(game, "GAME MONEY", progress != nullptr ? progress->gameMoney : 0);
    AddStatCoins(*gameRow, {kGameCoinsX[0], kGameCoinsX[1], kGameCoinsX[2]});
    // With a time bonus this row stays hidden until TransferExtraMoney is done, and
    // TransferLevelMoney waits for it.
    gameRow->Visible = timeBonus <= 0;
    panel->Items.Add(extraRow);
    panel->Items.Add(levelRow);
    panel->Items.Add(gameRow);

    if (timeBonus > 0)
    {
        // Every group row is counted, however many groups the file has.
        panel->Events.Add(StatEvent(this, &MiniGame::CountGroupRow1));
        panel->Events.Add(StatEvent(this, &MiniGame::CountGroupRow2));
        for (std::size_t row = 2; row < groupRows.size(); ++row)
        {
            // The event is built from a member callback that knows no index, so the callback is
            // replaced by one that carries the row. It captures this, so the panel must not run
            // its events after the game is gone.
            StatEvent event(this, &MiniGame::CountGroupRow1);
            event.Callbacks = {[this, row](StatEvent* e) { CountGroupRow(e, row); }};
            panel->Events.Add(event);
        }
    }
    // These two must follow the group rows: each reads the level row's Value as the events before
    // it left it.
    panel->Events.Add(StatEvent(this, &MiniGame::TransferExtraMoney));
    panel->Events.Add(StatEvent(this, &MiniGame::TransferLevelMoney));

    AddChild(gc<GameWidget*>(panel));
    if (game != nullptr)
        game->PlaySharedSound(SOUND_MONEY_STAT, false, nullptr);

    // A replay marks nothing new: the level stays in the list once.
    if (progress != nullptr && game->map)
    {
        if (!progress->disabledLevels.Contains(game->map->selectedLevel))
            progress->disabledLevels.Add(game->map->selectedLevel);
        // Called for a replay as well; only the list entry above depends on whether the level is
        // new.
        game->map->CompleteLevel();
    }
}

// Rolls one group's count up and adds its pay to the level money. Three found things run at speed
// 7 and take about 0.14 seconds; ten or more run at speed 1 and take a full second.
void MiniGame::CountGroupRow(StatEvent* event, std::size_t index)
{
    if (index >= groupRows.size() || !levelRow)
    {
        event->Done = true;
        return;
    }
    StatItem& row = *groupRows[index];
    StatItem& level = *levelRow;
    if (row.Value < 0)
    {
        event->Done = true;
        return;
    }
    const int k = std::max(1, kCountUnits - row.Value);
    float p = event->Time * static_cast<float>(k);
    if (p >= 1.0f)
    {
        p = 1.0f;
        event->Done = true;
    }
    row.Shown = static_cast<int>(InterpolateSine(0.0f, static_cast<float>(row.Value), p));
    // Worked out afresh from level.Value on each step, so nothing adds up twice. Value moves on
    // only when the row is done: 200 with three things at 100 becomes 500, where the next row
    // starts.
    level.Shown = row.Shown * timeBonus + level.Value;
    if (event->Done)
        level.Value = level.Shown;
    else if (row.Value > 0 && game != nullptr)
        game->PlaySharedSound(SOUND_MONEY_COUNT, true, nullptr);
}

void MiniGame::CountGroupRow1(StatEvent* event)
{
    CountGroupRow(event, 0);
}

void MiniGame::CountGroupRow2(StatEvent* event)
{
    CountGroupRow(event, 1);
}

void MiniGame::TransferExtraMoney(StatEvent* event)
{
    if (!extraRow || !levelRow || !gameRow)
    {
        event->Done = true;
        return;
    }
    StatItem& extra = *extraRow;
    StatItem& level = *levelRow;
    // At 0.3 per second the roll takes about 3.3 seconds.
    float p = Clamp1(event->Time * kRollSpeed);
    if (p >= 1.0f || extra.Value == 0)
        event->Done = true;
    extra.Shown = static_cast<int>(InterpolateSine(static_cast<float>(extra.Value), 0.0f, p));
    // What leaves the extra row appears in the level row, so their shown sum stays the same: 40
    // extra shown as 15 puts 25 on the level money.
    level.Shown = extra.Value - extra.Shown + level.Value;
    if (!event->Done)
    {
        if (game != nullptr)
            game->PlaySharedSound(SOUND_MONEY_COUNT, true, nullptr);
        return;
    }
    if (PlayerProgress* progress = game != nullptr && game->player ? game->player->current : nullptr)
        progress->AddMoney(level.Shown);
    level.Value = level.Shown;
    // Lets the game money appear, which TransferLevelMoney is waiting for.
    gameRow->Visible = true;
}

void MiniGame::TransferLevelMoney(StatEvent* event)
{
    if (!levelRow || !gameRow)
    {
        event->Done = true;
        return;
    }
    StatItem& level = *levelRow;
    StatItem& total = *gameRow;
    // Being visible is not enough; the row must also have faded in fully before money rolls into
    // it.
    if (!total.Visible || total.Alpha < 1.0f)
    {
        // Held at its start until the game money has appeared; the panel adds one step.
        event->Time = -kStep;
        return;
    }
    float p = Clamp1(event->Time * kRollSpeed);
    if (p >= 1.0f || timeBonus == 0 || level.Value == 0)
        event->Done = true;
    level.Shown = static_cast<int>(InterpolateSine(static_cast<float>(level.Value), 0.0f, p));
    total.Shown = level.Value - level.Shown + total.Value;
    if (!event->Done)
    {
        if (game != nullptr)
            game->PlaySharedSound(SOUND_MONEY_COUNT, true, nullptr);
        return;
    }
    if (PlayerProgress* progress = game != nullptr && game->player ? game->player->current : nullptr)
        progress->gameMoney = total.Shown;
    total.Value = total.Shown;
    if (game != nullptr && game->player)
        game->player->Save();
}
