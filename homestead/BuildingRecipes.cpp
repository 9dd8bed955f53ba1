// The recipe table and its reader.
#include "homestead/BuildingRecipes.h"

#include "framework/files/XMLParser.h"
#include "framework/util/Debug.h"
#include "game/resources/ResourceBinding.h"
#include "platform/system/Debug.h"

namespace
{

// Reads the kinds of building from XML into one shared table, where buildings later look up their
// slots and time. The reader gathers icons and a time while inside a kind, stores them when that
// kind's end tag comes, and starts afresh for the next. Names are lowered before they are
// compared, so the case used in the file does not matter. The table keeps image pointers, so the
// images have to be bound before a load.
const char16_t* const kBuildingsFile = u"properties\\buildings.xml";
const char16_t* const kRootSection = u"buildings";

struct InputName
{
    const char16_t* name;
    // The address of the global, not its value: the image is read at lookup time, so this list may
    // be built before the images are loaded.
    Vesk::Image* const* icon;
};

const InputName kInputNames[] = {
    {u"grain", &IMAGE_BUILDING_ITEM_GRAIN},
    {u"gooseeggs", &IMAGE_BUILDING_ITEM_GOOSE_EGGS},
    {u"turkeyeggs", &IMAGE_BUILDING_ITEM_TURKEY_EGGS},
    {u"water", &IMAGE_BUILDING_ITEM_WATER},
    {u"flour", &IMAGE_BUILDING_ITEM_FLOUR},
    {u"cowmilk", &IMAGE_BUILDING_ITEM_COW_MILK},
    {u"goatmilk", &IMAGE_BUILDING_ITEM_GOAT_MILK},
    {u"wool", &IMAGE_BUILDING_ITEM_WOOL},
    {u"honey", &IMAGE_BUILDING_ITEM_HONEY},
    {u"apple", &IMAGE_BUILDING_ITEM_APPLE},
    {u"brownwool", &IMAGE_BUILDING_ITEM_BROWN_WOOL},
    {u"cabbage", &IMAGE_BUILDING_ITEM_CABBAGE},
    {u"heneggs", &IMAGE_BUILDING_ITEM_HEN_EGGS},
    {u"melon", &IMAGE_BUILDING_ITEM_MELON},
    {u"peach", &IMAGE_BUILDING_ITEM_PEACH},
    {u"pear", &IMAGE_BUILDING_ITEM_PEAR},
    {u"plum", &IMAGE_BUILDING_ITEM_PLUM},
    {u"pumpkin", &IMAGE_BUILDING_ITEM_PUMPKIN},
    {u"watermelon", &IMAGE_BUILDING_ITEM_WATERMELON},
};

// A production time must be a positive whole number of seconds: with 0 a production would
// never complete (its timer never goes below 0) and Marta would stay held at the building for
// the rest of the level. Anything else is refused and the time stays as it was.
bool ReadTime(const String& kind, const String& value, float* time)
{
    std::int64_t seconds = 0;
    bool number = true;
    try
    {
        seconds = StringToInt(value);
    }
    catch (int)
    {
        number = false;
    }
    // Text that StringToInt refuses arrives here through the catch. So "7" sets 7.0, while "0" and
    // "-3" leave the time as it was.
    if (number && seconds > 0 && !value.empty())
    {
        *time = static_cast<float>(seconds);
        return true;
    }
    Vesk::OutputDebug(u"buildings: the time \"%s\" of \"%s\" is not a positive whole number of seconds; "
                      u"it keeps %d\n",
                      value.c_str(), kind.empty() ? u"(no kind)" : kind.c_str(), static_cast<int>(*time));
    return false;
}

} // namespace

std::map<String, BuildingRecipe>& BuildingRecipes()
{
    static std::map<String, BuildingRecipe> table;
    return table;
}

const BuildingRecipe& FindBuildingRecipe(const String& kind)
{
    const auto& table = BuildingRecipes();
    // Uses find because operator[] would add an unknown kind as an empty recipe.
    auto found = table.find(kind);
    if (found == table.end())
        throw 0;
    return found->second;
}

// Null also comes back for a listed name whose picture did not load, so the answer alone can't
// tell the two apart; the loader, which must, walks the list itself.
Vesk::Image* BuildingInputIcon(const String& lowerCaseName)
{
    for (const InputName& input : kInputNames)
    {
        if (lowerCaseName == input.name)
            return *input.icon;
    }
    return nullptr;
}

GameFileProblem LoadBuildings()
{
    return LoadBuildingsFrom(kBuildingsFile);
}

GameFileProblem LoadBuildingsFrom(const String& fileName)
{
    GameFileProblem problem;
    problem.file = NarrowString(fileName);
    Vesk::XMLParser parser;
    if (!parser.OpenFile(problem.file))
    {
        problem.error = parser.GetErrorText();
        return problem;
    }
    String kind;
    List<Vesk::Image*> icons;
    float time = kDefaultRecipeTime;
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        const String name = ToLower(element.mValue);
        if (element.mType == Vesk::XMLElement::TYPE_START)
        {
            // Tested first: an element directly under the root opens a kind, whatever its name.
            // Deeper ones are read as its time or inputs.
            if (ToLower(element.mSection) == kRootSection)
            {
                kind = name;
            }
            else if (name == u"time")
            {
                for (const auto& [attribute, value] : element.mAttributes)
                {
                    if (ToLower(attribute) == u"value")
                        ReadTime(kind, ToLower(value), &time);
                }
            }
            else if (name == u"item")
            {
                for (const auto& [attribute, value] : element.mAttributes)
                {
                    // Inputs past the third are dropped. A good listed twice takes two slots, and
                    // an unknown name takes none, so the next input moves up.
                    if (ToLower(attribute) != u"value" || icons.Count() >= kMaxRecipeInputs)
                        continue;
                    // A resource that did not load still names an input: the slot shows no icon
                    // and takes nothing, so the building can never produce. Said at once (the
                    // table is read at the end of loading), not met silently in a level.
                    for (const InputName& input : kInputNames)
                    {
                        if (ToLower(value) != input.name)
                            continue;
                        icons.Add(*input.icon);
                        if (*input.icon == nullptr)
                            Platform::ReportProblem("buildings: the input \"" + NarrowString(value) +
                                                    "\" of \"" + NarrowString(kind) +
                                                    "\" has no picture: its slot takes nothing\n");
                    }
                }
            }
        }
        else if (element.mType == Vesk::XMLElement::TYPE_END && !kind.empty() && name == kind)
        {
            // A kind without inputs or time is stored too, with no slots and 5 s; one that appears
            // twice keeps its later recipe.
            BuildingRecipe& recipe = BuildingRecipes()[kind];
            recipe.Icons = icons;
            recipe.Time = time;
            // Without this reset a kind with two inputs would pass both on to the next, leaving it
            // room for one of its own.
            kind.clear();
            icons.Clear();
            time = kDefaultRecipeTime;
        }
    }
    // The loop ends the same way at the end of the file and on an error; this tells them apart.
    if (parser.HasFailed())
    {
        problem.error = parser.GetErrorText();
        problem.line = parser.GetCurrentLineNum();
    }
    return problem;
}
