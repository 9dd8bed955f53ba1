// The engine drawing context on a destination that records what it is handed: the batch of 100
// triangles, flushes at changes of image and state, the quad's corners and rounding, outlines,
// vertex lists, the transform, filter and draw-mode stacks, render targets and the viewport, and
// the standard shader's colours.
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"

#include "engine/core/EngineFailure.h"
#include "engine/core/MathHelpers.h"
#include "graphics/display/DDInterface.h"
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using Testing::BatchRecorder;

// Each test starts with a fresh context in the middle of a frame. Draws on g pile up as pending
// triangles, and a flush passes them through frame to recorder, which keeps one entry per batch
// with its texture, filter and draw mode. A test therefore reads g.GetBatch() for what still waits
// and recorder.batches for what has left, and a draw followed by a state change shows whether that
// change flushed.
class EngineGraphicsTest : public ::testing::Test
{
protected:
    EngineGraphicsTest()
    {
        image.Create(16, 8);
        other.Create(4, 4);
        Testing::BeginScreenFrame(g, &frame);
    }

    // The bounds of the pending triangles' vertices in the batch, after the half-pixel move.
    FRect PendingBounds(int first, int count) const
    {
        // first and count are in triangles, three vertices each, so quad n starts at triangle 2 *
        // n. The count must be at least 1, because the first vertex is read before the loop.
        const Vesk::TriVertex* v = g.GetBatch() + first * 3;
        float x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y;
        for (int i = 0; i < count * 3; ++i)
        {
            x0 = std::fmin(x0, v[i].x);
            y0 = std::fmin(y0, v[i].y);
            x1 = std::fmax(x1, v[i].x);
            y1 = std::fmax(y1, v[i].y);
        }
        // The half-pixel move shifts x and y only. It cancels out of the width and height, so
        // callers correct the position and compare the size as it is.
        return FRect(x0, y0, x1 - x0, y1 - y0);
    }

    // Members are built in this order, and frame takes the recorder's address, so the recorder has
    // to come before it. It also outlives frame, since destruction runs the other way.
    BatchRecorder recorder;
    Vesk::Graphics frame{&recorder};
    Vesk::MemoryImage image{nullptr};
    Vesk::MemoryImage other{nullptr};
    Graphics g{nullptr};
};

TEST_F(EngineGraphicsTest, SixtyQuadsOfOneImageFlushOnceAtOneHundredTriangles)
{
    for (int i = 0; i < 60; ++i)
    {
        DrawImageAt(g, &image, static_cast<float>(i), 0.0f);
        // After the 49th quad 98 triangles are pending, two short of a full batch, so nothing may
        // have left yet.
        if (i == 48)
        {
            EXPECT_TRUE(recorder.batches.empty());
        }
    }
    ASSERT_EQ(recorder.batches.size(), 1u);
    EXPECT_EQ(recorder.Triangles(0), 100);
    EXPECT_EQ(recorder.batches[0].texture, &image);
    // 60 quads make 120 triangles: 100 went out and 20 wait. The pending ones now start at the
    // front of the batch again, so index 0 is the quad drawn with i = 50.
    EXPECT_EQ(g.GetPendingTriangles(), 20);
    // The 51st quad is the first of the pending ones.
    EXPECT_FLOAT_EQ(g.GetBatch()[0].x, 50.0f - 0.5f);

    // Another image flushes the 20 first.
    DrawImageAt(g, &other, 0.0f, 0.0f);
    ASSERT_EQ(recorder.batches.size(), 2u);
    EXPECT_EQ(recorder.Triangles(1), 20);
    EXPECT_EQ(recorder.batches[1].texture, &image);
    EXPECT_EQ(g.GetPendingTriangles(), 2);
    EXPECT_EQ(g.GetBatchImage(), &other);

    // After a flush the batch image stays: the next draw of it does not flush again.
    g.Flush();
    // The two triangles of the other image leave as the third batch. The second flush finds
    // nothing pending and must not hand over an empty batch.
    EXPECT_EQ(recorder.batches.size(), 3u);
    g.Flush();
    EXPECT_EQ(recorder.batches.size(), 3u);
    DrawImageAt(g, &other, 1.0f, 1.0f);
    EXPECT_EQ(recorder.batches.size(), 3u);
    EXPECT_EQ(g.GetPendingTriangles(), 2);

    // A new frame drops what the last one left pending.
    g.BeginDraw();
    // The two pending triangles are discarded, not sent: the flush that follows still leaves three
    // batches.
    EXPECT_EQ(g.GetPendingTriangles(), 0);
    EXPECT_EQ(g.GetBatchImage(), nullptr);
    g.Flush();
    EXPECT_EQ(recorder.batches.size(), 3u);
}

TEST_F(EngineGraphicsTest, QuadCornersLandOnTheRectangleMovedByHalfAPixel)
{
    // The source rectangle is in fractions of the image, so u runs from 0.25 to 0.25 + 0.5 = 0.75.
    // The destination spans 10 to 26 and 20 to 28, which the half-pixel move turns into 9.5 to
    // 25.5 and 19.5 to 27.5. With the identity matrix the pivot has no effect.
    g.DrawImage(&image, FRect(10, 20, 16, 8), FRect(0.25, 0, 0.5, 1), Matrix::Identity, FPoint(8, 4),
                Color::White);
    ASSERT_EQ(g.GetPendingTriangles(), 2);
    const Vesk::TriVertex* v = g.GetBatch();
    // Top-left, top-right, bottom-left; bottom-left, top-right, bottom-right.
    const float expected[6][4] = {{9.5f, 19.5f, 0.25f, 0.0f},  {25.5f, 19.5f, 0.75f, 0.0f},
                                  {9.5f, 27.5f, 0.25f, 1.0f},  {9.5f, 27.5f, 0.25f, 1.0f},
                                  {25.5f, 19.5f, 0.75f, 0.0f}, {25.5f, 27.5f, 0.75f, 1.0f}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-4) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
    }
}

TEST_F(EngineGraphicsTest, MatrixTurnsTheQuadAboutItsPivot)
{
    // A quarter turn about the centre of a 16 x 8 rectangle at (10, 20): the centre stays at
    // (18, 24) and the quad stands 8 wide and 16 high.
    DrawImageRect(g, &image, FRect(10, 20, 16, 8), Matrix::RotationZ(kPiF / 2), Color::White);
    FRect bounds = PendingBounds(0, 2);
    // Half the turned size taken from the centre gives the top-left corner: 18 - 4 = 14 and 24 - 8
    // = 16.
    EXPECT_NEAR(bounds.x, 14.0 - 0.5, 1e-4);
    EXPECT_NEAR(bounds.y, 16.0 - 0.5, 1e-4);
    EXPECT_NEAR(bounds.width, 8.0, 1e-4);
    EXPECT_NEAR(bounds.height, 16.0, 1e-4);

    // The world transform applies after the quad's own matrix.
    g.PushTransform(Matrix::Translation(100, 0, 0));
    DrawImageRect(g, &image, FRect(10, 20, 16, 8), Matrix::Identity, Color::White);
    g.PopTransform();
    // The first quad is still pending as triangles 0 and 1, so this one starts at triangle 2. Its
    // left edge is 10 + 100 - 0.5 = 109.5.
    EXPECT_NEAR(PendingBounds(2, 2).x, 109.5, 1e-4);
}

// One draw position with the filter and snapping flags it is drawn under. The name becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct RoundingCase
{
    const char* name;
    int filter;
    bool snapX;
    bool snapY;
    double x;
    double y;
    float cornerX; // the first corner, before the half-pixel move
    float cornerY;
};

class DestinationRounding : public EngineGraphicsTest, public ::testing::WithParamInterface<RoundingCase>
{
};

TEST_P(DestinationRounding, FollowsTheFilterAndTheSnappingFlags)
{
    const RoundingCase& c = GetParam();
    // The filter is set on the frame itself, not through g, so the rounding has to follow what the
    // frame holds when the draw is made.
    frame.SetTextureFilter(c.filter);
    g.snapX = c.snapX;
    g.snapY = c.snapY;
    DrawImagePart(g, &image, FRect(c.x, c.y, 16, 8), FRect(0, 0, 1, 1), Color::White);
    // Adding the half back undoes the half-pixel move, so the table can hold plain rounded
    // positions.
    EXPECT_FLOAT_EQ(g.GetBatch()[0].x + 0.5f, c.cornerX);
    EXPECT_FLOAT_EQ(g.GetBatch()[0].y + 0.5f, c.cornerY);
}

// With filter 0 both coordinates go to the nearest whole pixel and ties go towards minus infinity,
// not towards zero: 10.5 gives 10 and -2.5 gives -3. With filter 1 or 2 a coordinate keeps its
// fraction unless its own snap flag is set, and then it follows the same rule, as 3.75 gives 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationRounding,
    ::testing::Values(RoundingCase{"PointHalfGoesDown", 0, false, false, 10.5, 3.5, 10, 3},
                      RoundingCase{"PointRoundsUp", 0, false, false, 10.6, 3.75, 11, 4},
                      RoundingCase{"PointNegativeHalf", 0, false, false, -2.5, 0, -3, 0},
                      RoundingCase{"SmoothKeeps", 1, false, false, 10.5, 3.25, 10.5, 3.25},
                      RoundingCase{"SmoothSnapsX", 1, true, false, 10.5, 3.25, 10, 3.25},
                      RoundingCase{"SmoothSnapsY", 2, false, true, 10.5, 3.75, 10.5, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineGraphicsTest, OutlineIsFourOnePixelFills)
{
    g.DrawRectOutline(FRect(0, 0, 10, 5), Color(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(g.GetPendingTriangles(), 8);
    // The order is top, right, bottom, left. The right strip starts at 10 - 1 = 9 and the bottom
    // one at 5 - 1 = 4. Each strip runs the full side, so every corner pixel belongs to two
    // strips.
    const FRect expected[4] = {{0, 0, 10, 1}, {9, 0, 1, 5}, {0, 4, 10, 1}, {0, 0, 1, 5}};
    for (int i = 0; i < 4; ++i)
    {
        FRect r = PendingBounds(2 * i, 2);
        EXPECT_NEAR(r.x + 0.5, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(r.y + 0.5, expected[i].y, 1e-4) << i;
        EXPECT_NEAR(r.width, expected[i].width, 1e-4) << i;
        EXPECT_NEAR(r.height, expected[i].height, 1e-4) << i;
    }
    EXPECT_EQ(g.GetBatch()[0].color, 0xFFFF0000u);
    // Untextured draws use the context's white picture.
    g.Flush();
    ASSERT_EQ(recorder.batches.size(), 1u);
    // The recorded texture is a pointer to the base image class. The cast gives null for any other
    // kind of image, so it is checked before the bits are read.
    auto* white = dynamic_cast<Vesk::MemoryImage*>(recorder.batches[0].texture);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetWidth(), 1);
    EXPECT_EQ(white->GetBits()[0], 0xFFFFFFFFu);
}

TEST_F(EngineGraphicsTest, VertexListsGoThroughTheWorldTransformAndLeaveTheStackAsItWas)
{
    // Only the fields that differ from a vertex's defaults are set. The defaults are position zero
    // and full white, as the colour expected below shows: 0.5 in red packs to 7F and the other
    // channels stay FF.
    std::vector<Vertex> mesh(3 * 120);
    for (int k = 0; k < 120; ++k)
    {
        mesh[3 * k + 0].x = 0;
        mesh[3 * k + 1].x = 4;
        mesh[3 * k + 2].y = 4;
        mesh[3 * k + 1].r = 0.5f;
    }
    g.SetTransform(Matrix::Translation(100, 50, 0));
    g.DrawVertices(&image, mesh.data(), 120);
    // One call may overrun the batch: 100 of the 120 triangles leave during it and 20 remain. All
    // triangles are alike, so the checks on the first pending one hold for any of them, for
    // example x = 4 + 100 - 0.5 = 103.5.
    ASSERT_EQ(recorder.batches.size(), 1u);
    EXPECT_EQ(recorder.Triangles(0), 100);
    EXPECT_EQ(g.GetPendingTriangles(), 20);
    const Vesk::TriVertex* v = g.GetBatch();
    EXPECT_NEAR(v[0].x, 99.5, 1e-4);
    EXPECT_NEAR(v[1].x, 103.5, 1e-4);
    EXPECT_NEAR(v[2].y, 53.5, 1e-4);
    EXPECT_EQ(v[1].color, 0xFF7FFFFFu);
    EXPECT_EQ(g.GetWorldTransform(), Matrix::Translation(100, 50, 0));
    // The push and pop inside are balanced: a new frame starts.
    EXPECT_NO_THROW(g.BeginDraw());
}

TEST_F(EngineGraphicsTest, WholeTrianglesOfTransparentBlackAreLeftOut)
{
    // Packed, transparent black is 0, which the framework's triangles read as "no colour".
    g.FillRect(FRect(0, 0, 8, 8), Color(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(g.GetPendingTriangles(), 0);
    // White with zero alpha is just as invisible but packs to 0x00FFFFFF, which is not 0, so the
    // quad is kept.
    g.currentColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
    DrawImageAt(g, &image, 0, 0);
    EXPECT_EQ(g.GetPendingTriangles(), 2);
    EXPECT_EQ(g.GetBatch()[0].color, 0x00FFFFFFu);
}

TEST_F(EngineGraphicsTest, ImagesUpToFiveHundredTwelveWideAreMarkedAsWholeTextures)
{
    Vesk::MemoryImage wide(nullptr);
    wide.Create(513, 2);
    Vesk::MemoryImage flagged(nullptr);
    flagged.Create(8, 8);
    flagged.SetTextureFlags(Vesk::kTextureFormatA4R4G4B4);
    // The flags are looked at after the draws because drawing is what sets them. 513 is the first
    // width past the limit, and an image that already has flags keeps its own.
    DrawImageAt(g, &image, 0, 0);
    DrawImageAt(g, &wide, 0, 0);
    DrawImageAt(g, &flagged, 0, 0);
    EXPECT_EQ(image.GetTextureFlags(), kWholeTextureFlags);
    EXPECT_EQ(wide.GetTextureFlags(), 0);
    EXPECT_EQ(flagged.GetTextureFlags(), Vesk::kTextureFormatA4R4G4B4);
}

TEST_F(EngineGraphicsTest, TransformStacksSaveReplaceAndRestore)
{
    Matrix a = Matrix::Translation(1, 2, 0);
    Matrix b = Matrix::Scaling(2);
    // Set and push return the transform now in force, and pop returns the one it restored. Set
    // saves nothing, so the single push below allows a single pop, and the second pop throws and
    // leaves the transform alone.
    EXPECT_EQ(g.SetTransform(a), a);
    EXPECT_EQ(g.PushTransform(b), b);
    // Push replaces; it does not multiply.
    EXPECT_EQ(g.GetWorldTransform(), b);
    EXPECT_EQ(g.GetCombinedTransform(), b * g.GetPixelProjection());
    EXPECT_EQ(g.PopTransform(), a);
    EXPECT_THROW(g.PopTransform(), int);
    EXPECT_EQ(g.GetWorldTransform(), a);

    g.PushViewTransform(b);
    // The order is world, then view, then pixel projection. Points are multiplied from the left,
    // so the leftmost matrix acts first.
    EXPECT_EQ(g.GetCombinedTransform(), a * b * g.GetPixelProjection());
    EXPECT_EQ(g.PopViewTransform(), Matrix::Identity);
    EXPECT_THROW(g.PopViewTransform(), int);

    g.PushTransform(b);
    // The exception is caught by hand so that its value can be checked as well as its type. The
    // push above is left open on purpose, since a frame may only start with a balanced stack.
    try
    {
        g.BeginDraw();
        ADD_FAILURE() << "a frame started with a pushed transform";
    }
    catch (int signal)
    {
        EXPECT_EQ(signal, kEngineFailure);
    }
}

TEST_F(EngineGraphicsTest, ScreenProjectionMakesGameCoordinatesScreenPixels)
{
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(800, 600, 0), Vector3(123.5f, 77.25f, 0)})
    {
        // The combined transform goes through the projection and back to pixels, so with identity
        // world and view it must return its input. The half-pixel move is not part of it.
        Vector3 q = TransformCoord(p, g.GetCombinedTransform());
        EXPECT_NEAR(q.x, p.x, 1e-3);
        EXPECT_NEAR(q.y, p.y, 1e-3);
    }
    EXPECT_EQ(g.GetProjection(), Testing::ScreenProjection());
}

TEST_F(EngineGraphicsTest, FilterStackRestoresOnOrOff)
{
    // The stack saves only whether smoothing was on, so the 2 set here cannot be recovered later.
    frame.SetTextureFilter(2);
    EXPECT_EQ(g.PushFilter(0), 0);
    EXPECT_EQ(frame.GetTextureFilter(), 0);
    // Any smoothing value comes back as 1.
    EXPECT_EQ(g.PopFilter(), 1);
    EXPECT_EQ(frame.GetTextureFilter(), 1);
    // Nothing saved: nothing changes.
    EXPECT_EQ(g.PopFilter(), 1);

    // An override of 0 wins over the requested 1, and the return value is the filter really in
    // use. Setting -1 turns the override off again.
    g.filterOverride = 0;
    EXPECT_EQ(g.SetFilter(1), 0);
    EXPECT_EQ(frame.GetTextureFilter(), 0);
    g.filterOverride = -1;

    // A change flushes what was drawn under the old filter, with that filter.
    DrawImageAt(g, &image, 0, 0);
    g.SetFilter(1);
    ASSERT_EQ(recorder.batches.size(), 1u);
    // The batch was recorded with filter 0, so the flush has to come before the frame's filter is
    // switched.
    EXPECT_EQ(recorder.batches[0].textureFilter, 0);
    // Asking for the filter in use flushes nothing.
    DrawImageAt(g, &image, 0, 0);
    g.SetFilter(1);
    EXPECT_EQ(recorder.batches.size(), 1u);
}

TEST_F(EngineGraphicsTest, DrawModeStackFlushesAndRestores)
{
    DrawImageAt(g, &image, 0, 0);
    // The return values tell whether the additive mode is now on: true after this push, false
    // after the pop.
    EXPECT_TRUE(g.PushAdditiveDrawMode());
    ASSERT_EQ(recorder.batches.size(), 1u);
    EXPECT_EQ(recorder.batches[0].drawMode, Vesk::DRAWMODE_NORMAL);
    EXPECT_EQ(frame.GetDrawMode(), Vesk::DRAWMODE_ADDITIVE);
    DrawImageAt(g, &image, 0, 0);
    EXPECT_FALSE(g.PopDrawMode());
    ASSERT_EQ(recorder.batches.size(), 2u);
    EXPECT_EQ(recorder.batches[1].drawMode, Vesk::DRAWMODE_ADDITIVE);
    EXPECT_EQ(frame.GetDrawMode(), Vesk::DRAWMODE_NORMAL);
    EXPECT_FALSE(g.PopDrawMode());
    // Setting the mode saves nothing. The pop after it finds an empty stack and leaves the
    // additive mode on, so it returns true.
    EXPECT_TRUE(g.SetDrawMode(true));
    EXPECT_TRUE(g.PopDrawMode());
}

TEST_F(EngineGraphicsTest, ColourStatesFlushOnlyWhenTheyChange)
{
    DrawImageAt(g, &image, 0, 0);
    // Each setter returns the state now in force. Asking for the current value must leave the
    // pending quad unsent, or every redundant call would split a batch.
    EXPECT_FALSE(g.SetAdditiveColor(false));
    EXPECT_TRUE(recorder.batches.empty());
    EXPECT_TRUE(g.SetAdditiveColor(true));
    EXPECT_EQ(recorder.batches.size(), 1u);
    EXPECT_TRUE(g.GetAdditiveColor());
    DrawImageAt(g, &image, 0, 0);
    EXPECT_TRUE(g.SetSolidColor(true));
    EXPECT_EQ(recorder.batches.size(), 2u);
    EXPECT_TRUE(g.GetSolidColor());
    // A new device state drops both.
    g.ResetDeviceState();
    EXPECT_FALSE(g.GetAdditiveColor());
    EXPECT_FALSE(g.GetSolidColor());
}

TEST_F(EngineGraphicsTest, RenderTargetsAreNotDrawnAsTextures)
{
    gc<RenderTarget> screen = g.GetRenderTarget();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->surface, nullptr);
    EXPECT_EQ(screen->viewport.width, 800u);
    EXPECT_EQ(screen->viewport.height, 600u);
    EXPECT_EQ(screen->viewport.minZ, 0.0f);
    EXPECT_EQ(screen->viewport.maxZ, 1.0f);
    EXPECT_EQ(screen->GetWidth(), 0);

    EXPECT_EQ(g.SetRenderTarget(screen), screen);
    EXPECT_EQ(g.GetRenderTarget(), screen);

    // A batch whose image is a render target is dropped at the flush.
    std::vector<Vertex> mesh(3);
    mesh[1].x = 5;
    mesh[2].y = 5;
    // The triangle is accepted and counted as pending, because the image is only judged at the
    // flush. The fill afterwards shows that the dropped batch does not block later ones.
    g.DrawVertices(screen.Get(), mesh.data(), 1);
    EXPECT_EQ(g.GetPendingTriangles(), 1);
    g.Flush();
    EXPECT_TRUE(recorder.batches.empty());
    EXPECT_EQ(g.GetPendingTriangles(), 0);
    g.FillRect(FRect(0, 0, 2, 2), Color::White);
    g.Flush();
    EXPECT_EQ(recorder.batches.size(), 1u);
}

TEST_F(EngineGraphicsTest, ViewportWithoutADeviceIsTheScreen)
{
    EXPECT_EQ(g.GetViewport(), FRect(0, 0, 800, 600));
    DrawImageAt(g, &image, 0, 0);
    // The rectangle comes back exactly as it was passed, fractions included. Changing the viewport
    // flushes the quad drawn under the old one.
    EXPECT_EQ(g.SetViewport(FRect(0.5, 1.5, 799.5, 600.4)), FRect(0.5, 1.5, 799.5, 600.4));
    EXPECT_EQ(recorder.batches.size(), 1u);
}

TEST_F(EngineGraphicsTest, SoftwareViewportsCutTheFramesClipAndTheFrameGetsItBack)
{
    // The clip spans 100 to 300 across and 50 to 150 down. The first viewport ends at 150 and
    // leaves 50 columns. The second starts at 120 and leaves 180; cut from the first result it
    // would have left only 30.
    frame.IntersectClipRect(100, 50, 200, 100);
    g.SetViewport(FRect(0, 0, 150, 400));
    EXPECT_EQ(frame.mClipRect, Vesk::Rect<int>(100, 50, 50, 100));
    // Each viewport cuts the frame's own clip, not the last one's.
    g.SetViewport(FRect(120, 0, 680, 600));
    EXPECT_EQ(frame.mClipRect, Vesk::Rect<int>(120, 50, 180, 100));
    // The whole screen gives the frame's clip back.
    g.SetViewport(FRect(0, 0, 800, 600));
    EXPECT_EQ(frame.mClipRect, Vesk::Rect<int>(100, 50, 200, 100));
    // So does the end of the frame, whatever viewport is left; and the context is let go.
    g.SetViewport(FRect(0, 0, 10, 10));
    g.EndDraw();
    EXPECT_EQ(frame.mClipRect, Vesk::Rect<int>(100, 50, 200, 100));
    EXPECT_EQ(g.frameworkContext, nullptr);
}

TEST(RenderTargetOfTheDisplay, HoldsItsOwnReferenceToTheDrawingSurface)
{
    Testing::DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    Platform::IDirectDrawSurface* drawing = harness.display->drawSurface;
    ASSERT_NE(drawing, nullptr);
    // AddRef returns the new count, so one less is the count before the call, and the Release
    // takes the probe's own reference away again. The inner block ends the target's life before
    // the last reading.
    Platform::ULONG before = drawing->AddRef() - 1;
    drawing->Release();
    {
        RenderTarget target(&harness.app);
        ASSERT_NE(target.surface, nullptr);
        Platform::ULONG held = drawing->AddRef() - 1;
        drawing->Release();
        EXPECT_EQ(held, before + 1);
        EXPECT_EQ(target.viewport.width, 800u);
    }
    Platform::ULONG after = drawing->AddRef() - 1;
    drawing->Release();
    EXPECT_EQ(after, before);
}

struct ShaderCase
{
    const char* name;
    Color vertex;
    Color current;
    std::uint32_t packed;
};

// This needs no frame or recorder, so it does not build on the drawing fixture: the shader is
// called directly on a vertex.
class StandardShaderColour : public ::testing::TestWithParam<ShaderCase>
{
};

TEST_P(StandardShaderColour, MultipliesAndPacksEachChannel)
{
    const ShaderCase& c = GetParam();
    Graphics g(nullptr);
    g.currentColor = c.current;
    Graphics::StandartShader shader;
    // ProcessVertex is handed no context, so Begin must come first to give the shader the one it
    // works for. The current colour is set before that.
    shader.Begin(g);
    Vertex in;
    // Each coordinate has a different value that a float holds exactly, so a swapped or altered
    // field shows up.
    in.x = 3.25f;
    in.y = -7.5f;
    in.z = 0.5f;
    in.u = 0.125f;
    in.v = 0.875f;
    in.r = c.vertex.r;
    in.g = c.vertex.g;
    in.b = c.vertex.b;
    in.a = c.vertex.a;
    Vesk::TriVertex out;
    shader.ProcessVertex(in, out);
    EXPECT_EQ(out.color, c.packed) << std::hex << out.color;
    // A fresh context has no transform: positions and texture coordinates pass through.
    EXPECT_FLOAT_EQ(out.x, 3.25f);
    EXPECT_FLOAT_EQ(out.y, -7.5f);
    EXPECT_FLOAT_EQ(out.z, 0.5f);
    EXPECT_FLOAT_EQ(out.u, 0.125f);
    EXPECT_FLOAT_EQ(out.v, 0.875f);
    EXPECT_FLOAT_EQ(shader.lastPosition[0], 3.25f);
    // The same vertex three times is a triangle without area, and the standard shader accepts even
    // that.
    EXPECT_TRUE(shader.AcceptTriangle(out, out, out));
}

// The packed order is alpha, red, green, blue. Each product is held between 0 and 1, scaled by 255
// and cut down, not rounded: 0.5 gives 127.5 and so 7F, 0.25 gives 63.75 and so 3F.
INSTANTIATE_TEST_SUITE_P(Cases, StandardShaderColour,
                         ::testing::Values(ShaderCase{"White", Color::White, Color::White, 0xFFFFFFFF},
                                           ShaderCase{"HalfRedTruncates", Color(0.5f, 0.0f, 0.0f, 1.0f),
                                                      Color::White, 0xFF7F0000},
                                           ShaderCase{"CurrentColourMultiplies", Color::White,
                                                      Color(0.0f, 1.0f, 0.5f, 0.5f), 0x7F00FF7F},
                                           ShaderCase{"AboveOneIsHeldAt255", Color(2.0f, 1.0f, 1.0f, 1.0f),
                                                      Color(1.0f, 1.5f, 1.0f, 1.0f), 0xFFFFFFFF},
                                           ShaderCase{"BelowZeroIsHeldAt0", Color(-0.5f, 0.25f, 1.0f, 1.0f),
                                                      Color::White, 0xFF003FFF}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
