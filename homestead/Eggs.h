// The eggs the birds lay: goose, hen and turkey eggs lie in their nest until the girl picks
// them up or they spoil. Each shows its ring of patience while it lies (a hen's clutch one
// ring, over its oldest egg), its outline under the pointer and the girl's mark while she is
// on her way; in a hand it is drawn as any good.
#pragma once

#include "animals/Egg.h"

namespace Vesk
{
class Image;
}

// The egg of any of the three birds, with what tells them apart: the pictures, the hints and
// where the outline sits.
class LyingEgg : public Egg
{
public:
    // The rewrite of the girl's trip, whether it still lies, and its spoiling while no hint
    // shows; the bird's hint follows it.
    void Update() override;
    // Lying: its picture (the outline under the pointer), the girl's mark and its ring; in a
    // hand, the good's drawing. Nothing at all once the day's goods have been paid out.
    void Draw(Graphics* g) override;
    // The ring as it is drawn: none while it lies once the day's goods are paid out, and on a
    // hen's clutch only over its first egg.
    ProgressRing* ClickRing() override;
    // Action 1 picks it up when it still lies and the girl has a free hand; always -1.
    int DoAction(int action) override;
    // Sends the girl to pick it up unless she is already on her way.
    void OnClick() override;

    // It is in the level's list of eggs on the ground.
    bool Lying = false;
    // Not owned: resource pictures.
    Vesk::Image* Sprite = nullptr;
    Vesk::Image* Outline = nullptr;

    // What tells the three birds' eggs apart.
    struct Kind
    {
        const char* priceId;
        Vesk::Image** icon;
        Vesk::Image** left[5];
        Vesk::Image** right[5];
        Vesk::Image** sprite;
        Vesk::Image** outline;
        // The hint that points at a lying egg (-1 none) and the one its taking shows.
        int pointHint;
        int takenHint;
        // How far above its point the outline is drawn.
        float outlineRaise;
        // Only the first egg of a hen shows the ring.
        bool ringOnOldestOnly;
    };

protected:
    LyingEgg(Level* level, int nest, float x, float y, LiveObject* layer, const Kind& kind);

    // Whether this egg shows the status ring now.
    bool ShowsRing() const;
    // The level's handle of this egg, empty when it is no longer in the list.
    gc<Egg*> ListedHandle() const;

    const Kind& kind;
};

class GooseEgg : public LyingEgg
{
public:
    // layer: the bird that laid it; not owned.
    GooseEgg(Level* level, int nest, float x, float y, LiveObject* layer);
};

class HenEgg : public LyingEgg
{
public:
    // layer: the bird that laid it; not owned.
    HenEgg(Level* level, int nest, float x, float y, LiveObject* layer);
};

class TurkeyEgg : public LyingEgg
{
public:
    // layer: the bird that laid it; not owned.
    TurkeyEgg(Level* level, int nest, float x, float y, LiveObject* layer);
};
