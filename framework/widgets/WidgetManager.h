// The root of the widget tree, made by the application with its own address, and the only way
// input reaches widgets. It maps window points into application points, keeps the hovered
// widget, the capture (the widget that took a press whose buttons are still held), the keyboard
// focus, the table of keys that are down and the stack of base-modal widgets (everything below
// the base-modal widget loses mouse and focus), runs the update passes of every fixed and
// fractional update and draws the dirty top-level widgets onto the screen image.
//
// Main thread only. The application reads the last mouse position, the held buttons, the focus
// widget and the key table directly.
#pragma once

#include "framework/widgets/Rect.h"
#include "framework/widgets/WidgetContainer.h"
#include "platform/window/VirtualKeys.h"

#include <array>
#include <list>
#include <optional>

namespace Vesk
{

class Image;
class VeskAppBase;

// The virtual-key codes the manager and the widgets look at.
inline constexpr int kKeyTab = static_cast<int>(Platform::VK_TAB);
inline constexpr int kKeyShift = static_cast<int>(Platform::VK_SHIFT);
inline constexpr int kKeyControl = static_cast<int>(Platform::VK_CONTROL);
// Key codes below this one are kept in the key table.
inline constexpr int kKeyTableSize = 255;

// The held-button bits.
inline constexpr int kButtonBitLeft = 1;
inline constexpr int kButtonBitRight = 2;
inline constexpr int kButtonBitMiddle = 4;

// The root flags: update, draw, clip, allow mouse and allow focus; not mark dirty.
inline constexpr int kRootWidgetFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP |
                                        WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS;

// One record of the base-modal stack: the base-modal widget and what it replaced.
struct PreModalInfo
{
    Widget* baseModalWidget = nullptr;
    Widget* prevBaseModalWidget = nullptr;
    Widget* prevFocusWidget = nullptr;
    FlagsMod prevBelowModalFlagsMod;
};

class WidgetManager : public WidgetContainer
{
public:
    explicit WidgetManager(VeskAppBase* application);
    // Takes the children out first (they are not deleted).
    ~WidgetManager() override;

    void DisableWidget(Widget* widget) override;
    void SetFocus(Widget* widget) override;
    // Each of these changes what the screen image should show beyond what its widgets' own
    // drawing says: the image no longer holds a widget's last picture (below).
    void AddWidget(Widget* widget) override;
    void RemoveWidget(Widget* widget) override;
    void RemoveAllWidgets(bool doDelete = false, bool recursive = false) override;
    void MarkAllDirty() override;
    void MarkDirtyFull(WidgetContainer* child) override;
    using WidgetContainer::MarkDirtyFull;
    void BringToFront(Widget* widget) override;
    void BringToBack(Widget* widget) override;
    void PutBehind(Widget* widget, Widget* reference) override;
    void PutInfront(Widget* widget, Widget* reference) override;

    // One update pass over the tree; answers the root's dirty flag.
    bool UpdateFrame();
    // One fractional update pass; answers the root's dirty flag.
    bool UpdateFrameF(float fraction);
    // Draws every dirty, visible top-level widget whole onto the screen image; true when one
    // was drawn. Nothing is drawn, and nothing is marked clean, without a screen image. A
    // widget that leaves the image as it was (drewNothing) does not count as drawn.
    bool DrawScreen();
    // The drawing area in application coordinates (destination) and in window-client
    // coordinates (source): the manager's size and the mouse mapping.
    void Resize(const Rect<int>& destination, const Rect<int>& source);
    // A window-client point to an application point. An empty source side maps that
    // coordinate by the offsets alone.
    void RemapMouse(int& mouseX, int& mouseY);

    bool MouseMove(int mouseX, int mouseY);
    bool MouseDown(int mouseX, int mouseY, int clickCode);
    bool MouseUp(int mouseX, int mouseY, int clickCode);
    void MouseWheel(int delta);
    bool MouseExit();
    bool KeyDown(int key);
    bool KeyUp(int key);
    bool KeyChar(char16_t c);
    // The application window became active or inactive.
    void GotFocus();
    void LostFocus();
    void AddBaseModal(Widget* widget, const FlagsMod& belowFlagsMod);
    void AddBaseModal(Widget* widget);
    // Pops the records of the newest base-modal widget (and those whose widget left the tree
    // meanwhile); nothing unless the widget is the newest one.
    void RemoveBaseModal(Widget* widget);
    // Releases the capture: the pressed widget gets a mouse-up for each held button.
    void SendPendingMouseUps();
    // Finds the hovered widget again after the tree or a widget's geometry changed.
    void RehupMouse();
    // Hover and MouseMove for a pointer without a held button.
    void MousePosition(int mouseX, int mouseY);
    // The enabled widget under an application point; the local point is written only with one.
    Widget* HitTest(int testX, int testY, int* localX = nullptr, int* localY = nullptr);

    int GetRootFlags() const { return widgetFlags; }
    Widget* HitTestAny(int testX, int testY, int* localX, int* localY);
    void InitModalFlags(ModalFlags& flags);
    void SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod);
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    // Mouse-ups for the buttons of the set, left, right, middle, at the last mouse position in
    // the widget's own coordinates.
    void SendMouseUps(Widget* widget, int buttons);
    void MouseDrag(int mouseX, int mouseY);

    VeskAppBase* application;
    Image* image = nullptr; // the screen image; not owned
    bool hasFocus = true;
    Widget* focusWidget = nullptr;
    Widget* lastDownWidget = nullptr;
    Widget* overWidget = nullptr;
    Widget* baseModalWidget = nullptr;
    FlagsMod belowModalFlagsMod;
    FlagsMod defaultBelowModalFlagsMod{0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS};
    std::list<PreModalInfo> preModalInfoList; // newest last
    Rect<int> mouseDestRect;
    Rect<int> mouseSourceRect;
    bool mouseIn = false;
    int lastMouseX = 0;
    int lastMouseY = 0;
    int downButtons = 0;
    int actualDownButtons = 0;
    std::array<bool, kKeyTableSize> keyDown{};
    int widgetFlags = kRootWidgetFlags;
    // While a widget draws: true when the screen image still holds exactly the picture this
    // widget made in the last pass that drew anything, because it was the only widget drawn
    // then, it is the only one to draw now, and nothing has come between (no widget added,
    // removed, moved, hidden or reordered, no image or drawing area changed, nothing marked
    // for drawing whole). Such a widget may draw only what changed, or nothing at all.
    bool screenHoldsLastPicture = false;
    // Set by a widget's draw that found nothing changed and left the screen image as it was.
    bool drewNothing = false;
    // Set by a widget's draw that changed only this part of the screen image (in the image's
    // pixels); a widget that sets nothing may have changed any of it.
    std::optional<Rect<int>> drewOnly;
    // After a DrawScreen that drew: the part of the screen image it changed, or nothing when that
    // may be all of it. The presentation needs to show no more than this.
    std::optional<Rect<int>> changedArea;

private:
    // Clears the hover and tells the widget that held it.
    void ClearOverWidget();

    // The widget whose picture the screen image holds alone, and what it was drawn on.
    Widget* mSoleDrawnWidget = nullptr;
    Image* mSoleDrawnImage = nullptr;
    Rect<int> mSoleDrawnArea;
};

} // namespace Vesk
