// TreeBug: a bug on a fruit tree's crown. It grows in from nothing at a random point of the
// crown, crawls slowly from point to point with a rest at each, and once its tree has been
// sprayed fades out within 20 updates and is gone. It does nothing to the tree: the tree itself
// halts while it waits to be sprayed. It lives in the tree's TreeCorral, which updates it, and
// is drawn by the tree; it cannot be clicked, and none of the animals' needs apply to it.
#pragma once

#include "animals/Animal.h"
#include "engine/core/FRect.h"
#include "engine/core/String.h"

#include <vector>

class Tree;
class TreeCorral;

// Growth and fading per update.
inline constexpr float kTreeBugGrowth = 0.005f;
inline constexpr float kTreeBugFading = 0.05f;

class TreeBug : public Animal
{
public:
    TreeBug(Level* level, Tree* tree);
    ~TreeBug() override;

    // The sprites the bug looks up, for the check at the end of loading.
    static void ListNames(std::vector<String>* out);

    // One crawling step, the growth, the rest and the next point, and the fading once its tree
    // no longer waits to be sprayed.
    void Update() override;
    // At the opacity of its fade times its growth.
    void Draw(Graphics* g) override;

    // A random point of the crown: a random angle, then a random distance up to the radius (so
    // the points gather towards the centre).
    FPoint PickCrawlPoint();

    // Updates the bug still rests at its point; counts only while it stands there.
    int crawlWait = 0;
    float fade = 1.0f;

private:
    // The tree's corral; not owned.
    TreeCorral* crown = nullptr;
};
