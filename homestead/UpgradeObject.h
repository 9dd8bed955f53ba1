// UpgradeObject: a bought look of the homestead (paving, tiles, the entrance, the stone border,
// the shelters and their flower boxes) and the two grass patches that go with the shelters.
// Each kind draws its picture at a fixed place while the player owns its item or the shop's
// preview shows it; the shelters draw their older pictures otherwise. None takes clicks.
#pragma once

#include "gameplay/LiveObject.h"

class UpgradeObject : public LiveObject
{
public:
    // Without a level: the kinds whose drawing needs none.
    UpgradeObject();
    explicit UpgradeObject(Level* level);
    ~UpgradeObject() override;

    // The purchase's glow fades; nothing else moves.
    void Update() override;

    // Owned or previewed.
    bool IsShown() const { return owned || shopPreview; }

    bool shopPreview = false;
    bool owned = false;

protected:
    // Whether the level's cow or sheep pen holds animals (an absent pen holds none).
    bool CowPenHasAnimals() const;
    bool SheepPenHasAnimals() const;
};

// "tiledarea": the paved yard.
class MainArea : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// "tiles": the tiles along the top.
class Tiles : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// "entrance": the gate.
class Entrance : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// "defence": the stone border of the vegetable places.
class StoneVeg : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// "shelves": the lower shelter on the right, new or old.
class DownShelter : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// The grass under the right shelters, always.
class RightGrass : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// The grass of the sheep pen, mirrored, while the pen holds animals.
class LeftGrass : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// "shelves": the upper shelter on the right, new or old.
class UpShelter : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// "shelves": the cow pen's lower shelter, mirrored, while the pen holds animals.
class CowDownShelter : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// "shelves": the cow pen's upper shelter, mirrored, while the pen holds animals.
class CowUpShelter : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// "flowers": the flower box of the lower shelters (the cow pen's copy while it holds animals).
class DownFlowersShelter : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};

// "flowers": the flower box of the upper shelters (the cow pen's copy while it holds animals).
class UpFlowersShelter : public UpgradeObject
{
public:
    using UpgradeObject::UpgradeObject;
    void Draw(Graphics* g) override;
};
