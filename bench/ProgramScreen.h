// The screen the program draws its frames on, for the benchmarks that time a frame on the path
// the program takes: the display's screen image of an 800 x 600 window in 8-8-8, through the 3D
// stand-in (the program's path once its 3D test passes) or through the software path, with the
// frame context set up as the widget manager sets it (smoothed and 3D, or point-sampled with the
// quick stretch) and the 3D scene ended as the presentation ends it.
#pragma once

#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/DDImage.h"

#include <memory>

namespace BlitBench
{

class ProgramScreen
{
public:
    explicit ProgramScreen(bool threeD) : mThreeD(threeD)
    {
        mHarness = std::make_unique<Testing::DisplayHarness>(Testing::k888, 800, 600, 0, 0, 1024, 768);
        mHarness->display->is3D = threeD;
        mReady = mHarness->InitWindowed() == 0 && Screen()->DrawsThrough3D() == threeD;
    }

    // False when the display did not start in the mode asked for.
    bool Ready() const { return mReady; }
    Vesk::VeskAppBase* App() { return &mHarness->app; }
    Vesk::DDImage* Screen() { return mHarness->display->GetScreenImage(); }

    // One frame drawn through the engine context: draw(g) between the frame's start and end.
    template <typename Draw> void Frame(Graphics& g, Draw draw)
    {
        Vesk::DDImage* screen = Screen();
        // The widget manager keeps the surface locked for the whole draw.
        const bool locked = !mThreeD && screen->LockSurface();
        {
            Vesk::Graphics frame(screen);
            frame.SetFastStretch(!mThreeD);
            frame.SetTextureFilter(mThreeD ? 1 : 0);
            Testing::BeginScreenFrame(g, &frame);
            draw(g);
            g.EndDraw();
        }
        if (locked)
            screen->UnlockSurface();
        if (mThreeD)
            mHarness->display->renderer->Flush();
    }

private:
    bool mThreeD;
    bool mReady = false;
    std::unique_ptr<Testing::DisplayHarness> mHarness;
};

} // namespace BlitBench
