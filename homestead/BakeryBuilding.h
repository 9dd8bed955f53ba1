// BakeryBuilding: bakes bread or one of five pies, as the last bakery upgrade the player
// bought (and the level allows) decides. The windmill's flour comes into it through Marta.
#pragma once

#include "homestead/Building.h"

class BakeryBuilding : public Building
{
public:
    BakeryBuilding(Level* level, gc<::Place*> place);

    void SetRecipe(int recipe) override;
    int RecipeOfItem(const String& id) const override;
    gc<HandObject*> Produce() override;
};
