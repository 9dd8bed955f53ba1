// Fuzzes the buildings' recipe reader: the input is a recipe file. The reader must finish, and
// what it keeps must hold its rules: at most three inputs per kind, lower-case kind names, and
// a production time of at least one whole second.
#include "engine/core/String.h"
#include "fuzz/FuzzInputFile.h"
#include "homestead/BuildingRecipes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteFuzzInput("-buildings.xml", data, size);
    if (path.empty())
        return 0;
    BuildingRecipes().clear();
    LoadBuildingsFrom(WidenString(path));
    for (const auto& [kind, recipe] : BuildingRecipes())
    {
        Check(!kind.empty() && kind == ToLower(kind));
        Check(recipe.Icons.Count() <= kMaxRecipeInputs);
        Check(recipe.Time >= 1.0f && recipe.Time == std::floor(recipe.Time));
    }
    return 0;
}
