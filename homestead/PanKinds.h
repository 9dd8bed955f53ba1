// The six pans of the homestead: the drinking and feeding pan of the goose, the sheep and the
// cow pen, each at its fixed place with its pictures, its good and its hints.
#pragma once

#include "homestead/Pan.h"

class GooseDrink : public WaterPan
{
public:
    explicit GooseDrink(Level* level);
    // Her pouring from the front.
    void BeginRefill() override;
};

class SheepDrink : public WaterPan
{
public:
    explicit SheepDrink(Level* level);
    // Her pouring from the front left.
    void BeginRefill() override;
};

class CowDrink : public WaterPan
{
public:
    explicit CowDrink(Level* level);
    // Her pouring from the left.
    void BeginRefill() override;
};

// Takes grain.
class GooseEat : public EatPan
{
public:
    explicit GooseEat(Level* level);
    bool AcceptsItem(gc<HandObject> item) override;
};

// Takes clover.
class SheepEat : public EatPan
{
public:
    explicit SheepEat(Level* level);
    bool AcceptsItem(gc<HandObject> item) override;
};

// Takes hay.
class CowEat : public EatPan
{
public:
    explicit CowEat(Level* level);
    bool AcceptsItem(gc<HandObject> item) override;
};
