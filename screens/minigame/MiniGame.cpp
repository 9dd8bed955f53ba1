// The bonus game's construction and its loading: the file's things, their pictures and clean
// frames, the groups and their slots, the clock, the give-up button and the first-play test.
#include "screens/minigame/MiniGame.h"

#include "engine/animation/AnimationRegistry.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressIndicator.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "gameplay/HintManager.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/LevelStatistics.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Clock.h"
#include "platform/system/Debug.h"
#include "screens/map/Map.h"
#include "screens/minigame/MiniGameFile.h"

#include <cmath>

namespace
{

constexpr const char* kSparksFile = "Data\\Particles\\minigame_sparks.psi";
constexpr int kStartHint = 510;
// Long enough before the last find that the first find never continues a combo.
constexpr Platform::DWORD kNoComboBefore = 10000;
constexpr int kFirstNightSound = 100;
constexpr int kLastFirstNightSound = 500;
// The flight ends at the slot's icon, this far into the slot.
constexpr float kTargetOffsetX = 30.0f;
constexpr float kTargetOffsetY = 25.0f;

void Report(const std::string& text)
{
    Platform::ReportProblem(text + "\n");
}

} // namespace

MiniGame::Item::Item() = default;
MiniGame::Item::~Item() = default;

MiniGame::MiniGame(Game* owner, const String& gameName) : GameWidget(owner), name(gameName)
{
    const std::array<Vesk::Image*, kGroupCount> icons = {
        IMAGE_GUI_ANIMAL_SHEEP,   IMAGE_GUI_ANIMAL_LAMB,       IMAGE_GUI_ANIMAL_GOOSE,
        IMAGE_GUI_ANIMAL_HEN,     IMAGE_GUI_ANIMAL_TURKEY,     IMAGE_GUI_ANIMAL_CHICKEN,
        IMAGE_GUI_ANIMAL_GOSLING, IMAGE_GUI_ANIMAL_GOATKID,    IMAGE_GUI_ANIMAL_TURKEYKID,
        IMAGE_GUI_ANIMAL_CALF,    IMAGE_GUI_ANIMAL_BROWNSHEEP, IMAGE_GUI_ANIMAL_COW,
    };
    for (std::size_t i = 0; i < icons.size(); ++i)
        animalIcons[i] = icons[i];
    Load();
    escapeOpensMenu = true;
    darknessCountdown = RandomInt(kFirstNightSound, kLastFirstNightSound);
}

MiniGame::~MiniGame() = default;

gc<Vesk::Image*> MiniGame::LoadPicture(const String& file)
{
    if (game == nullptr)
        return gc<Vesk::Image*>();
    return gc<Vesk::Image*>(game->GetImage(MiniGamePicturePath(name, file), true));
}

gc<Ruv::ruvParticleSystem*> MiniGame::NewSystem(const char* file)
{
    if (game == nullptr)
        return gc<Ruv::ruvParticleSystem*>();
    try
    {
        return gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(file, 0.0f));
    }
    catch (int)
    {
        // The preset's loader has said what is wrong; the game goes on without the effect.
        return gc<Ruv::ruvParticleSystem*>();
    }
}

FPoint MiniGame::GetGroupSlot(int group) const
{
    int lower = 0;
    for (const auto& [g, count] : groupCounts)
    {
        if (g >= 0 && g < group && count > 0)
            ++lower;
    }
    return FPoint(kSlotLeft + kSlotStep * static_cast<float>(lower), kSlotTop);
}

void MiniGame::Load()
{
    PlayerProgress* progress = game != nullptr && game->player ? game->player->current : nullptr;

    // 1. A clean start of the end sequence and of the money.
    endTimer = 0.0f;
    finished = false;
    runOffSteps = 0;
    pendingTrailMoney = 0;
    fastForward = false;
    fastForwardUsed = false;
    extraCaption = gc<JumpingLetters*>();
    shownExtraMoney = 0;
    timeBonus = 0;
    if (progress != nullptr)
        progress->extraMoney.Set(0);

    // 2. Nothing of the last game is left; a statistics panel still open goes too.
    effects.Clear();
    darkness = false;
    items.Clear();
    groupCounts.clear();
    groupFound.clear();
    controls.Clear();
    for (const gc<GameWidget*>& child : children)
        child->closeRequested = true;
    statistics = gc<LevelStat*>();
    problems.clear();

    // 3. and 4. The file.
    const std::string path = MiniGameFileName(name);
    const MiniGameFileContent content = ReadMiniGameFile(path);
    problems = content.problems;
    if (!content.opened)
        problems.push_back(path + ": the bonus game's file cannot be opened");
    else if (content.items.empty())
        problems.push_back(path + ": the bonus game's file holds no item");
    totalTime = content.totalTime;
    darkness = content.darkness;
    if (content.hasBackground)
        background = LoadPicture(content.background);

    for (std::size_t i = 0; i < content.items.size(); ++i)
    {
        const MiniGameFileItem& entry = content.items[i];
        const std::string itemName = path + ": item " + std::to_string(entry.number);
        gc<Item*> item(new Item);
        item->x = entry.x;
        item->y = entry.y;
        item->ax = entry.ax;
        item->ay = entry.ay;
        item->group = entry.group;
        item->picture = LoadPicture(entry.img);
        // A thing that cannot be drawn cannot be found: the game would never end by finds.
        auto* scene = dynamic_cast<Vesk::MemoryImage*>(item->picture.Get());
        if (scene == nullptr)
        {
            problems.push_back(itemName + " left out: its picture \"" + NarrowString(entry.img) +
                               "\" does not load");
            continue;
        }
        if (!entry.animation.empty() && entry.frame >= 1 && game != nullptr)
        {
            gc<AnimationData> data;
            try
            {
                data = game->animationRegistry.Get(entry.animation, false);
            }
            catch (int)
            {
            }
            if (!data)
            {
                problems.push_back(itemName + " left out: its animation \"" + NarrowString(entry.animation) +
                                   "\" is not registered");
                continue;
            }
            if (entry.frame > data->GetFrameCount())
            {
                problems.push_back(itemName + " left out: its frame " + std::to_string(entry.frame) +
                                   " lies beyond the " + std::to_string(data->GetFrameCount()) +
                                   " frames of \"" + NarrowString(entry.animation) + "\"");
                continue;
            }
            item->frameData = data;
            item->frame = std::make_unique<SpriteFrame>(*data, entry.frame - 1);
            if (entry.flipX)
            {
                item->frame->frame.x += item->frame->frame.width;
                item->frame->frame.width = -item->frame->frame.width;
            }
            if (entry.flipY)
            {
                item->frame->frame.y += item->frame->frame.height;
                item->frame->frame.height = -item->frame->frame.height;
            }
        }
        auto counted = groupCounts.find(item->group);
        if (counted != groupCounts.end())
        {
            ++counted->second;
        }
        else
        {
            groupCounts[item->group] = 1;
            groupFound[item->group] = 0;
        }
        items.Add(item);
    }
    for (const std::string& problem : problems)
        Report(problem);

    // 5. Every thing flies to its group's icon.
    for (gc<Item*>& item : items)
    {
        const FPoint slot = GetGroupSlot(item->group);
        item->targetX = slot.x + kTargetOffsetX;
        item->targetY = slot.y + kTargetOffsetY;
        item->Update();
    }

    // 6. and 7. The clock and the give-up button.
    clock = gc<ProgressIndicator*>(new ProgressIndicator(game, totalTime));
    giveUpButton =
        gc<Button*>(new Button(this, kGiveUpX, kGiveUpY, IMAGE_GUI_MINIGAME_BUTTON_NORMAL,
                               IMAGE_GUI_MINIGAME_BUTTON_OVER, IMAGE_GUI_MINIGAME_BUTTON_PUSH, nullptr));
    giveUpButton->handlers.Add(this, &MiniGame::OnGiveUp);
    controls.Add(gc<GUIObject*>(giveUpButton));

    // 8. Misses and combos from now.
    const Platform::DWORD now = Platform::GetTickCount();
    missCount = 0;
    missWindowStart = now;
    lastFindTime = now - kNoComboBefore;
    comboCount = 1;
    comboPending = false;

    // 9. The sparks of the slots.
    slotSparks = NewSystem(kSparksFile);
    particles.Clear();

    // 10. Only the first play of a bonus level pays.
    firstPlay = true;
    if (progress != nullptr && game->map)
        firstPlay = !progress->disabledLevels.Contains(game->map->selectedLevel);
    // A game without things would end at once and turn its whole clock into extra money.
    unreadable = items.Count() == 0;
    moneyEligible = firstPlay && !unreadable;

    // 11. The game's first hint.
    if (game != nullptr && game->hints)
    {
        game->hints->ResetForLevel();
        game->hints->ShowHint(kStartHint);
    }
}
