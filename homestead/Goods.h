// The plain carried goods: crops of the fields, water from the well, milk, wool, and the
// products of the bakery, the dairy and the workshop. Each is a constructor that names its
// pictures, its hand poses and its price, and nothing else: they lie where their maker puts
// them or go straight into a hand, and pay out their sell price through HandObject::PayOut.
// Flour is a token of the windmill only: no pictures, no poses, no price.
#pragma once

#include "gameplay/HandObject.h"

class ApplePie : public HandObject
{
public:
    ApplePie(Level* level, float x, float y);
};

class Bread : public HandObject
{
public:
    Bread(Level* level, float x, float y);
};

// Made at (0, 0); its maker places it.
class BrownWool : public HandObject
{
public:
    explicit BrownWool(Level* level);
};

class Bucket : public HandObject
{
public:
    Bucket(Level* level, float x, float y);
};

class Cheese : public HandObject
{
public:
    Cheese(Level* level, float x, float y);
};

class Clover : public HandObject
{
public:
    Clover(Level* level, float x, float y);
};

class GoatMilk : public HandObject
{
public:
    GoatMilk(Level* level, float x, float y);
};

class Grain : public HandObject
{
public:
    Grain(Level* level, float x, float y);
};

class Hay : public HandObject
{
public:
    Hay(Level* level, float x, float y);
};

class HoneyPie : public HandObject
{
public:
    HoneyPie(Level* level, float x, float y);
};

class MelonPie : public HandObject
{
public:
    MelonPie(Level* level, float x, float y);
};

class PeachCurd : public HandObject
{
public:
    PeachCurd(Level* level, float x, float y);
};

class PearYoughurt : public HandObject
{
public:
    PearYoughurt(Level* level, float x, float y);
};

class PlumPie : public HandObject
{
public:
    PlumPie(Level* level, float x, float y);
};

class PumpkinPie : public HandObject
{
public:
    PumpkinPie(Level* level, float x, float y);
};

class Scarf : public HandObject
{
public:
    Scarf(Level* level, float x, float y);
};

class SourCream : public HandObject
{
public:
    SourCream(Level* level, float x, float y);
};

class Threads : public HandObject
{
public:
    Threads(Level* level, float x, float y);
};

// Made at (0, 0); its maker places it.
class Wool : public HandObject
{
public:
    explicit Wool(Level* level);
};

class WoolMittens : public HandObject
{
public:
    WoolMittens(Level* level, float x, float y);
};

class Flour : public HandObject
{
public:
    explicit Flour(Level* level);
};
