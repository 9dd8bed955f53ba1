// BuildingRecipes: what each kind of production building takes and how long one production
// lasts, read once from properties\buildings.xml when the game has finished loading and shared
// by every level of the run. A building looks its kind up whenever it is made or changes its
// recipe.
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "game/data/FileProblems.h"

#include <map>

namespace Vesk
{
class Image;
}

// The production time a kind gets when its file gives none, or none that can be used.
inline constexpr float kDefaultRecipeTime = 5.0f;
// A building has at most this many input slots.
inline constexpr int kMaxRecipeInputs = 3;

struct BuildingRecipe
{
    // The input icons in slot order, top to bottom; resource images, not owned.
    List<Vesk::Image*> Icons;
    float Time = kDefaultRecipeTime;
};

// The one table of the run, by lower-case kind name.
std::map<String, BuildingRecipe>& BuildingRecipes();
// The kind's recipe; a kind the table does not have throws the engine's failure signal (an
// integer).
const BuildingRecipe& FindBuildingRecipe(const String& kind);
// Reads "properties\buildings.xml" into the table. A missing or unreadable file leaves the
// table as it is (empty at the start of a run), a damaged one keeps the recipes before the
// damage; either is answered with the parser's error. Call after the images are bound: the
// icons are looked up as the file is read.
GameFileProblem LoadBuildings();
// The same from another file, for the tests and the fuzz target.
GameFileProblem LoadBuildingsFrom(const String& fileName);
// The icon an input name of the file stands for; null for a name that is none.
Vesk::Image* BuildingInputIcon(const String& lowerCaseName);
