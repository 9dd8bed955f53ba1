// ClothBuilding: the workshop: threads, a scarf or wool mittens, as the last workshop upgrade the player
// bought decides. It stands only on the fruit-tree levels.
#pragma once

#include "homestead/Building.h"

class ClothBuilding : public Building
{
public:
    ClothBuilding(Level* level, gc<::Place*> place);

    void SetRecipe(int recipe) override;
    int RecipeOfItem(const String& id) const override;
    gc<HandObject*> Produce() override;
};
