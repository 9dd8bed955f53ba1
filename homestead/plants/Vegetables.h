// The four vegetables of the planting places. Each is a Veget with its own animations, carried
// look, price and work offsets, and nothing else of its own.
#pragma once

#include "engine/core/gc.h"
#include "homestead/plants/Veget.h"

class Pumpkin : public Veget
{
public:
    Pumpkin(Level* owner, float x, float y);
};

class Cabbage : public Veget
{
public:
    Cabbage(Level* owner, float x, float y);
};

class Watermelon : public Veget
{
public:
    Watermelon(Level* owner, float x, float y);
};

class Melon : public Veget
{
public:
    Melon(Level* owner, float x, float y);
};

// A new plant of the kind at (x, y) for the level: a vegetable or a fruit tree; null for the
// flower and for none.
gc<Veget> MakePlant(int kind, Level* owner, float x, float y);
