// The screen base: controls and their input, child screens, the in-game menu, typed words, the
// frame of the engine drawing context with the dimming and the cross-fade.
#include "game/ui/GameWidget.h"

#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "engine/text/TextProbe.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GUIObject.h"
#include "game/ui/GameMenu.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>

namespace
{

constexpr int kKeyEscape = static_cast<int>(Platform::VK_ESCAPE);

// The click codes of the left and right buttons, with one or two clicks.
bool IsLeftClick(int clickCode)
{
    return clickCode == 1 || clickCode == 2;
}
bool IsRightClick(int clickCode)
{
    return clickCode == -1 || clickCode == -2;
}

// The dimming under an open child or the menu grows and shrinks by this per update, up to half.
constexpr float kDimStep = 0.01f;
constexpr float kDimMax = 0.5f;

// The typed word that switches the cheat mode on, on the main menu only.
constexpr const char16_t* kCheatSwitchWord = u"QUIVO";

// The projection of every screen: the 800 x 600 layout with (0, 0) at the top left and y down.
Matrix ScreenProjection()
{
    return Matrix::Orthographic(static_cast<float>(kScreenLayoutWidth),
                                -static_cast<float>(kScreenLayoutHeight), 1.0f, 100.0f) *
           Matrix::Translation(-1.0f, 1.0f, 0.0f);
}

} // namespace

GameWidget::GameWidget(Game* owner) : game(owner)
{
    int screenWidth = kScreenLayoutWidth;
    int screenHeight = kScreenLayoutHeight;
    if (game != nullptr)
    {
        screenWidth = game->width;
        screenHeight = game->height;
    }
    Resize(0, 0, screenWidth, screenHeight);
}

GameWidget::~GameWidget()
{
    children.Clear();
    controls.Clear();
    menu.Release();
}

void GameWidget::AddedToManager(Vesk::WidgetManager* manager)
{
    // A copy: a child's own hooks may open or close children.
    List<gc<GameWidget*>> open = children;
    for (gc<GameWidget*>& child : open)
        manager->AddWidget(child.Get());
}

void GameWidget::RemovedFromManager(Vesk::WidgetManager* manager)
{
    List<gc<GameWidget*>> open = children;
    for (gc<GameWidget*>& child : open)
        manager->RemoveWidget(child.Get());
}

void GameWidget::ConvertPointer(int x, int y)
{
    // A screen of the layout's own size (every screen) converts nothing.
    pointerX = width > 0 ? static_cast<float>(static_cast<double>(x) / width * kScreenLayoutWidth)
                         : static_cast<float>(x);
    pointerY = height > 0 ? static_cast<float>(static_cast<double>(y) / height * kScreenLayoutHeight)
                          : static_cast<float>(y);
}

void GameWidget::AddChild(const gc<GameWidget*>& child)
{
    if (!child)
        return;
    child->parentScreen = this;
    children.Add(child);
    child->closeRequested = false;
    if (widgetManager != nullptr)
        widgetManager->AddWidget(child.Get());
}

void GameWidget::OpenMenu()
{
    if (GameMenu::maker == nullptr)
        return;
    gc<GameMenu*> made = GameMenu::maker(game);
    if (!made)
        return;
    menu = made;
    menu->shown = true;
    // The press that is still held is released into the menu, which is shown by now, so no
    // control of this screen is left waiting for its release.
    if (leftHeld)
        MouseUp(static_cast<int>(pointerX), static_cast<int>(pointerY), 1);
    if (rightHeld)
        MouseUp(static_cast<int>(pointerX), static_cast<int>(pointerY), -1);
}

bool GameWidget::IsMenuShown() const
{
    return menu && menu->shown;
}

void GameWidget::MouseDown(int x, int y, int clickCode)
{
    if (IsLeftClick(clickCode))
        leftHeld = true;
    else if (IsRightClick(clickCode))
        rightHeld = true;
    mouseDown = true;
    ConvertPointer(x, y);

    if (!IsMenuShown())
    {
        // Every control under the pointer is pressed, whatever the button. A copy: a control's
        // handler may change the list.
        List<gc<GUIObject*>> pressed = controls;
        for (gc<GUIObject*>& control : pressed)
        {
            if (control->HitTest(pointerX, pointerY))
            {
                control->MouseDown();
                control->pressedInside = true;
            }
        }
    }
    // A control's handler may just have opened the menu.
    if (IsMenuShown())
        menu->MouseDown(x, y, clickCode);
}

void GameWidget::MouseUp(int x, int y, int clickCode)
{
    if (IsLeftClick(clickCode))
        leftHeld = false;
    else if (IsRightClick(clickCode))
        rightHeld = false;
    mouseDown = false;
    ConvertPointer(x, y);

    if (!IsMenuShown())
    {
        List<gc<GUIObject*>> released = controls;
        for (gc<GUIObject*>& control : released)
        {
            if (control->pressedInside)
            {
                control->MouseUp();
                control->pressedInside = false;
            }
        }
    }
    if (IsMenuShown())
        menu->MouseUp(x, y, clickCode);
}

void GameWidget::MouseMove(int x, int y)
{
    ConvertPointer(x, y);
    if (IsMenuShown())
        menu->MouseMove(x, y);
    // The menu may have closed itself meanwhile.
    if (IsMenuShown())
        return;
    List<gc<GUIObject*>> moved = controls;
    for (gc<GUIObject*>& control : moved)
        control->MouseMove(pointerX, pointerY);
}

void GameWidget::MouseDrag(int x, int y)
{
    ConvertPointer(x, y);
    if (IsMenuShown())
        menu->MouseDrag(x, y);
    // The menu may have closed itself meanwhile.
    if (IsMenuShown())
        return;
    List<gc<GUIObject*>> moved = controls;
    for (gc<GUIObject*>& control : moved)
        control->MouseMove(pointerX, pointerY);
}

void GameWidget::KeyDown(int key)
{
    // Keys belong to the open child screen, which has the focus; none reach this one.
    if (children.Count() > 0)
        return;
    if (IsMenuShown())
    {
        menu->KeyDown(key);
        return;
    }
    if (key == kKeyEscape && escapeOpensMenu)
        OpenMenu();
}

void GameWidget::KeyChar(char16_t c)
{
    if (game == nullptr)
        return;
    String& typed = game->typedText;
    typed += c;
    typed = ToLower(typed);

    std::size_t longest = 0;
    const String* matched = nullptr;
    for (const String& word : game->cheatWords)
    {
        longest = std::max(longest, word.size());
        if (EndsWith(typed, ToLower(word)))
        {
            matched = &word;
            break;
        }
    }

    if (matched != nullptr)
    {
        if (*matched == kCheatSwitchWord && game->IsCurrentMainMenu())
        {
            game->cheatMode = true;
            game->PlaySharedSound(SOUND_MONEY_FIELD, false, nullptr);
        }
        else if (game->cheatMode)
        {
            OnCheatWord(ToLower(*matched));
        }
    }
    // The matched word stays at the end of the buffer, so the next character ends the match.
    if (typed.size() > longest)
        typed = typed.substr(typed.size() - longest);
}

void GameWidget::RemoveClosedChildren()
{
    bool removed = false;
    List<gc<GameWidget*>> open = children;
    for (gc<GameWidget*>& child : open)
    {
        if (!child->closeRequested)
            continue;
        if (child->parentScreen == this)
            child->parentScreen = nullptr;
        // The copy keeps the child alive until it has left the manager too.
        children.Remove(child);
        if (widgetManager != nullptr)
            widgetManager->RemoveWidget(child.Get());
        removed = true;
    }
    if (removed && children.Count() == 0 && widgetManager != nullptr)
        widgetManager->SetFocus(this);
}

void GameWidget::Update()
{
    if (children.Count() > 0 || IsMenuShown())
        dim += kDimStep;
    else
        dim -= kDimStep;
    dim = std::clamp(dim, 0.0f, kDimMax);

    if (widgetManager != nullptr)
    {
        if (children.Count() == 0)
        {
            ConvertPointer(widgetManager->lastMouseX, widgetManager->lastMouseY);
        }
        else
        {
            pointerX = kPointerCovered;
            pointerY = kPointerCovered;
        }
    }

    RemoveClosedChildren();

    if (!IsMenuShown())
    {
        List<gc<GUIObject*>> updated = controls;
        for (gc<GUIObject*>& control : updated)
            control->Update();
    }
    if (IsMenuShown())
        menu->Update();

    // Anything on a screen may have moved (the fade, the dimming, animations, the pointer): its
    // draw finds out what did, by comparing the frame it records with the one shown, and draws
    // only that.
    MarkDirty();
}

void GameWidget::DrawOwnContent(Graphics& g)
{
    const bool still = ContentStandsStill() && g.IsRecording();
    if (!still)
        stillContent.Forget();
    else if (g.RecordKept(stillContent))
        return;
    if (still)
        g.BeginKeeping(stillContent);
    {
        TextProbe::Scope scope(this);
        DrawContent(g);
    }
    if (still)
        g.EndKeeping(stillContent);
}

void GameWidget::DrawTree(Graphics& g, bool dimmed)
{
    g.Flush();
    DrawOwnContent(g);

    if (dimmed && dim != 0.0f)
    {
        float alpha = g.currentColor.a * SmoothStep(0.0f, kDimMax, 2.0f * dim);
        g.FillRect(FRect(0.0, 0.0, width, height), Color(0.0f, 0.0f, 0.0f, alpha));
    }
    if (IsMenuShown())
    {
        g.Flush();
        TextProbe::Scope scope(static_cast<GameWidget*>(menu.Get()));
        menu->DrawContent(g);
    }
    // Children never dim themselves: a child shows undimmed over its dimmed parent.
    List<gc<GameWidget*>> open = children;
    for (gc<GameWidget*>& child : open)
        child->DrawTree(g, false);
}

void GameWidget::Draw(Vesk::Graphics* frame)
{
    // A child is drawn by its parent, unless it draws through its own slot as well.
    if (parentScreen != nullptr && !drawsItself)
        return;
    if (game == nullptr || !game->graphics)
        return;

    Graphics& g = *game->graphics;
    g.frameworkContext = frame;
    g.BeginDraw();
    g.SetTransform(Matrix::Identity);
    g.SetViewTransform(Matrix::Identity);
    g.SetProjection(ScreenProjection());
    g.currentColor = Color::White;

    // The frame is recorded, then drawn as far as it differs from what the screen shows.
    FrameRecord& made = records[1 - shownRecord];
    g.BeginRecording(&made);
    DrawTree(g, true);

    // The cross-fade of a screen switch darkens the old screen and brightens the new one.
    if (game->fade >= 0.0f && game->currentScreen == this)
    {
        float alpha = game->fade < 1.0f ? SmoothStep(0.0f, 1.0f, game->fade)
                                        : 1.0f - SmoothStep(0.0f, 1.0f, game->fade - 1.0f);
        g.FillRect(FRect(0.0, 0.0, width, height), Color(0.0f, 0.0f, 0.0f, alpha));
    }
    g.StopRecording();

    Vesk::WidgetManager* manager = widgetManager;
    if (made.interrupted)
    {
        // Drawn already, in part directly: the next frame is drawn whole.
        recordShown = false;
        g.EndDraw();
        return;
    }
    if (manager != nullptr && manager->screenHoldsLastPicture && recordShown)
    {
        const std::vector<Vesk::Rect<int>> changed = FrameRecord::ChangedAreas(records[shownRecord], made);
        for (const Vesk::Rect<int>& area : changed)
        {
            g.DrawRecord(made, &area);
            manager->drewOnly = manager->drewOnly ? manager->drewOnly->Union(area) : area;
        }
        if (changed.empty())
            manager->drewNothing = true;
    }
    else
    {
        g.DrawRecord(made, nullptr);
    }
    shownRecord = 1 - shownRecord;
    recordShown = true;
    // The frame's framework context is the widget manager's, made for this draw alone.
    g.EndDraw();
}
