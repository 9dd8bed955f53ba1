// The layer the play screen draws over its sorted objects (money panel, goal panels, clock,
// plant panel, controls, hints, debug panel), and the brightened draws of flashing and pulsing
// objects.
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressIndicator.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GUIObject.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LiveObject.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/Corral.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

namespace
{

constexpr float kPi = 3.14159265358979323846f;

// The money panel at the bottom left, turned about its middle by its swing.
constexpr float kMoneyPivotX = 183.0f;
constexpr float kMoneyPivotY = 570.0f;
constexpr float kMoneyPanelX = 72.0f;
constexpr float kMoneyPanelY = 543.0f;
constexpr float kMoneyCoinX = 77.0f;
constexpr float kMoneyCoinY = 556.0f;
constexpr float kMoneyTextX = 108.0f;
constexpr float kMoneyTextY = 569.0f;
constexpr float kMoneyTextSize = 40.0f;
// At the warning's reddest the panel keeps a quarter of its green and blue.
constexpr float kWarningDepth = 0.75f;

constexpr float kGameFontSize = 30.0f;
constexpr float kMainFontSize = 22.0f;
constexpr float kVegPanelX = 590.0f;
constexpr float kVegPanelY = 543.0f;

// The debug panel down the left edge.
constexpr Color kDebugFill{0.2f, 0.4f, 0.6f, 0.50196f};
constexpr Color kDebugOutline{0.2f, 0.4f, 0.6f, 1.0f};
constexpr float kDebugWidth = 100.0f;
constexpr float kDebugFontSize = 35.0f;
constexpr float kDebugTop = 20.0f;
constexpr float kDebugLine = 25.0f;
constexpr float kDebugIconX = 25.0f;
constexpr float kDebugTextX = 50.0f;
constexpr float kDebugTimeX = 5.0f;

// The pulse brightens by up to this much.
constexpr float kPulseDepth = 0.75f;

constexpr float kTextBox = 400.0f;

Vesk::MemoryImage* Picture(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

void DrawPicture(Graphics& g, Vesk::Image* image, float x, float y)
{
    if (Vesk::MemoryImage* picture = Picture(image))
        DrawImageAt(g, picture, x, y);
}

// Text with its left edge at x and its middle on y.
void DrawLeftCentred(Graphics& g, Font& font, const String& text, float x, float y)
{
    font.DrawWrappedText(g, text, kTextCentreY, FRect(x, y - kTextBox * 0.5f, kTextBox, kTextBox),
                         Matrix::Identity);
}

// The animal kinds the debug panel leaves out.
bool HiddenFromDebug(int kind)
{
    return kind == 8 || kind == 10 || kind == 12 || kind == 14 || kind == 20;
}

} // namespace

float Level::MoneyWarningTint(float warning)
{
    return 1.0f - (SinF(warning * 2.0f * kPi - kPi / 2.0f) + 1.0f) * 0.5f * kWarningDepth;
}

void Level::DrawMoneyPanel(Graphics& g)
{
    const Color saved = g.currentColor;
    const float k = MoneyWarningTint(MoneyWarning);
    g.currentColor.g *= k;
    g.currentColor.b *= k;
    g.PushTransform(
        Matrix::Transform2D(Vector3(kMoneyPivotX, kMoneyPivotY, 0.0f), Matrix::RotationZ(-MoneyPulse)) *
        g.GetWorldTransform());
    DrawPicture(g, IMAGE_GUI_MONEY, kMoneyPanelX, kMoneyPanelY);
    DrawPicture(g, IMAGE_GUI_COIN, kMoneyCoinX, kMoneyCoinY);
    if (game != nullptr && game->fontGame)
    {
        Font& font = *game->fontGame;
        const Color fontColor = font.color;
        font.size = kMoneyTextSize;
        font.color = Color(1.0f, 1.0f, 0.0f, 1.0f);
        const PlayerProgress* progress = CurrentProgress();
        DrawLeftCentred(g, font, IntToString(progress != nullptr ? progress->GetExtraMoney() : 0),
                        kMoneyTextX, kMoneyTextY);
        font.color = fontColor;
    }
    g.PopTransform();
    g.currentColor = saved;
}

void Level::DrawOverlays(Graphics& g)
{
    Font* gameFont = game != nullptr && game->fontGame ? game->fontGame.Get() : nullptr;
    Font* mainFont = game != nullptr && game->fontText ? game->fontText.Get() : nullptr;
    if (gameFont != nullptr)
    {
        gameFont->color = Color::White;
        gameFont->size = kGameFontSize;
    }
    DrawMoneyPanel(g);

    if (mainFont != nullptr)
    {
        mainFont->color = Color::Black;
        mainFont->size = kMainFontSize;
    }
    for (Goal& goal : Goals)
        goal.Draw(g, game != nullptr ? game->fontDigits : gc<Font*>());
    if (Sparks)
        Sparks->Render(g, 0.0f, 0.0f);

    if (gameFont != nullptr)
        gameFont->size = kGameFontSize;
    // The day clock runs in arcade mode only.
    if (DayClock && game != nullptr && game->player && game->player->current == &game->player->arcade)
        DayClock->Draw(g);
    // The pens' lost animals in their slots, each pen at its own.
    for (Corral* pen : KeptAnimalPens())
        pen->DrawLostAnimals(&g);
    DrawPicture(g, IMAGE_GUI_VEG_PANEL, kVegPanelX, kVegPanelY);
    List<gc<GUIObject*>> shown = controls;
    for (gc<GUIObject*>& control : shown)
        control->Draw(g);
    // The strong bull is drawn here, over the controls, once it exists.
    if (HintManager* hints = Hints())
        hints->Draw(g);
    if (game != nullptr && game->cheatMode &&
        (Platform::GetKeyState(static_cast<int>(Platform::VK_F1)) & Platform::kKeyDownState))
        DrawDebugPanel(g);
}

void Level::DrawDebugPanel(Graphics& g)
{
    const FRect panel(0.0, 0.0, kDebugWidth, 600.0);
    g.FillRect(panel, kDebugFill);
    g.DrawRectOutline(panel, kDebugOutline);
    if (game == nullptr || !game->fontGame)
        return;
    Font& font = *game->fontGame;
    font.PushSize(kDebugFontSize);
    float y = kDebugTop;
    for (int kind = 0; kind < kGoalKinds; ++kind)
    {
        const Goal& tracker = GoalTrackers[kind];
        if (HiddenFromDebug(kind) || tracker.Count <= 0)
            continue;
        if (Vesk::MemoryImage* icon = Picture(tracker.Icon))
            DrawImageAt(g, icon, kDebugIconX - icon->mWidth / 2, y - icon->mHeight / 2);
        DrawLeftCentred(g, font, u"X " + IntToString(tracker.Count), kDebugTextX, y);
        y += kDebugLine;
    }
    const int seconds = Data ? Data->GetDayTime(game->player) : 0;
    DrawLeftCentred(g, font, u"TIME: " + FormatTimeMinSec(seconds), kDebugTimeX, y);
    font.PopSize();
}

void Level::DrawFlashing(Graphics& g, bool usePulsePhase, gc<LiveObject*> object,
                         const std::function<void(Graphics&)>& draw)
{
    if (!object)
        return;
    float f = 0.0f;
    if (usePulsePhase)
        f = (SinF(PulsePhase) + 1.0f) * 0.5f * kPulseDepth;
    else if (object->Flash > 0.0f && !ShopPreview)
        f = (SinF(object->Flash * kPi * 2.0f * object->FlashScale - kPi / 2.0f) + 1.0f) * 0.5f *
            object->FlashBase;
    auto drawObject = [&] {
        if (draw)
            draw(g);
        else
            object->Draw(&g);
    };
    if (f == 0.0f)
    {
        drawObject();
        return;
    }
    // The object's colours are lifted by f in every channel: one draw, brightened.
    g.SetAdditiveColor(true);
    const Color saved = g.currentColor;
    g.currentColor = Color(saved.r * f, saved.g * f, saved.b * f, saved.a);
    drawObject();
    g.SetAdditiveColor(false);
    g.currentColor = saved;
}

void Level::DrawPulsing(Graphics& g, gc<LiveObject*> object)
{
    DrawFlashing(g, true, object);
}
