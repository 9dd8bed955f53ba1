// The windmill (or watermill), its rotor and its flour.
#include "homestead/Windmill.h"

#include "engine/core/Matrix.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/Marta.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Goods.h"

#include <algorithm>

namespace
{

constexpr float kStep = 0.01f;
constexpr float kIdleTurn = 0.01f;
// From rest, 100 grinding updates reach the top speed (100 x 0.0002 = 0.02); with the idle turn
// the rotor then moves 0.03 radians per update.
constexpr float kSpeedChange = 0.0002f;
constexpr float kMaxSpeed = 0.02f;
constexpr int kFlourHint = 1330;
constexpr int kWatermillBackground = 3;
constexpr int kFirstBuildingBackground = 2;
const char* const kWaterfallPreset = "Data\\Particles\\waterall.psi";
const char* const kBubblesPreset = "Data\\Particles\\WaterBubbles.psi";
const char16_t* const kItem = u"windmill";

void DrawTurned(Graphics& g, Vesk::Image* image, float x, float y, float angle)
{
    Vesk::MemoryImage* picture = AsPicture(image);
    if (picture == nullptr)
        return;
    const FRect rect(x, y, picture->mWidth, picture->mHeight);
    DrawImageRect(g, picture, rect, Matrix::RotationZ(angle), Color::White);
}

} // namespace

Windmill::Windmill(Level* level) : Building(level, 67.0f, 54.0f)
{
    ShadowImage = IMAGE_BUILDING_WINDMILL_SHADOW;
    // Without a running game there is no particle image and no archive to read presets from.
    if (level != nullptr && level->game != nullptr)
    {
        Waterfall = gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(kWaterfallPreset, 0.0f));
        Bubbles = gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(kBubblesPreset, 0.0f));
    }
    // A missing level or missing level data counts as background 1, which is below the first
    // building background, so such a mill ends up not Present.
    const int background = level != nullptr && level->Data ? level->Data->Background : 1;
    Watermill = background == kWatermillBackground;
    if (Watermill)
    {
        ShadowImage = nullptr;
        MainImage = IMAGE_BUILDING_WATERMILL;
        OutlineImage = IMAGE_BUILDING_WATERMILL_STROKE;
        // Moves the mill off the 67, 54 given to Building. Bounds below is built from Position, so
        // the move has to come first.
        SetPosition(FPoint(37.0, 54.0));
        if (Waterfall && Bubbles)
        {
            Waterfall->FireAt(119.0f, 138.0f, 0.0f);
            Bubbles->FireAt(127.0f, 166.0f, 0.0f);
        }
        WorkPoint = FPoint(146.0, 151.0);
    }
    else
    {
        MainImage = IMAGE_BUILDING_WINDMILL;
        OutlineImage = IMAGE_BUILDING_WINDMILL_STROKE;
        WorkPoint = FPoint(104.0, 161.0);
        if (Waterfall && Bubbles)
        {
            Waterfall->Stop();
            Bubbles->Stop();
        }
    }
    WalkNode = 0;
    ShadowPoint = FPoint(56.0, 123.0);
    DrawsOwnColumn = false;
    MarkerPoint = FPoint(91.0, 74.0);
    ColumnPoint = FPoint(127.0, 63.0);
    LoadRecipe(kItem);
    PlayerProgress* progress = level != nullptr ? level->CurrentProgress() : nullptr;
    Present = HasItem(progress, kItem);
    if (progress != nullptr && progress->newItems.Contains(String(kItem)))
        Flash = 4.0f;
    // This comes after the purchase test and overrides it: on a background below 2 even an owned
    // windmill is not Present.
    if (background < kFirstBuildingBackground)
        Present = false;
    // Read from the bakery at this moment, so the level needs its bakery with the recipe set
    // before it makes the mill; otherwise the mill starts disabled.
    Enabled = level != nullptr && level->Bakery && level->Bakery->Recipe > 0;
    Bounds = FRect(Position.x, Position.y, PictureWidth(MainImage), PictureHeight(MainImage));
    MartaStopIndex = kMartaWindmill;
}

Windmill::~Windmill()
{
    Waterfall = gc<Ruv::ruvParticleSystem*>();
    Bubbles = gc<Ruv::ruvParticleSystem*>();
}

int Windmill::ProductionSound() const
{
    return SOUND_MILL;
}

void Windmill::Update()
{
    // The base step runs for a disabled mill too; the rotor, the particles and the hint timer
    // below stand still until Enabled is set.
    Building::Update();
    if (!Enabled)
        return;
    RotorAngle += RotorSpeed + kIdleTurn;
    // A running Timer speeds the rotor up and a stopped one slows it by the same step, so it eases
    // between idle and full speed. The clamp at 0 keeps it from turning backwards.
    RotorSpeed = std::clamp(RotorSpeed + (Timer > 0.0f ? kSpeedChange : -kSpeedChange), 0.0f, kMaxSpeed);
    if (Waterfall)
        Waterfall->Update(kStep, false);
    if (Bubbles)
        Bubbles->Update(kStep, false);
    // Zero means no hint is pending. Produce sets 0.001, and steps of 0.01 pass 1.0 after about
    // 100 updates; the timer then returns to zero even without a hint manager.
    if (HintTimer > 0.0f)
    {
        HintTimer += kStep;
        if (HintTimer > 1.0f)
        {
            if (HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr)
                hints->ShowHint(kFlourHint);
            HintTimer = 0.0f;
        }
    }
}

gc<HandObject*> Windmill::Produce()
{
    HintTimer = 0.001f;
    return gc<HandObject*>(new Flour(Owner));
}

void Windmill::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    g->PushFilter(1);
    // The outline goes under the building and the rotor, 2 pixels up and left of the rotor's place
    // (41, 18 against 43, 20), and shares its angle so that the rim stays in line.
    if (Hovered)
    {
        if (Watermill)
            DrawTurned(*g, IMAGE_BUILDING_WATERMILL_WHEEL_STROKE, 47.0f, 107.0f, -RotorAngle);
        else
            DrawTurned(*g, IMAGE_BUILDING_WINDMILL_PROP_STROKE, 41.0f, 18.0f, RotorAngle);
    }
    Building::Draw(g);
    if (Enabled && Waterfall)
        Waterfall->Render(*g, 0.0f, 0.0f);
    if (Watermill)
        DrawTurned(*g, IMAGE_BUILDING_WATERMILL_WHEEL, 49.0f, 109.0f, -RotorAngle);
    else
        DrawTurned(*g, IMAGE_BUILDING_WINDMILL_PROP, 43.0f, 20.0f, RotorAngle);
    g->PopFilter();
    if (Watermill)
    {
        // The overlay is drawn after the wheel, to lie over it, in plain white without additive
        // colour; both settings are put back so that later drawing keeps the caller's state.
        const bool additive = g->SetAdditiveColor(false);
        const Color saved = g->currentColor;
        g->currentColor = Color::White;
        if (Vesk::MemoryImage* over = AsPicture(IMAGE_BUILDING_WATERMILL_OVER))
            DrawImageAt(*g, over, 46.0f, 148.0f);
        g->currentColor = saved;
        g->SetAdditiveColor(additive);
    }
    if (Enabled && (Owner == nullptr || !Owner->ShopPreview))
    {
        DrawGirlMarker(g);
        DrawInputSlots(g);
    }
}
