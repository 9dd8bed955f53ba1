/*
 * Runs a click on an animal as a short blast with at most one hit. OnClick arms the blast, Update
 * advances it while the pointer stays on the animal and calls OnBlast at the end of the first
 * loop, and DrawBlastCursor shows it. The outline takes a second path: BuildStrokeSets pairs sets
 * with outlined ones, PlayAnimation picks the one for the current facing, and Draw puts it down
 * first. strokePrefix has to be set before BuildStrokeSets runs.
 */
#include "animals/BlastAnimal.h"

#include "animals/Dust.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/effects/NaturalCubicSpline.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"

BlastAnimal::BlastAnimal(Level* level, Corral* animalCorral) : Animal(level, animalCorral)
{
    hasNeeds = false;
    // A missing blast is noted only when there is a registry to search; without a level or game
    // nothing is reported.
    gc<AnimationData> data = FindAnimation(Registry(), String(kBlastAnimationName));
    if (!data && Registry() != nullptr)
        missingAnimation = String(kBlastAnimationName);
    // Created even when data is empty, because OnClick, Update and DrawBlastCursor use
    // blastAnimation without a null check.
    blastAnimation = gc<Animation>(new Animation(0.0f, 0.0f, data));
}

BlastAnimal::~BlastAnimal() = default;

AnimationRegistry* BlastAnimal::Registry() const
{
    return Owner != nullptr && Owner->game != nullptr ? &Owner->game->animationRegistry : nullptr;
}

std::string BlastAnimal::LoadTrack(NaturalCubicSpline& track, const std::string& file, const char* pest)
{
    track.Clear();
    if (!track.LoadFile(file))
        return std::string("The ") + pest + "'s track " + file + " is missing or damaged.";
    // A file that loads but holds 0 or 1 points is refused too, as a path needs a start and an
    // end. The track keeps what was read.
    if (track.GetPointCount() < 2)
        return std::string("The ") + pest + "'s track " + file + " has fewer than two points.";
    return std::string();
}

gc<AnimationData> BlastAnimal::FindAnimation(AnimationRegistry* registry, const String& name)
{
    if (registry == nullptr)
        return gc<AnimationData>();
    // The name is lower-cased first, so its case does not matter, and find adds no entry for an
    // unknown name.
    auto it = registry->animations.find(ToLower(name));
    return it != registry->animations.end() ? it->second : gc<AnimationData>();
}

void BlastAnimal::BuildStrokeSets(const std::map<String, gc<DirectionSet>>& sets)
{
    for (const auto& [key, set] : sets)
    {
        if (!set)
            continue;
        gc<DirectionSet> outlined(new DirectionSet(0.0f, 0.0f));
        bool filled = false;
        for (int d = 0; d < kFacings; ++d)
        {
            const Animation* plain = set->dir[d].Get();
            // Only directions with a picture of their own are looked up; mirrored ones are passed
            // over.
            if (plain == nullptr || plain->mirror != 0.0f || !plain->data)
                continue;
            // With strokePrefix "P" and a sprite named "Walk", the name looked up is
            // "PWalk_Stroke".
            const String name = strokePrefix + plain->data->Name + String(u"_Stroke");
            gc<AnimationData> data = FindAnimation(Registry(), name);
            if (!data)
                continue;
            outlined->dir[d] = gc<Animation>(new Animation(plain->x, plain->y, data));
            filled = true;
        }
        outlined->Complete(nullptr, nullptr, 1);
        // Building again replaces a key's earlier outlines, but a set that yields none leaves an
        // earlier entry in place.
        if (filled)
            strokeSets.insert_or_assign(key, outlined);
    }
}

bool BlastAnimal::PlayAnimation(const String& key)
{
    const bool played = Animal::PlayAnimation(key);
    // Cleared before the search, so a key that fails or has no outline cannot keep showing the
    // previous one.
    strokeAnimation = gc<Animation>();
    if (played)
    {
        auto it = strokeSets.find(key);
        if (it != strokeSets.end() && it->second && facing >= 0 && facing < kFacings)
            strokeAnimation = it->second->dir[facing];
    }
    if (strokeAnimation && strokeAnimation->data)
    {
        const float x = static_cast<float>(strokeAnimation->data->X);
        const float y = static_cast<float>(strokeAnimation->data->Y);
        // Data at X 12, Y 7 gives offsets -14 and -9; mirrored, the x offset is 12 - 2 = 10.
        strokeOffsetX = (strokeAnimation->mirror != 0.0f ? x : -x) - 2.0f;
        strokeOffsetY = -y - 2.0f;
    }
    return played;
}

void BlastAnimal::OnClick()
{
    blasting = true;
    // Clearing this lets a click in the middle of a blast start it again and earn a new hit.
    blastHit = false;
    blastAnimation->Reset();
}

void BlastAnimal::Update()
{
    Game* game = Owner != nullptr ? Owner->game : nullptr;
    if (Hovered)
    {
        if (Owner != nullptr && Owner->BlastCursorEnabled && game != nullptr)
        {
            game->pointerUnclaimed = false;
            game->pointerClaimant = this;
        }
    }
    else
    {
        // Moving the pointer away calls the blast off.
        blasting = false;
    }
    if (blasting)
        blastAnimation->Update(1.0f);
    // loops stays above zero after the first loop, so blastHit is what keeps the hit from
    // repeating on later updates.
    if (blastAnimation->loops > 0 && !blastHit)
    {
        if (Owner != nullptr)
            Owner->Effects.Add(
                gc<GameObject*>(new Dust(Owner, Owner->pointerX, Owner->pointerY, kBlastDustOpacity)));
        blastHit = true;
        if (game != nullptr)
            game->PlaySound(SOUND_VYXQ_HIT);
        OnBlast();
    }
    // Comes after the hit test: if the run ends on the same update as its first loop, an earlier
    // Reset would lose the hit.
    if (CompletedRuns(blastAnimation.Get()) > 0)
    {
        blastAnimation->Reset();
        blasting = false;
    }
    Animal::Update();
}

void BlastAnimal::Draw(Graphics* g)
{
    if (g != nullptr && Hovered && strokeAnimation && Current)
    {
        // The outline is never advanced by itself; it copies the animal's frame to stay in step
        // with it.
        strokeAnimation->SetFrame(Current->frame);
        strokeAnimation->Draw(*g, static_cast<float>(Bounds.x) + strokeOffsetX,
                              static_cast<float>(Bounds.y) + strokeOffsetY, false);
    }
    Animal::Draw(g);
}

void BlastAnimal::DrawBlastCursor(Graphics* g)
{
    if (g == nullptr || !Hovered || Owner == nullptr)
        return;
    blastAnimation->Draw(*g, Owner->pointerX - blastAnimation->GetFrameWidth() / 2.0f,
                         Owner->pointerY - blastAnimation->GetFrameHeight() / 2.0f, false);
}
