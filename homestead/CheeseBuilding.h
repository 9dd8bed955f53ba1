// CheeseBuilding: the dairy: sour cream, cheese, peach curd or pear yoghurt, as the last dairy upgrade the
// player bought decides.
#pragma once

#include "homestead/Building.h"

class CheeseBuilding : public Building
{
public:
    CheeseBuilding(Level* level, gc<::Place*> place);

    void SetRecipe(int recipe) override;
    int RecipeOfItem(const String& id) const override;
    gc<HandObject*> Produce() override;
};
