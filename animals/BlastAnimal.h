// BlastAnimal: the base of the pests the player drives off (hares and ravens). Pointing at one
// outlines it; a click plays a short blast at the pointer, and when the blast completes its first
// loop the pest is hit (dust at the pointer, the hit sound, OnBlast). A pest has no needs: it
// never goes to a pan.
#pragma once

#include "animals/Animal.h"

#include <string>

class AnimationRegistry;
class NaturalCubicSpline;

// The blast the pointer shows over a clicked pest.
inline constexpr const char16_t* kBlastAnimationName = u"Blast";
// The dust of a hit, drawn at this opacity.
inline constexpr float kBlastDustOpacity = 0.77f;

class BlastAnimal : public Animal
{
public:
    BlastAnimal(Level* level, Corral* corral);
    ~BlastAnimal() override;

    // Hover and blast, then the shared behaviour; the species' update calls it.
    void Update() override;
    // The outline behind the pest while it is pointed at, then the pest.
    void Draw(Graphics* g) override;
    // The player clicked the pest: the blast starts over.
    void OnClick() override;
    // The key, and the outlined animation that matches it.
    bool PlayAnimation(const String& key) override;
    // Once per blast, when it hits.
    virtual void OnBlast() {}

    // The outlined sets of the given sets, by the same keys: each plain direction's outline
    // under strokePrefix + its name + "_Stroke". A sprite without an outline (a pest in the air,
    // a startled one) is simply left without one; a set without any outline stores nothing.
    void BuildStrokeSets(const std::map<String, gc<DirectionSet>>& sets);
    // The blast's frame centred on the level's pointer, while the pest is pointed at.
    void DrawBlastCursor(Graphics* g);

    // Reads a pest's track file into the track (emptied first); a text naming the file when it
    // is missing, damaged or shorter than two points ("The hare's track ..."), else empty.
    static std::string LoadTrack(NaturalCubicSpline& track, const std::string& file, const char* pest);

    // The registered animation of the name, or empty when there is none: never a message box
    // or the engine's failure signal.
    static gc<AnimationData> FindAnimation(AnimationRegistry* registry, const String& name);

    gc<Animation> blastAnimation;
    bool blasting = false;
    bool blastHit = false;
    std::map<String, gc<DirectionSet>> strokeSets;
    gc<Animation> strokeAnimation;
    float strokeOffsetX = 0.0f;
    float strokeOffsetY = 0.0f;
    String strokePrefix;
    // The first animation the pest needs that is not registered; empty when it has them all.
    String missingAnimation;

private:
    AnimationRegistry* Registry() const;
};
