// What the program relies on in the frames of the animation packs, by the rules of
// content/tables/frame-rules.tsv, checked on the packs as the program's registry loaded them.
#include "engine/animation/AnimationRegistry.h"
#include "tools/hm-validate/HomesteadParts.h"

#include <fnmatch.h>

namespace Validate
{

namespace
{

constexpr const char* kOutlineSuffix = "_stroke";
// An outline pack is this much larger than its drawing on each side.
constexpr int kOutlineMargin = 2;

// One row of the rules table. A pack whose name fits the pattern has to satisfy every one of the
// words, each tested on its own by Holds.
struct Rule
{
    // Counted from 1: the row's index plus one, the number that faults give.
    int line = 0;
    std::string pattern;
    std::vector<std::string> words;
};

// The whole name has to fit, case included. Without FNM_PATHNAME a '*' also runs across '/'.
bool Matches(const std::string& pattern, const std::string& name)
{
    // The names hold '\' between folders, which must match as itself.
    return fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE) == 0;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction is unsigned and would wrap round for a
    // text shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const AnimationData* Find(const AnimationRegistry& registry, const std::string& name)
{
    // The name is looked up exactly, with no wildcards. The pointer returned is borrowed from the
    // registry's entry, and null stands for a name that isn't registered.
    const auto it = registry.animations.find(WidenString(name));
    return it == registry.animations.end() ? nullptr : it->second.Get();
}

// One rule word on one pack; false with the reason when it does not hold.
bool Holds(const std::string& word, const std::string& name, const AnimationData& data,
           const AnimationRegistry& registry, std::string& why)
{
    const int frames = data.GetFrameCount();
    int n = 0;
    // rfind from position 0 is a "starts with" test; "frames>=12" leaves "12" for ToInt. When
    // ToInt refuses the rest, no branch takes the word and it ends as an unknown rule at the
    // bottom.
    if (word.rfind("frames>=", 0) == 0 && Content::ToInt(word.substr(8), n))
    {
        // The reason is written before the test, so it is also filled in when the rule holds;
        // callers may read it only after a false.
        why = "needs at least " + std::to_string(n) + " frames, has " + std::to_string(frames);
        return frames >= n;
    }
    if (word.rfind("frames=", 0) == 0 && Content::ToInt(word.substr(7), n))
    {
        why = "needs exactly " + std::to_string(n) + " frames, has " + std::to_string(frames);
        return frames == n;
    }
    if (word.rfind("delay>=", 0) == 0 && Content::ToInt(word.substr(7), n))
    {
        why = "needs a delay of at least " + std::to_string(n) + " update steps, has " +
              std::to_string(data.Delay);
        return data.Delay >= n;
    }
    // A pack of 0 frames passes this one; a minimum takes a "frames>=" word beside it.
    if (word == "even")
    {
        why = "needs an even number of frames, has " + std::to_string(frames);
        return frames % 2 == 0;
    }
    if (word == "pingpong")
    {
        why = "must play ping-pong";
        return data.Type == kAnimationPingPong;
    }
    if (word == "forward")
    {
        why = "must play forward";
        return data.Type == kAnimationForward;
    }
    if (word.rfind("frames-of:", 0) == 0)
    {
        // What follows the colon is one exact pack name. A pack that isn't registered fails with
        // the same reason as one with another frame count.
        const AnimationData* other = Find(registry, word.substr(10));
        why = "needs the frames of " + word.substr(10);
        return other != nullptr && other->GetFrameCount() == frames;
    }
    if (word == "outlined")
    {
        const AnimationData* outline = Find(registry, name + kOutlineSuffix);
        if (outline == nullptr)
        {
            why = "has no outline pack " + name + kOutlineSuffix;
            return false;
        }
        why = "its outline pack needs the same frames, " + std::to_string(kOutlineMargin) +
              " pixels larger on each side";
        // This has to come before the loop, which indexes both packs by the same f and would run
        // past the end of a shorter outline.
        if (outline->GetFrameCount() != frames)
            return false;
        // The margin counts on both sides, so a 40 by 30 frame needs an outline frame of exactly
        // 44 by 34.
        for (int f = 0; f < frames; ++f)
            if (outline->frames[f].width != data.frames[f].width + 2 * kOutlineMargin ||
                outline->frames[f].height != data.frames[f].height + 2 * kOutlineMargin)
                return false;
        return true;
    }
    why = "the rule \"" + word + "\" is not known";
    return false;
}

} // namespace

void CheckFrames(const Content::HomesteadFiles& files, const AnimationRegistry& registry,
                 const Report& report)
{
    std::vector<std::vector<std::string>> rows;
    std::string error;
    if (!Content::ReadTable(files.frameRules, rows, error))
    {
        report(error);
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // Empty rows are passed over but still counted, which keeps the line numbers of later rows
        // right.
        if (rows[i].empty())
            continue;
        if (rows[i].size() != 2)
        {
            report.At(files.frameRules, static_cast<int>(i + 1), "expected animation, rules");
            continue;
        }
        const Rule rule{static_cast<int>(i + 1), rows[i][0], Content::SplitWords(rows[i][1], ' ')};
        // Only a row whose single word is "outlined" leaves the outline packs out. With further
        // words beside it, the row is applied to every pack its pattern matches.
        const bool outlines = rule.words.size() == 1 && rule.words[0] == "outlined";
        int matched = 0;
        for (const auto& [wide, data] : registry.animations)
        {
            const std::string name = NarrowString(wide);
            // An outline pack is checked with the pack it outlines.
            if (!Matches(rule.pattern, name) || (outlines && EndsWith(name, kOutlineSuffix)))
                continue;
            // Counted after the skip, so an "outlined" row that matches nothing but outline packs
            // is reported as matching no pack.
            ++matched;
            for (const std::string& word : rule.words)
            {
                std::string why;
                if (!Holds(word, name, *data, registry, why))
                    report(name + " " + why + " (" + files.frameRules + ", line " +
                           std::to_string(rule.line) + ")");
            }
        }
        // A pattern without a pack is a fault too; otherwise renaming a pack would quietly switch
        // its rules off.
        if (matched == 0)
            report.At(files.frameRules, rule.line, "no pack is registered as " + rule.pattern);
    }
}

} // namespace Validate
