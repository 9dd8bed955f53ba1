// The level's purchases and controls: what the player's items make of the homestead at set-up,
// the "LEVEL MENU" and plant buttons with their handlers, and the click enables and hint gates
// of the tutorial levels.
#include "gameplay/Level.h"

#include "engine/core/Color.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "gameplay/HintManager.h"
#include "gameplay/LevelData.h"
#include "homestead/Beehive.h"
#include "homestead/FlowerBed.h"
#include "homestead/plants/VegetTab.h"

#include <algorithm>
#include <iterator>

namespace
{

// The two hives and their flower beds.
constexpr float kHivePositions[kBeehives][2] = {{446, 392}, {465, 459}};
constexpr float kBedPositions[kBeehives][2] = {{402, 444}, {414, 504}};

constexpr float kMenuButtonX = 6.0f;
constexpr float kMenuButtonY = 543.0f;
constexpr float kMenuLabelSize = 30.0f;
constexpr float kMenuLabelSpacing = 1.4f;
const Color kMenuLabelColour(1.0f, 1.0f, 0.0f, 1.0f);

constexpr float kPlantButtonY = 550.0f;
// A tree fruit's kind follows its vegetable's by this many.
constexpr int kOrchardKindOffset = 4;

// One plant button as the screen shows it, left to right; its element of PlantButtons, and per
// kind of level its icon, the icon's offset and the item that enables it (none: always).
struct PlantButtonRow
{
    float x;
    int element;
    Vesk::Image* const* orchardIcon;
    double orchardOffsetX, orchardOffsetY;
    const char16_t* orchardItem;
    Vesk::Image* const* icon;
    double offsetX, offsetY;
    const char16_t* item;
    // A new purchase of either makes the button glow, whatever the level's kind.
    const char16_t* glowItems[2];
};

const PlantButtonRow kPlantButtonRows[kPlantButtons] = {
    {599,
     0,
     &IMAGE_GUI_VEG_APPLE,
     -2,
     -1,
     u"apple",
     &IMAGE_GUI_VEG_PUMPKIN,
     -2,
     -1,
     nullptr,
     {u"pumpkin", u"apple"}},
    {646,
     2,
     &IMAGE_GUI_VEG_PEAR,
     -2,
     -2,
     u"pear",
     &IMAGE_GUI_VEG_CABBAGE,
     -1,
     -1,
     u"cabbage",
     {u"cabbage", u"pear"}},
    {693,
     1,
     &IMAGE_GUI_VEG_PLUM,
     -1,
     -2,
     u"plum",
     &IMAGE_GUI_VEG_WATERMELON,
     -1,
     -1,
     u"watermelon",
     {u"plum", u"watermelon"}},
    {740,
     3,
     &IMAGE_GUI_VEG_PEACH,
     -1,
     -1,
     u"peach",
     &IMAGE_GUI_TAB_MELON,
     -2,
     0,
     u"melon",
     {u"melon", u"peach"}},
};

// The hints that teach the plant buttons: choosing a kind, and planting what was chosen.
constexpr int kHintPlantChosen = 10;
constexpr int kHintChoosePlant = 5;
// The hints of the hares and of the strong bull.
constexpr int kHareHints[] = {430, 440};
constexpr int kStrongBullHints[] = {1930, 1940};

// The tutorial levels' click enables that start cleared, by level index.
struct GateRow
{
    int levelIndex;
    LevelGate cleared[3];
    int count;
};
const GateRow kGateRows[] = {
    {0, {kGateWell, kGatePlaces, kGateInput}, 3},
    {2, {kGateInput}, 1},
    {3, {kGateHares}, 1},
    {12, {kGateInput}, 1},
    {17, {kGateInput}, 1},
    {21, {kGateInput}, 1},
    {22, {kGateInput}, 1},
};

} // namespace

void Level::SetupPurchasesAndButtons()
{
    // The bought pan sizes come with their class. The two hives stand where the player owns them;
    // each has its flower bed beside it.
    const PlayerProgress* progress = CurrentProgress();
    const char16_t* const hiveItems[kBeehives] = {u"beehive1", u"beehive2"};
    for (int i = 0; i < kBeehives; ++i)
    {
        Beehives[i] = gc<Beehive*>(new Beehive(this, kHivePositions[i][0], kHivePositions[i][1]));
        Beehives[i]->firstHive = i == 0;
        Beehives[i]->present = HasItem(progress, hiveItems[i]);
        if (progress != nullptr && progress->newItems.Contains(hiveItems[i]))
            Beehives[i]->Flash = kNewItemGlow;
    }
    FlowerBeds.Clear();
    for (int i = 0; i < kBeehives; ++i)
        FlowerBeds.Add(gc<FlowerBed*>(new FlowerBed(this, kBedPositions[i][0], kBedPositions[i][1], i == 0)));
    SetupMenuButton();
    SetupPlantButtons();
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        Tabs[i] = gc<VegetTab*>(new VegetTab(this, kPlantPlaceTable[i][0], kPlantPlaceTable[i][1]));
        Tabs[i]->placeIndex = i;
        Tabs[i]->SetPlaceImage(i);
    }
    ShuffleFruitTimers(String());
}

void Level::SetupMenuButton()
{
    MenuButton =
        gc<Button*>(new Button(this, kMenuButtonX, kMenuButtonY, IMAGE_GUI_LEVEL_MENU_BUTTON_NORMAL,
                               IMAGE_GUI_LEVEL_MENU_BUTTON_OVER, IMAGE_GUI_LEVEL_MENU_BUTTON_PUSH, nullptr));
    if (game != nullptr)
    {
        MenuButton->label = game->strings.Get(u"LEVEL MENU");
        if (game->fontGame)
        {
            MenuButton->font = game->fontGame->CloneWithColor(kMenuLabelSize, kMenuLabelColour);
            MenuButton->font->letterSpacing *= kMenuLabelSpacing;
        }
    }
    MenuButton->glowLabel = false;
    MenuButton->handlers.Add(this, &Level::OnMenuButton);
    controls.Add(MenuButton);
}

void Level::SetupPlantButtons()
{
    const PlayerProgress* progress = CurrentProgress();
    const bool orchard = IsOrchard();
    for (const PlantButtonRow& row : kPlantButtonRows)
    {
        gc<Button*> button(new Button(this, row.x, kPlantButtonY, IMAGE_GUI_VEG_EMPTY, IMAGE_GUI_VEG_EMPTY,
                                      IMAGE_GUI_VEG_ENABLED, IMAGE_GUI_VEG_EMPTY));
        PlantButtons[row.element] = button;
        button->handlers.Add(this, &Level::OnPlantButton);
        button->clickSound = -1;
        button->hoverSound = -1;

        button->icon = orchard ? *row.orchardIcon : *row.icon;
        button->iconOffsetX = orchard ? row.orchardOffsetX : row.offsetX;
        button->iconOffsetY = orchard ? row.orchardOffsetY : row.offsetY;
        // The plant buttons ask the owned list itself, not the needs test that counts animals.
        const char16_t* item = orchard ? row.orchardItem : row.item;
        if (item != nullptr && (progress == nullptr || !progress->items.Contains(item)))
            button->enabled = false;

        button->pressShiftX = 0.0f;
        button->pressShiftY = 0.0f;
        button->fireOnPress = true;
        button->cornerImage = IMAGE_GUI_VEG_MARKER;

        if (progress != nullptr &&
            (progress->newItems.Contains(row.glowItems[0]) || progress->newItems.Contains(row.glowItems[1])))
            button->flash = kNewItemGlow;
        controls.Add(button);
    }
}

void Level::SetupGates()
{
    std::fill(std::begin(Enabled), std::end(Enabled), true);
    const int levelIndex = Data ? Data->LevelIndex : -1;
    for (const GateRow& row : kGateRows)
    {
        if (row.levelIndex != levelIndex)
            continue;
        for (int i = 0; i < row.count; ++i)
            Enabled[row.cleared[i]] = false;
    }

    const PlayerProgress* progress = CurrentProgress();
    HintManager* hints = Hints();
    const int hareLevel = HasItem(progress, u"hare") ? -1 : levelIndex;
    const bool bullIsNew = progress != nullptr && progress->newItems.Contains(u"strongbull");
    if (hints != nullptr)
    {
        for (int id : kHareHints)
            hints->SetHintLevel(id, hareLevel);
        for (int id : kStrongBullHints)
            hints->SetHintLevel(id, bullIsNew ? levelIndex : -1);
    }
    // The bull's hints show first; the player's clicks wait for them.
    if (bullIsNew)
        Enabled[kGateInput] = false;
}

int Level::PlantButtonKind(int element) const
{
    // The buttons' kinds run left to right on the screen: the second and third on screen are
    // the third and second elements.
    for (int column = 0; column < kPlantButtons; ++column)
    {
        if (kPlantButtonRows[column].element == element)
            return column + (IsOrchard() ? kOrchardKindOffset : 0);
    }
    return -1;
}

int Level::ChosenPlantKind() const
{
    for (int i = 0; i < kPlantButtons; ++i)
    {
        if (PlantButtons[i] && PlantButtons[i]->selected)
            return PlantButtonKind(i);
    }
    return -1;
}

int Level::PlantButtonIndex(const GUIObject* button) const
{
    for (int i = 0; i < kPlantButtons; ++i)
    {
        if (PlantButtons[i] && static_cast<const GUIObject*>(PlantButtons[i].Get()) == button)
            return i;
    }
    return -1;
}

void Level::OnPlantButton(GUIObject* sender)
{
    const int element = PlantButtonIndex(sender);
    if (element < 0)
        return;
    Button& chosen = *PlantButtons[element];
    chosen.selected = !chosen.selected;
    for (int i = 0; i < kPlantButtons; ++i)
    {
        if (i != element && PlantButtons[i])
            PlantButtons[i]->selected = false;
    }
    const int kind = ChosenPlantKind();
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (Tabs[i])
            Tabs[i]->SetKind(kind);
    }

    // Until the chosen-plant hint has been closed for good, choosing shows it and lets the
    // choose-a-plant hint come again, and taking the choice back does the reverse.
    HintManager* hints = Hints();
    if (hints == nullptr || hints->IsShown(kHintPlantChosen))
        return;
    if (chosen.selected)
    {
        hints->ShowHint(kHintPlantChosen);
        hints->ClearShown(kHintChoosePlant);
    }
    else
    {
        hints->ShowHint(kHintChoosePlant);
        hints->ClearShown(kHintPlantChosen);
    }
}

void Level::ClearPlantChoice()
{
    for (const PlantButtonRow& row : kPlantButtonRows)
    {
        if (PlantButtons[row.element])
            PlantButtons[row.element]->selected = false;
    }
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (Tabs[i])
            Tabs[i]->SetKind(kVegetNone);
    }
}

void Level::OnMenuButton(GUIObject*)
{
    OpenMenu();
}
