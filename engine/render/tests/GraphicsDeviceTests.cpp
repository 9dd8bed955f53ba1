// The engine drawing context's device state on the display's 3D path: the transforms it gives
// the device, the viewport, the texture stage's additive and solid colour, the frame it prepares
// and the render-target switch within a frame; and that none of it is asked of a display without
// a device.
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"

#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "platform/direct3d/Direct3D.h"

#include <gtest/gtest.h>

namespace
{

using Platform::DWORD;

struct ThreeDContext
{
    ThreeDContext() : harness(Testing::k888, 64, 48, 0, 0, 1024, 768)
    {
        harness.display->is3D = true;
        EXPECT_EQ(harness.InitWindowed(), 0) << harness.display->errorText;
        device = harness.display->renderer->device;
        EXPECT_NE(device, nullptr);
    }
    DWORD Stage(Platform::D3DTEXTURESTAGESTATETYPE state) const
    {
        DWORD value = 0;
        device->GetTextureStageState(0, state, &value);
        return value;
    }

    Testing::DisplayHarness harness;
    Platform::IDirect3DDevice7* device = nullptr;
};

TEST(EngineDeviceState, TransformsViewportAndTheStagesColour)
{
    ThreeDContext d;
    Platform::D3DMATRIX moved;
    moved.m[3][0] = 5.0f;
    d.device->SetTransform(Platform::D3DTRANSFORMSTATE_WORLD, &moved);
    Graphics g(&d.harness.app);
    Platform::D3DMATRIX world;
    d.device->GetTransform(Platform::D3DTRANSFORMSTATE_WORLD, &world);
    EXPECT_EQ(world.m[3][0], 0.0f) << "the context starts from identity world and view transforms";

    // The projection reaches the device row by row.
    const Matrix projection = Testing::ScreenProjection();
    g.SetProjection(projection);
    Platform::D3DMATRIX stored;
    d.device->GetTransform(Platform::D3DTRANSFORMSTATE_PROJECTION, &stored);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stored.m[i / 4][i % 4], projection[i]) << i;

    // The viewport: each value on a whole pixel, ties going down.
    g.SetViewport(FRect(0.5, 1.5, 39.5, 20.4));
    Platform::D3DVIEWPORT7 viewport;
    d.device->GetViewport(&viewport);
    EXPECT_EQ(viewport.dwX, 0u);
    EXPECT_EQ(viewport.dwY, 1u);
    EXPECT_EQ(viewport.dwWidth, 39u);
    EXPECT_EQ(viewport.dwHeight, 20u);
    const FRect read = g.GetViewport();
    EXPECT_EQ(read.x, 0.0);
    EXPECT_EQ(read.y, 1.0);
    EXPECT_EQ(read.width, 39.0);
    EXPECT_EQ(read.height, 20.0);

    // The texture stage adds the vertex colour, or takes it alone, and back.
    g.SetAdditiveColor(true);
    EXPECT_EQ(d.Stage(Platform::D3DTSS_COLOROP), Platform::D3DTOP_ADD);
    g.SetAdditiveColor(false);
    EXPECT_EQ(d.Stage(Platform::D3DTSS_COLOROP), Platform::D3DTOP_MODULATE);
    g.SetSolidColor(true);
    EXPECT_EQ(d.Stage(Platform::D3DTSS_COLOROP), Platform::D3DTOP_SELECTARG1);
    EXPECT_EQ(d.Stage(Platform::D3DTSS_COLORARG1), Platform::D3DTA_DIFFUSE);
    g.SetSolidColor(false);
    EXPECT_EQ(d.Stage(Platform::D3DTSS_COLOROP), Platform::D3DTOP_MODULATE);
    EXPECT_EQ(d.Stage(Platform::D3DTSS_COLORARG1), Platform::D3DTA_TEXTURE);
    EXPECT_EQ(d.Stage(Platform::D3DTSS_COLORARG2), Platform::D3DTA_CURRENT);
}

TEST(EngineDeviceState, FramesAndRenderTargetSwitches)
{
    ThreeDContext d;
    Graphics g(&d.harness.app);
    // The screen's target has the device's viewport.
    EXPECT_EQ(g.GetRenderTarget()->viewport.width, 64u);
    EXPECT_EQ(g.GetRenderTarget()->viewport.height, 48u);
    EXPECT_NE(g.GetRenderTarget()->surface, nullptr);

    Vesk::Graphics frame(d.harness.display->GetScreenImage());
    Testing::BeginScreenFrame(g, &frame);
    EXPECT_TRUE(d.harness.display->renderer->prepared) << "the frame prepared the device";

    // A switch inside the frame ends the scene on the old target and begins one on the new.
    gc<RenderTarget> other(new RenderTarget(&d.harness.app));
    other->viewport.width = 32;
    other->viewport.height = 24;
    g.SetRenderTarget(other);
    Platform::D3DVIEWPORT7 viewport;
    d.device->GetViewport(&viewport);
    EXPECT_EQ(viewport.dwWidth, 32u);
    EXPECT_EQ(viewport.dwHeight, 24u);
    // The pixel projection follows the new target's size: the screen's right edge lands on
    // pixel 32.
    EXPECT_FLOAT_EQ(g.GetPixelProjection()[0] * 800.0f + g.GetPixelProjection()[12], 32.0f);
    EXPECT_EQ(d.device->BeginScene(), Platform::D3DERR_SCENE_IN_SCENE) << "a scene is open again";
    g.Flush();
}

TEST(EngineDeviceState, NoDeviceNoDeviceCalls)
{
    Testing::DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    Graphics g(&harness.app);
    const FRect viewport = g.GetViewport();
    EXPECT_EQ(viewport.width, 800.0);
    EXPECT_EQ(viewport.height, 600.0);
    EXPECT_EQ(g.GetRenderTarget()->viewport.width, 800u);
    EXPECT_EQ(g.SetAdditiveColor(true), true);
    EXPECT_EQ(g.SetSolidColor(true), true);
    g.BeginDraw();
    EXPECT_FALSE(harness.display->renderer->prepared);
}

} // namespace
