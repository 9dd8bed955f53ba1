// The engine's application class: the update step with its time scale, the layout editor's
// hooks into the loop, and the video-memory probe.
#include "engine/app/VeskAppBase.h"

#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowMessages.h"

namespace
{

// Enough local video memory for the game's pictures: 32 MiB.
constexpr Platform::DWORD kEnoughVideoMemory = 0x2000000;

} // namespace

VeskAppBase::VeskAppBase() : layoutEditor(this) {}

VeskAppBase::~VeskAppBase()
{
    graphics.Release();
    layoutEditor.Unload();
}

void VeskAppBase::Update()
{
    StepFrame(-1.0f);
}

bool VeskAppBase::UpdateF(float fraction)
{
    return StepFrame(fraction);
}

bool VeskAppBase::StepFrame(float fraction)
{
    int editor = layoutEditor.QueryStarted();
    if (editor == LayoutEditorHook::kRunning)
    {
        if (layoutEditor.doEvents != nullptr)
            layoutEditor.doEvents();
    }
    else if (editor == LayoutEditorHook::kStopped)
    {
        layoutEditor.SaveIfUnsaved(true);
    }

    // In cheat mode a held digit speeds the game up: '0' ten times, '9' to '2' as many.
    timeScale = 1;
    if (cheatMode && widgetManager != nullptr)
    {
        const char keys[] = {'0', '9', '8', '7', '6', '5', '4', '3', '2'};
        for (char key : keys)
        {
            if (widgetManager->keyDown[static_cast<std::size_t>(key)])
            {
                timeScale = key == '0' ? kMaxTimeScale : key - '0';
                break;
            }
        }
    }

    // While the editor runs the game stands still and the screen is redrawn at every step.
    editor = layoutEditor.QueryStarted();
    if (editor == LayoutEditorHook::kRunning)
    {
        timeScale = 0;
        if (widgetManager != nullptr)
            widgetManager->MarkAllDirty();
    }
    else if (editor == LayoutEditorHook::kStopped)
    {
        layoutEditor.SaveIfUnsaved(true);
    }

    bool dirty = false;
    if (timeScale > 0)
    {
        if (fraction < 0.0f)
            UpdateGame();
        else
            dirty = Vesk::VeskAppBase::UpdateF(fraction);
    }
    for (int pass = 2; pass <= timeScale && widgetManager != nullptr; ++pass)
        UpdateWidgetTree(widgetManager, fraction);
    return dirty;
}

void VeskAppBase::UpdateWidgetTree(Vesk::WidgetContainer* container, float fraction)
{
    // The widget manager's own count is the tree's clock, which these passes leave alone.
    if (container != widgetManager)
    {
        if (fraction < 0.0f)
            container->Update();
        else
            container->UpdateF(fraction);
    }
    // The walk keeps its place in the container the way the widget manager's own walks do, so
    // a child that takes itself or a sibling out of the tree moves it on safely.
    container->updateIterator = container->widgets.begin();
    while (container->updateIterator != container->widgets.end())
    {
        container->updateIteratorModified = false;
        Vesk::Widget* child = *container->updateIterator;
        UpdateWidgetTree(child, fraction);
        if (!container->updateIteratorModified && container->updateIterator != container->widgets.end())
            ++container->updateIterator;
    }
}

void VeskAppBase::SeedDemoGenerators()
{
    Vesk::VeskAppBase::SeedDemoGenerators();
    // Otherwise the particle generator seeds itself from the clock at its first use.
    Ruv::SetParticleRandomSeed(timeLoaded);
}

void VeskAppBase::ReInitImages()
{
    Vesk::VeskAppBase::ReInitImages();
    if (graphics)
        graphics->ResetDeviceState();
}

void VeskAppBase::SwitchScreenMode(bool wantWindowed, bool is3D, bool force)
{
    if (wantWindowed == isWindowed)
        return;
    int editor = layoutEditor.QueryStarted();
    if (editor == LayoutEditorHook::kRunning)
        wantWindowed = true;
    else if (editor == LayoutEditorHook::kStopped)
        layoutEditor.SaveIfUnsaved(false);
    Vesk::VeskAppBase::SwitchScreenMode(wantWindowed, is3D, force);
}

bool VeskAppBase::OnWindowMessage(Platform::HWND /*window*/, Platform::UINT message, Platform::WPARAM wParam,
                                  Platform::LPARAM /*lParam*/)
{
    if (message == Platform::WM_KEYDOWN && wParam == Platform::VK_F4)
        ToggleLayoutEditor();
    return false;
}

void VeskAppBase::ToggleLayoutEditor()
{
    if (layoutEditor.QueryStarted() == LayoutEditorHook::kRunning)
    {
        if (layoutEditor.stop != nullptr)
        {
            layoutEditor.stop();
            layoutEditor.WriteCorrections();
        }
        return;
    }
    if (layoutEditor.isStarted != nullptr)
        layoutEditor.SaveIfUnsaved(false);
    // The editor works beside the game's window. The player's choice of 3D drawing stays.
    SwitchScreenMode(true, Is3DAccelerated(), false);
    layoutEditor.StartEditor(this);
}

bool HasEnoughVideoMemory()
{
    Platform::IDirectDraw* directDraw = nullptr;
    if (Platform::FAILED(Platform::DirectDrawCreate(nullptr, &directDraw, nullptr)) || directDraw == nullptr)
        return false;
    Platform::IDirectDraw4* directDraw4 = nullptr;
    Platform::HRESULT result =
        directDraw->QueryInterface(Platform::IID_IDirectDraw4, reinterpret_cast<void**>(&directDraw4));
    directDraw->Release();
    if (Platform::FAILED(result) || directDraw4 == nullptr)
        return false;
    Platform::DDSCAPS2 caps;
    caps.dwCaps = Platform::DDSCAPS_LOCALVIDMEM;
    Platform::DWORD total = 0;
    Platform::DWORD free = 0;
    result = directDraw4->GetAvailableVidMem(&caps, &total, &free);
    directDraw4->Release();
    return Platform::SUCCEEDED(result) && total >= kEnoughVideoMemory;
}
