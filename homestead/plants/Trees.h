// Tree: a plant of the planting places that bears fruit three times. It goes through the stages
// of every plant, but its second wait is for spraying instead of hoeing, and while it waits there
// bugs gather on its crown (up to five, one every 501 updates), kept in its own TreeCorral. After
// the first and second harvest it grows again from growth 100; the third removes it.
//
// The four fruit trees differ only in their data.
#pragma once

#include "engine/core/gc.h"
#include "homestead/plants/Veget.h"

class TreeCorral;

// At most this many bugs sit on a tree; a new one may come every this many updates + 1.
inline constexpr int kTreeMostBugs = 5;
inline constexpr int kTreeBugInterval = 500;
// The bugs' circle: this far above the tree's position, with this radius.
inline constexpr float kTreeCrownRaise = 20.0f;
inline constexpr float kTreeCrownRadius = 35.0f;
inline constexpr int kTreeHarvests = 3;

class Tree : public Veget
{
public:
    Tree(Level* owner, float x, float y);
    ~Tree() override;

    // The bugs' coming and the time they have sat on the tree, the plant's own update, then the
    // bugs' update.
    void Update() override;
    // The plant, then its bugs, so that they shake with it.
    void DrawPlant(Graphics* g) override;

    // Updates until the next bug may come; runs only while the tree waits to be sprayed.
    int bugTimer = 0;
    gc<TreeCorral> bugs;
    // Seconds (0.01 per update) the tree has had bugs; 0 with none, and while the goals are met.
    float bugTime = 0.0f;

protected:
    // A regrowing plum or peach shows at least frame 3, an apple or pear frame 4.
    int RegrowFloor() const override;
    int SecondWitherFrom() const override;
};

class Apple : public Tree
{
public:
    Apple(Level* owner, float x, float y);
};

class Peach : public Tree
{
public:
    Peach(Level* owner, float x, float y);
};

class Pear : public Tree
{
public:
    Pear(Level* owner, float x, float y);
};

class Plum : public Tree
{
public:
    Plum(Level* owner, float x, float y);
};

// A new fruit tree of the kind (4 apple, 5 pear, 6 plum, 7 peach) at (x, y); null for any other.
gc<Veget> MakeTree(int kind, Level* owner, float x, float y);
