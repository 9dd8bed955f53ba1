// The hints: reading the file, showing and closing, the level ranges, the timed hints and the
// per-update timing and fading. The layout, the clicks and the drawing are in HintDrawing.cpp.
#include "gameplay/HintManager.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/text/Font.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Debug.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "gameplay/LevelData.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace
{

constexpr const char16_t* kRootSection = u"hints";
constexpr const char16_t* kHintElement = u"hint";
constexpr const char16_t* kTimeElement = u"time";
constexpr const char16_t* kPointerAnimation = u"HintPointer";
// The hand's picture is drawn this far from the point it points at.
constexpr float kPointerOffsetX = -33.0f;
constexpr float kPointerOffsetY = -58.0f;

// The labels of the check box and the button: the thin game font at this size, in these colours,
// with wider letter spacing.
constexpr float kLabelSize = 28.0f;
constexpr Color kCheckLabelColor{49, 135, 49};
constexpr Color kContinueLabelColor{0, 94, 141};
constexpr float kLabelSpacingFactor = 1.5f;

constexpr float kUpdateSeconds = 0.01f;
constexpr float kFadeStep = 0.03f;
constexpr float kPercent = 0.01f;

// The number, or nothing when the text is no decimal integer of 32 bits.
std::optional<int> ReadInteger(const String& value)
{
    try
    {
        return static_cast<int>(StringToInt(value));
    }
    catch (int)
    {
        return std::nullopt;
    }
}

// A 1-based level number as an index; the lowest number cannot step below the range.
int LevelIndexOf(int number)
{
    return number == std::numeric_limits<int>::min() ? number : number - 1;
}

void ApplyHintAttribute(HintManager::Hint& hint, const String& name, const String& value)
{
    // The flags count by their presence alone: click="false" still waits for a click.
    struct FlagAttribute
    {
        const char16_t* name;
        bool HintManager::Hint::*member;
        bool value;
    };
    static constexpr FlagAttribute kFlags[] = {
        {u"click", &HintManager::Hint::Click, true},
        {u"large", &HintManager::Hint::Small, false},
        {u"flipx", &HintManager::Hint::FlipX, true},
        {u"flipy", &HintManager::Hint::FlipY, true},
    };
    for (const FlagAttribute& flag : kFlags)
    {
        if (name == flag.name)
        {
            hint.*flag.member = flag.value;
            return;
        }
    }
    if (name == u"stop")
    {
        try
        {
            hint.Stop = StringToBool(value);
        }
        catch (int)
        {
            // Not a boolean: the hint keeps its default.
        }
        return;
    }

    struct FloatAttribute
    {
        const char16_t* name;
        float HintManager::Hint::*member;
    };
    static constexpr FloatAttribute kFloats[] = {
        {u"x", &HintManager::Hint::WindowX},           {u"y", &HintManager::Hint::WindowY},
        {u"px", &HintManager::Hint::PointerX},         {u"py", &HintManager::Hint::PointerY},
        {u"circlex", &HintManager::Hint::CircleX},     {u"circley", &HintManager::Hint::CircleY},
        {u"starttime", &HintManager::Hint::StartTime}, {u"delay", &HintManager::Hint::Delay},
    };
    for (const FloatAttribute& attribute : kFloats)
    {
        if (name == attribute.name)
        {
            if (std::optional<int> n = ReadInteger(value))
                hint.*attribute.member = static_cast<float>(*n);
            return;
        }
    }

    std::optional<int> n;
    if (name == u"id" || name == u"startlevel" || name == u"level" || name == u"endlevel" ||
        name == u"circlescale")
        n = ReadInteger(value);
    if (!n)
        return;
    if (name == u"id")
        hint.Id = *n;
    else if (name == u"startlevel" || name == u"level")
        hint.StartLevel = LevelIndexOf(*n);
    else if (name == u"endlevel")
        hint.EndLevel = LevelIndexOf(*n);
    else
        hint.CircleScale = static_cast<float>(*n) * kPercent;
}

} // namespace

HintManager::HintManager(Game* owner) : game(owner) {}

HintManager::~HintManager() = default;

GameFileProblem HintManager::Load(const String& fileName)
{
    GameFileProblem problem;
    problem.file = NarrowString(fileName);
    DisplayTime = 10.0f;
    HintsOn = true;
    CurrentId = -1;
    // A file read again replaces what the last one gave.
    Hints.clear();

    Vesk::XMLParser parser;
    if (!parser.OpenFile(NarrowString(fileName)))
    {
        // Without the file there are no hints, and every request for one does nothing.
        Vesk::OutputDebug(u"There is no hints file %s: the game runs without hints\n", fileName.c_str());
        return problem;
    }
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        if (element.mType != Vesk::XMLElement::TYPE_START || ToLower(element.mSection) != kRootSection)
            continue;
        const String tag = ToLower(element.mValue);
        if (tag == kHintElement)
        {
            Hint hint;
            for (const auto& [name, value] : element.mAttributes)
                ApplyHintAttribute(hint, ToLower(name), value);
            if (hint.EndLevel < 0)
                hint.EndLevel = kNoEndLevel;
            else if (hint.EndLevel < hint.StartLevel)
                hint.EndLevel = hint.StartLevel;
            // A timed hint comes and goes with the clock, which it must not stop.
            if (hint.StartTime >= 0.0f)
                hint.Stop = false;
            hint.HintText.text = u" ";
            if (game != nullptr)
            {
                const TextRecord& text = game->strings.GetHint(hint.Id);
                hint.HintText = text;
                hint.HintText.text = u" " + text.text;
            }
            hint.TimeLeft = DisplayTime;
            // A negative id means "no hint" to every caller: such a hint could never be asked
            // for, and it would pass for one not shown while current.
            if (hint.Id >= 0)
                Hints[hint.Id] = hint;
        }
        else if (tag == kTimeElement)
        {
            auto value =
                std::find_if(element.mAttributes.begin(), element.mAttributes.end(),
                             [](const auto& attribute) { return ToLower(attribute.first) == u"value"; });
            if (value != element.mAttributes.end())
            {
                if (std::optional<int> n = ReadInteger(value->second))
                    DisplayTime = static_cast<float>(*n);
            }
        }
    }
    if (parser.HasFailed())
    {
        // The hints before the damage stay.
        Vesk::OutputDebug(u"The hints file %s could not be read whole (%s, line %d)\n", fileName.c_str(),
                          parser.GetErrorText().c_str(), parser.GetCurrentLineNum());
        problem.error = parser.GetErrorText();
        problem.line = parser.GetCurrentLineNum();
    }
    CurrentId = -1;
    return problem;
}

void HintManager::ResetForLevel()
{
    CurrentId = -1;
    gc<AnimationData> pointer;
    if (game != nullptr)
    {
        try
        {
            pointer = game->animationRegistry.Get(kPointerAnimation, false);
        }
        catch (int)
        {
            // Without the hand's animation the hints show without their hand.
        }
    }
    for (auto& [id, hint] : Hints)
    {
        hint.Shown = false;
        hint.Pointer = pointer ? gc<Animation*>(new Animation(kPointerOffsetX, kPointerOffsetY, pointer))
                               : gc<Animation*>();
    }

    CheckFont.Release();
    ContinueFont.Release();
    if (game == nullptr || !game->fontGameThin)
        return;
    CheckFont = game->fontGameThin->CloneWithColor(kLabelSize, kCheckLabelColor);
    CheckFont->letterSpacing *= kLabelSpacingFactor;
    ContinueFont = game->fontGameThin->CloneWithColor(kLabelSize, kContinueLabelColor);
    ContinueFont->letterSpacing *= kLabelSpacingFactor;
}

bool HintManager::CurrentLevelIndex(int& index) const
{
    if (game == nullptr || !game->levelData)
        return false;
    index = game->levelData->LevelIndex;
    return true;
}

bool HintManager::InRange(const Hint& hint, int levelIndex)
{
    return hint.StartLevel <= levelIndex && levelIndex <= hint.EndLevel;
}

bool HintManager::HintsAllowed() const
{
    int index = 0;
    if (!CurrentLevelIndex(index) || !HintsOn)
        return false;
    // Only the newest opened level teaches: a replayed older level shows no hints.
    if (game->player && game->player->current != nullptr)
        return index >= game->player->current->levels - 1;
    return true;
}

HintManager::Hint* HintManager::Find(int id)
{
    auto found = Hints.find(id);
    return found == Hints.end() ? nullptr : &found->second;
}

const HintManager::Hint* HintManager::Find(int id) const
{
    auto found = Hints.find(id);
    return found == Hints.end() ? nullptr : &found->second;
}

HintManager::Hint* HintManager::Current()
{
    return CurrentId >= 0 ? Find(CurrentId) : nullptr;
}

const HintManager::Hint* HintManager::Current() const
{
    return CurrentId >= 0 ? Find(CurrentId) : nullptr;
}

void HintManager::ShowHint(int id)
{
    int index = 0;
    if (!CurrentLevelIndex(index))
        return;
    if (!HintsAllowed())
    {
        // Switching hints off leaves the hint on screen until the next one is asked for.
        if (CurrentId != id)
            CloseHint(CurrentId);
        return;
    }
    Hint* hint = Find(id);
    if (hint == nullptr || hint->Shown || !InRange(*hint, index))
        return;
    if (CurrentId >= 0 && CurrentId != id)
    {
        // Replaced, not closed: it does not come back in this level.
        if (Hint* previous = Find(CurrentId))
            previous->Shown = true;
    }
    CurrentId = id;
    hint->TimeLeft = DisplayTime;
}

void HintManager::CloseHint(int id)
{
    Hint* current = Current();
    if (current == nullptr || current->Id != id)
        return;
    current->Shown = true;
    CurrentId = -1;
}

bool HintManager::IsShown(int id) const
{
    const Hint* hint = Find(id);
    return hint != nullptr && hint->Shown;
}

void HintManager::ClearShown(int id)
{
    if (Hint* hint = Find(id))
        hint->Shown = false;
}

void HintManager::MarkHoneyHintShown()
{
    if (Hint* hint = Find(kHoneyHintId))
        hint->Shown = true;
}

bool HintManager::IsCurrentStop() const
{
    const Hint* current = Current();
    return current != nullptr && current->Stop;
}

bool HintManager::IsCurrentClick() const
{
    const Hint* current = Current();
    return current != nullptr && current->Click;
}

void HintManager::SetHintPoint(int id, float x, float y)
{
    if (Hint* hint = Find(id))
    {
        hint->PointerX = x;
        hint->PointerY = y;
    }
}

void HintManager::SetHintLevel(int id, int level)
{
    if (Hint* hint = Find(id))
    {
        hint->StartLevel = level;
        hint->EndLevel = level;
    }
}

void HintManager::UpdateTimedHints(float time)
{
    int index = 0;
    if (!CurrentLevelIndex(index))
        return;
    for (auto& [id, hint] : Hints)
    {
        if (hint.Shown || !InRange(hint, index) || hint.StartTime < 0.0f)
            continue;
        if (hint.StartTime <= time && time < hint.StartTime + hint.Delay)
        {
            if (CurrentId != id)
                ShowHint(id);
        }
        else if (CurrentId == id)
        {
            CloseHint(id);
        }
    }
}

void HintManager::Update()
{
    for (auto& [id, hint] : Hints)
    {
        if (id == CurrentId)
        {
            if (hint.Pointer)
                hint.Pointer->Update(1.0f);
            hint.TimeLeft -= kUpdateSeconds;
            hint.Fade = std::min(hint.Fade + kFadeStep, 1.0f);
            // Every hint closes itself in the end, also one that waits for a click.
            if (hint.TimeLeft < 0.0f)
                CloseHint(id);
        }
        else
        {
            hint.Fade = std::max(hint.Fade - kFadeStep, 0.0f);
        }
    }
}
