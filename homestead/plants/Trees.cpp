// The fruit trees: their kinds' data, the bugs that gather while a tree waits to be sprayed, the
// time they have sat there (which the automatic sprayer watches), and the bugs drawn with the tree.
#include "homestead/plants/Trees.h"

#include "animals/TreeBug.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "homestead/plants/TreeCorral.h"

namespace
{

constexpr float kBugTimeStep = 0.01f;
constexpr int kStageWaitsForSpray = 5;
// Lost trees wither with their second animation from this first frame value on.
constexpr int kTreeSecondWitherFrom = 5;
constexpr int kStoneFruitRegrowFloor = 3;
constexpr int kRegrowFloor = 4;

// The same hand offsets for every basket of fruit (the table's member is an array, which an
// aggregate cannot copy from a constant).
// clang-format off
#define HM_TREE_HAND_OFFSETS \
    {{-20, 70}, {1, 69}, {23, 68}, {26, 68}, {30, 74}, {20, 73}, \
     {23, 70}, {33, 58}, {-19, 68}, {-15, 68}, {0, 60}, {20, 73}}
// clang-format on
// Every tree's work points and weeds sit like the melons'.
const VegetOffsets kTreeOffsets = {{-5, 5}, {5, 0}, 0.0f, {0, 0}, {0, 0}, {2, 5}};

const VegetKindData kAppleData = {
    kVegetApple,
    u"Trees\\AppleAnimation",
    u"Trees\\AppleAnimationDown1",
    u"Trees\\AppleAnimationDown2",
    &IMAGE_ITEM_APPLES,
    {&IMAGE_L_APPLES_BACK, &IMAGE_L_APPLES_BACKLEFT, &IMAGE_L_APPLES_FRONT, &IMAGE_L_APPLES_FRONTLEFT,
     &IMAGE_L_APPLES_LEFT, &IMAGE_R_APPLES_BACK, &IMAGE_R_APPLES_BACKLEFT, &IMAGE_R_APPLES_FRONT,
     &IMAGE_R_APPLES_FRONTLEFT, &IMAGE_R_APPLES_LEFT},
    HM_TREE_HAND_OFFSETS,
    u"apple",
    kTreeOffsets,
};

const VegetKindData kPeachData = {
    kVegetPeach,
    u"Trees\\PeachAnimation",
    u"Trees\\PeachAnimationDown1",
    u"Trees\\PeachAnimationDown2",
    &IMAGE_ITEM_PEACHES,
    {&IMAGE_L_PEACHES_BACK, &IMAGE_L_PEACHES_BACKLEFT, &IMAGE_L_PEACHES_FRONT, &IMAGE_L_PEACHES_FRONTLEFT,
     &IMAGE_L_PEACHES_LEFT, &IMAGE_R_PEACHES_BACK, &IMAGE_R_PEACHES_BACKLEFT, &IMAGE_R_PEACHES_FRONT,
     &IMAGE_R_PEACHES_FRONTLEFT, &IMAGE_R_PEACHES_LEFT},
    HM_TREE_HAND_OFFSETS,
    u"peach",
    kTreeOffsets,
};

const VegetKindData kPearData = {
    kVegetPear,
    u"Trees\\PearAnimation",
    u"Trees\\PearAnimationDown1",
    u"Trees\\PearAnimationDown2",
    &IMAGE_ITEM_PEARS,
    {&IMAGE_L_PEARS_BACK, &IMAGE_L_PEARS_BACKLEFT, &IMAGE_L_PEARS_FRONT, &IMAGE_L_PEARS_FRONTLEFT,
     &IMAGE_L_PEARS_LEFT, &IMAGE_R_PEARS_BACK, &IMAGE_R_PEARS_BACKLEFT, &IMAGE_R_PEARS_FRONT,
     &IMAGE_R_PEARS_FRONTLEFT, &IMAGE_R_PEARS_LEFT},
    HM_TREE_HAND_OFFSETS,
    u"pear",
    kTreeOffsets,
};

const VegetKindData kPlumData = {
    kVegetPlum,
    u"Trees\\PlumAnimation",
    u"Trees\\PlumAnimationDown1",
    u"Trees\\PlumAnimationDown2",
    &IMAGE_ITEM_PLUMS,
    {&IMAGE_L_PLUMS_BACK, &IMAGE_L_PLUMS_BACKLEFT, &IMAGE_L_PLUMS_FRONT, &IMAGE_L_PLUMS_FRONTLEFT,
     &IMAGE_L_PLUMS_LEFT, &IMAGE_R_PLUMS_BACK, &IMAGE_R_PLUMS_BACKLEFT, &IMAGE_R_PLUMS_FRONT,
     &IMAGE_R_PLUMS_FRONTLEFT, &IMAGE_R_PLUMS_LEFT},
    HM_TREE_HAND_OFFSETS,
    u"plum",
    kTreeOffsets,
};

#undef HM_TREE_HAND_OFFSETS

} // namespace

Tree::Tree(Level* owner, float x, float y) : Veget(owner, x, y), bugs(new TreeCorral(owner))
{
    bugs->centre = FPoint(x, y - kTreeCrownRaise);
    bugs->radius = kTreeCrownRadius;
    isTree = true;
    harvestsLeft = kTreeHarvests;
    hoverOnTop = false;
    bugTimer = 0;
    bugTime = 0.0f;
}

Tree::~Tree()
{
    // The bugs point at their corral, which goes with the tree.
    if (bugs)
        bugs->animals.Clear();
    bugs = gc<TreeCorral>();
}

int Tree::RegrowFloor() const
{
    return Kind == kVegetPlum || Kind == kVegetPeach ? kStoneFruitRegrowFloor : kRegrowFloor;
}

int Tree::SecondWitherFrom() const
{
    return kTreeSecondWitherFrom;
}

void Tree::Update()
{
    // A picked basket of fruit is an ordinary good: no bugs, no growth.
    if (carried)
    {
        Veget::Update();
        return;
    }
    bugs->bugsActive = false;
    if (stage == kStageWaitsForSpray)
    {
        bugs->bugsActive = true;
        --bugTimer;
        if (bugTimer < 0)
        {
            if (bugs->animals.Count() < kTreeMostBugs)
                bugs->animals.Add(gc<Animal>(new TreeBug(Owner, this)));
            bugTimer = kTreeBugInterval;
        }
    }
    if (bugs->animals.Count() > 0 && !GoalsMet())
        bugTime += kBugTimeStep;
    else
        bugTime = 0.0f;
    Veget::Update();
    bugs->Update();
}

void Tree::DrawPlant(Graphics* g)
{
    Veget::DrawPlant(g);
    if (g == nullptr || carried)
        return;
    for (int i = 0; i < bugs->animals.Count(); ++i)
        bugs->animals[i]->Draw(g);
}

Apple::Apple(Level* owner, float x, float y) : Tree(owner, x, y)
{
    MarkClass(ObjectClass::Apple);
    LoadKind(kAppleData);
}

Peach::Peach(Level* owner, float x, float y) : Tree(owner, x, y)
{
    MarkClass(ObjectClass::Peach);
    LoadKind(kPeachData);
}

Pear::Pear(Level* owner, float x, float y) : Tree(owner, x, y)
{
    MarkClass(ObjectClass::Pear);
    LoadKind(kPearData);
}

Plum::Plum(Level* owner, float x, float y) : Tree(owner, x, y)
{
    MarkClass(ObjectClass::Plum);
    LoadKind(kPlumData);
}

gc<Veget> MakeTree(int kind, Level* owner, float x, float y)
{
    switch (kind)
    {
    case kVegetApple:
        return gc<Veget>(new Apple(owner, x, y));
    case kVegetPear:
        return gc<Veget>(new Pear(owner, x, y));
    case kVegetPlum:
        return gc<Veget>(new Plum(owner, x, y));
    case kVegetPeach:
        return gc<Veget>(new Peach(owner, x, y));
    default:
        return gc<Veget>();
    }
}
