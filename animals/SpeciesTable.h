// SpeciesTable: a species' look and idle repertoire as constant data. Per behaviour key the
// resource names and offsets of the filled facings and the way the set is completed; then the
// idle keys, the turn-back keys and the action lists. A constructor hands its table to
// SpeciesBuilder, which makes the animal's own sets from it; the same data lists every sprite
// name the species needs without making an animal, which the game checks at the end of loading.
#pragma once

#include "animals/DirectionSet.h"
#include "engine/core/String.h"

#include <span>
#include <vector>

class Animal;
class AnimationRegistry;

// Facing numbers, as Animal::facing counts them and the resource names spell them.
inline constexpr int kFacingBack = 0;
inline constexpr int kFacingRightBack = 1;
inline constexpr int kFacingRight = 2;
inline constexpr int kFacingRightFront = 3;
inline constexpr int kFacingFront = 4;
inline constexpr int kFacingLeftFront = 5;
inline constexpr int kFacingLeft = 6;
inline constexpr int kFacingLeftBack = 7;

// The short words of the facings, for writing the tables' rows.
namespace SpeciesFacings
{
inline constexpr int B = kFacingBack;
inline constexpr int RB = kFacingRightBack;
inline constexpr int R = kFacingRight;
inline constexpr int RF = kFacingRightFront;
inline constexpr int F = kFacingFront;
inline constexpr int LF = kFacingLeftFront;
inline constexpr int L = kFacingLeft;
inline constexpr int LB = kFacingLeftBack;
} // namespace SpeciesFacings

// The word of a facing in the resource names ("RightBack"); null outside 0..7.
const char16_t* FacingWord(int facing);

// How a set is completed after its slots are filled (DirectionSet::Complete).
enum class Completion
{
    // Mirroring and the set's offsets only; every "stand" is completed so.
    NoReference,
    // Aligned on the reference sizes of "stand": half the extra width, mirrored frames kept on
    // whole pixels.
    StandSizesMode0,
    // Aligned on the reference sizes of "stand": half the extra width rounded up.
    StandSizesMode1,
};

// One filled facing of a set.
struct SpeciesSlot
{
    int facing = -1;
    float x = 0.0f;
    float y = 0.0f;
    // The facing whose sprite the slot takes (a Back slot showing the RightBack sprite); -1 is
    // the slot's own facing.
    int spriteFacing = -1;
    // The whole resource name, for a sprite named outside the table's pattern; null for none.
    const char16_t* name = nullptr;
};

// A move of a slot after completion (a mirrored copy drawn a little further left).
struct SpeciesNudge
{
    int facing = -1;
    float x = 0.0f;
    float y = 0.0f;
};

inline constexpr int kMaxNudges = 3;

// One behaviour key. The resource name of a slot is stem + action + separator + facing word,
// stem and separator being the table's unless the set gives its own stem.
struct SpeciesSet
{
    const char16_t* key = nullptr;
    const char16_t* action = nullptr;
    SpeciesSlot slots[kFacings] = {};
    Completion completion = Completion::NoReference;
    SpeciesNudge nudges[kMaxNudges] = {};
    const char16_t* stem = nullptr;
};

struct SpeciesActionItem
{
    const char16_t* key = nullptr;
    bool backwards = false;
};

inline constexpr int kMaxActionItems = 6;

struct SpeciesActionList
{
    const char16_t* key = nullptr;
    SpeciesActionItem items[kMaxActionItems] = {};
};

struct SpeciesTable
{
    // "WhiteGoat\WhiteGoat" and "_" give "WhiteGoat\WhiteGoatWalk_Right".
    const char16_t* stem = u"";
    const char16_t* separator = u"";
    std::span<const SpeciesSet> sets;
    std::span<const char16_t* const> idleKeys;
    std::span<const char16_t* const> turnBackKeys;
    std::span<const SpeciesActionList> actionLists;
};

// The resource name of a slot of a set of the table.
String SpeciesResourceName(const SpeciesTable& table, const SpeciesSet& set, const SpeciesSlot& slot);
// Appends every resource name of the table, in table order (a name used twice is listed twice).
void ListSpeciesNames(const SpeciesTable& table, std::vector<String>* out);

// Builds the tables of one animal into its members. The reference sizes of the first "stand"
// completed without reference stay for the builder's life, so that a second look built by the
// same builder (the sheep's woolly look) aligns on the first look's "stand".
class SpeciesBuilder
{
public:
    SpeciesBuilder(Animal* animal, AnimationRegistry& registry);

    // Every set of the table in order into Animal::directionSets (a key built twice keeps the
    // later set), then the idle keys, the turn-back keys and the action lists appended. A name
    // the registry lacks leaves its slot empty: the end of loading has refused to start a game
    // with such a name, so only a test's registry can lack one.
    void Build(const SpeciesTable& table);
    // One set of the table: made, completed, registered.
    void BuildSet(const SpeciesTable& table, const SpeciesSet& set);

    bool hasReference = false;
    int refWidths[kFacings] = {};
    int refHeights[kFacings] = {};

private:
    Animal* animal;
    AnimationRegistry& registry;
};

// Moves every animation of the animal's sets back by its facing's "stand" pack offsets (X and Y
// of the pack in that slot of "stand", 0 where "stand" has none), so that "stand" draws at its
// table offset alone and the other keys keep their place relative to it.
void CorrectAnchors(Animal* animal);
