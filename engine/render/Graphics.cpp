// The engine's drawing context: frame, batch, transforms and state.
#include "engine/render/Graphics.h"

#include "engine/core/EngineFailure.h"
#include "engine/core/MathHelpers.h"
#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"
#include "platform/direct3d/Direct3D.h"

#include <algorithm>

namespace
{

// The engine's matrices hold rows as Direct3D's do: element (row, column) at row x 4 + column.
Platform::D3DMATRIX ToDevice(const Matrix& m)
{
    Platform::D3DMATRIX out;
    // Row 3 carries the translation: out.m[3][0] comes from m[12] and out.m[3][1] from m[13], the
    // same elements DrawImage adds to x and y.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.m[row][column] = m[row * 4 + column];
    return out;
}

// A framework colour as the records keep it: alpha, red, green, blue from the top byte down.
std::uint32_t Packed(const Vesk::Color& c)
{
    // Each channel is cut to its low eight bits before the shift, so an out-of-range value can't
    // spill into the channel above it. Alpha 255, red 128, green 0, blue 0 packs to 0xFF800000.
    return static_cast<std::uint32_t>(c.mAlpha & 0xFF) << 24 | static_cast<std::uint32_t>(c.mRed & 0xFF) << 16 |
           static_cast<std::uint32_t>(c.mGreen & 0xFF) << 8 | static_cast<std::uint32_t>(c.mBlue & 0xFF);
}

} // namespace

Graphics::Graphics(Vesk::VeskAppBase* app) : application(app)
{
    // The one-pixel white picture stands in wherever a draw has no image: multiplying by white
    // leaves the vertex colour as it is, so coloured fills take the same path as pictures.
    whiteImage = gc<Vesk::MemoryImage>(new Vesk::MemoryImage(app));
    whiteImage->Create(1, 1);
    whiteImage->GetBits()[0] = 0xFFFFFFFFu;
    // Called after the pixel is written, since it announces a change of the bits.
    whiteImage->BitsChanged();
    standardShader = std::make_unique<StandartShader>();
    // A plain pointer into standardShader, which owns the object; it stays valid as long as this
    // context does.
    currentShader = standardShader.get();
    ResetDeviceState();
}

Graphics::~Graphics()
{
    whiteImage.Release();
    renderTarget.Release();
}

Platform::IDirect3DDevice7* Graphics::Device() const
{
    // A null renderer and a renderer without a device give the same answer, so callers need only
    // one test.
    return renderer != nullptr ? renderer->device : nullptr;
}

void Graphics::ResetDeviceState()
{
    // Application, display and renderer may each be null; the context then has no device and works
    // in software.
    Vesk::DDInterface* display = application != nullptr ? application->display : nullptr;
    renderer = display != nullptr ? display->renderer : nullptr;
    if (Platform::IDirect3DDevice7* device = Device())
    {
        // World and view are applied to the vertices here, before they reach the batch, so the
        // device's own copies are set to identity: otherwise it could transform a second time.
        const Platform::D3DMATRIX identity = ToDevice(Matrix::Identity);
        device->SetTransform(Platform::D3DTRANSFORMSTATE_WORLD, &identity);
        device->SetTransform(Platform::D3DTRANSFORMSTATE_VIEW, &identity);
    }
    SetRenderTarget(gc<RenderTarget>(new RenderTarget(application)));
    additiveColor = false;
    solidColor = false;
    colorOp = Vesk::kTriangleColorModulate;
}

void Graphics::BeginDraw()
{
    if (worldStack.Count() != 0)
        ThrowEngineFailure();
    // Triangles still pending from before the frame are discarded here, not drawn.
    triangleCount = 0;
    batchImage = nullptr;
    // A new frame's context may take the place of the last one's: its clip is its own.
    clippedContext = nullptr;
    if (Device() != nullptr)
        renderer->PrepareForDraw();
}

void Graphics::Flush()
{
    // With nothing pending a flush costs nothing and changes nothing, so it can be called before
    // any state change without a test.
    if (triangleCount == 0)
        return;
    // A render target is not a picture: triangles made with one as their texture are dropped.
    // Without a framework context there is nowhere to draw them.
    if (dynamic_cast<RenderTarget*>(batchImage) == nullptr && frameworkContext != nullptr)
    {
        // While recording, the batch goes into the record together with the context state it would
        // have been drawn under, because DrawRecord runs later, when that state may have changed.
        if (recording != nullptr)
        {
            FrameRecord::Batch made;
            made.image = batchImage;
            // The change count and serial let RecordKept find out later whether the picture still
            // has the pixels it had now. They are filled in only for memory images.
            if (auto* memory = dynamic_cast<Vesk::MemoryImage*>(batchImage))
            {
                made.imageVersion = memory->mBitsChangedCount;
                made.imageSerial = memory->mSerial;
            }
            made.triangleCount = triangleCount;
            made.colorOp = colorOp;
            made.drawMode = frameworkContext->mDrawMode;
            made.textureFilter = frameworkContext->mTextureFilter;
            // The image colour the framework context's triangles take.
            const Vesk::Color& c =
                frameworkContext->mColorizeImages ? frameworkContext->mColor : Vesk::Color::White;
            made.color = Packed(c);
            made.translateX = frameworkContext->mTransX;
            made.translateY = frameworkContext->mTransY;
            made.clip = frameworkContext->mClipRect;
            made.onDevice = Device() != nullptr;
            made.device = recordedDevice;
            recording->Add(made, batch);
        }
        else
        {
            frameworkContext->DrawTrianglesTextured(batchImage, batch, triangleCount, colorOp);
        }
    }
    // The batch image stays, so the next draw of the same image does not flush again.
    triangleCount = 0;
}

void Graphics::SetStageState(Platform::D3DTEXTURESTAGESTATETYPE state, Platform::DWORD value)
{
    Platform::IDirect3DDevice7* device = Device();
    if (device == nullptr)
        return;
    // During a recording the device is left alone. The call is stored in order with the batches,
    // and recordedDevice follows it so that later batches carry the stage state they were made
    // under.
    if (recording == nullptr)
    {
        device->SetTextureStageState(0, state, value);
        return;
    }
    FrameRecord::DeviceCall call;
    call.stageState = state;
    call.value = value;
    recording->AddDeviceCall(call);
    // Only these three states are mirrored in recordedDevice. Another state would still be
    // recorded and replayed, but would not show in the state comparison of kept drawings.
    if (state == Platform::D3DTSS_COLOROP)
        recordedDevice.colorOp = value;
    else if (state == Platform::D3DTSS_COLORARG1)
        recordedDevice.colorArg1 = value;
    else if (state == Platform::D3DTSS_COLORARG2)
        recordedDevice.colorArg2 = value;
}

void Graphics::SetDeviceViewport(const Platform::D3DVIEWPORT7& viewport)
{
    Platform::IDirect3DDevice7* device = Device();
    if (device == nullptr)
        return;
    if (recording == nullptr)
    {
        device->SetViewport(&viewport);
        return;
    }
    FrameRecord::DeviceCall call;
    call.viewport = true;
    call.newViewport = viewport;
    recording->AddDeviceCall(call);
    // GetViewport reads this copy during a recording, since the device itself still has the old
    // viewport.
    recordedDevice.viewport = viewport;
}

void Graphics::BeginRecording(FrameRecord* record)
{
    // Flushed before recording is set, so triangles drawn earlier go where they were meant to and
    // don't end up in the new record.
    Flush();
    record->Clear();
    recording = record;
    recordedDevice = FrameRecord::DeviceState();
    // The mirror starts from what the device really has, because states that no recorded call
    // touches keep these values for the whole recording.
    if (Platform::IDirect3DDevice7* device = Device())
    {
        device->GetTextureStageState(0, Platform::D3DTSS_COLOROP, &recordedDevice.colorOp);
        device->GetTextureStageState(0, Platform::D3DTSS_COLORARG1, &recordedDevice.colorArg1);
        device->GetTextureStageState(0, Platform::D3DTSS_COLORARG2, &recordedDevice.colorArg2);
        device->GetViewport(&recordedDevice.viewport);
    }
}

void Graphics::StopRecording()
{
    // Flushed while recording is still set: the last batch belongs to the record. The other way
    // round it would be drawn at once, ahead of everything recorded before it.
    Flush();
    recording = nullptr;
}

void Graphics::DrawRecord(const FrameRecord& record, const Vesk::Rect<int>* scissor)
{
    // Replaying during a recording is refused, so a caller must call StopRecording first, as
    // SetRenderTarget does.
    if (recording != nullptr || frameworkContext == nullptr)
        return;
    // Triangles still pending were drawn before this call and must reach the target before the
    // record does.
    Flush();
    Platform::RasterScissor cut;
    // The last two values are the last column and row inside the area, not the ones past it: x 10
    // with width 20 gives 10 to 29.
    if (scissor != nullptr)
        cut = Platform::RasterScissor{scissor->x, scissor->y, scissor->x + scissor->width - 1,
                                      scissor->y + scissor->height - 1};
    // Holds until the function returns, so it covers every batch below. Without a scissor, the
    // default value of cut is used.
    Platform::ScopedRasterScissor inForce(cut);
    Vesk::Graphics& frame = *frameworkContext;
    // The loop below overwrites these five settings of the framework context for each batch; they
    // are saved here and put back at the end.
    const int drawMode = frame.mDrawMode;
    const int filter = frame.mTextureFilter;
    const Vesk::Rect<int> clip = frame.mClipRect;
    const float translateX = frame.mTransX;
    const float translateY = frame.mTransY;
    Platform::IDirect3DDevice7* device = Device();
    const std::vector<FrameRecord::DeviceCall>& calls = record.DeviceCalls();
    std::size_t nextCall = 0;
    // Replays the device calls that were recorded ahead of the given batch. nextCall lives outside
    // the lambda, so each call is made once and in order: with beforeBatch values 0, 2, 2, the
    // first goes out before batch 0 and the other two before batch 2.
    auto callsBefore = [&](std::size_t batch) {
        for (; nextCall < calls.size() && calls[nextCall].beforeBatch <= batch; ++nextCall)
        {
            // Without a device the call is skipped, but the loop still advances nextCall past it.
            if (device == nullptr)
                continue;
            const FrameRecord::DeviceCall& call = calls[nextCall];
            if (call.viewport)
                device->SetViewport(&call.newViewport);
            else
                device->SetTextureStageState(0, call.stageState, call.value);
        }
    };
    const std::vector<FrameRecord::Batch>& batches = record.Batches();
    for (std::size_t i = 0; i < batches.size(); ++i)
    {
        // This comes before the scissor test on purpose: a state set ahead of a batch that is
        // skipped still applies to the batches after it.
        callsBefore(i);
        const FrameRecord::Batch& b = batches[i];
        const Vesk::TriVertex* vertices = record.Vertices(b);
        int triangles = b.triangleCount;
        if (scissor != nullptr)
        {
            // The batch is skipped when its bounds miss the area, drawn whole when they lie inside
            // it, and sifted triangle by triangle when they cross its edge.
            const Vesk::Rect<int> overlap = b.bounds.Intersection(*scissor);
            if (overlap.width <= 0 || overlap.height <= 0)
                continue;
            // Of a batch reaching past the area, only the triangles that reach into it are
            // drawn: the others would draw nothing there, after all the work of setting them up.
            if (overlap != b.bounds)
            {
                triangles = record.TrianglesWithin(b, *scissor, mTrianglesWithin);
                if (triangles == 0)
                    continue;
                // Points into the member's storage, which the next crossing batch fills anew, so
                // it is good only for the draw of this batch.
                vertices = mTrianglesWithin.data();
            }
        }
        frame.mDrawMode = b.drawMode;
        frame.mTextureFilter = b.textureFilter;
        frame.mClipRect = b.clip;
        frame.mTransX = b.translateX;
        frame.mTransY = b.translateY;
        frame.DrawTrianglesTextured(b.image, vertices, triangles, b.colorOp);
    }
    // Calls recorded after the last batch are made here, so that the device ends in the state the
    // recorded frame would have left.
    callsBefore(batches.size());
    frame.mDrawMode = drawMode;
    frame.mTextureFilter = filter;
    frame.mClipRect = clip;
    frame.mTransX = translateX;
    frame.mTransY = translateY;
}

bool DrawingState::operator==(const DrawingState& o) const
{
    // RecordKept relies on this to decide whether an old drawing may stand for a new one. A field
    // added to DrawingState and CurrentDrawingState must be compared here as well, or a kept
    // drawing would be replayed under a state it was not made in. Numbers are compared exactly; a
    // tiny difference merely causes a fresh drawing.
    return device == o.device && currentColor == o.currentColor && filterOverride == o.filterOverride &&
           snapX == o.snapX && snapY == o.snapY && softwareViewport == o.softwareViewport &&
           projection == o.projection && viewTransform == o.viewTransform && worldTransform == o.worldTransform &&
           worldDepth == o.worldDepth && viewDepth == o.viewDepth && drawModeDepth == o.drawModeDepth &&
           filterDepth == o.filterDepth && renderTarget == o.renderTarget && shader == o.shader &&
           additiveColor == o.additiveColor && solidColor == o.solidColor && colorOp == o.colorOp &&
           clippedContext == o.clippedContext && contextClip == o.contextClip && destination == o.destination &&
           translateX == o.translateX && translateY == o.translateY && scaleX == o.scaleX && scaleY == o.scaleY &&
           scaleOriginX == o.scaleOriginX && scaleOriginY == o.scaleOriginY && clip == o.clip &&
           color == o.color && font == o.font && drawMode == o.drawMode && colorizeImages == o.colorizeImages &&
           fastStretch == o.fastStretch && coloredStrings == o.coloredStrings && textureFilter == o.textureFilter;
}

DrawingState Graphics::CurrentDrawingState() const
{
    DrawingState state;
    state.currentColor = currentColor;
    state.filterOverride = filterOverride;
    state.snapX = snapX;
    state.snapY = snapY;
    state.softwareViewport = softwareViewport;
    state.projection = projection;
    state.viewTransform = viewTransform;
    state.worldTransform = worldTransform;
    // The stacks are represented by their depths alone. That is enough to notice a drawing that
    // pushes without popping, or pops more than it pushed.
    state.worldDepth = worldStack.Count();
    state.viewDepth = viewStack.Count();
    state.drawModeDepth = drawModeStack.Count();
    state.filterDepth = filterStack.Count();
    state.renderTarget = renderTarget.Get();
    state.shader = currentShader;
    state.additiveColor = additiveColor;
    state.solidColor = solidColor;
    state.colorOp = colorOp;
    state.clippedContext = clippedContext;
    state.contextClip = contextClip;
    // This mirror is kept up only during a recording; the keeping methods test for a recording
    // before they use the state.
    state.device = recordedDevice;
    // Without a framework context these fields keep the defaults of DrawingState.
    if (const Vesk::Graphics* frame = frameworkContext)
    {
        state.destination = frame->mDestImage;
        state.translateX = frame->mTransX;
        state.translateY = frame->mTransY;
        state.scaleX = frame->mScaleX;
        state.scaleY = frame->mScaleY;
        state.scaleOriginX = frame->mScaleOrigX;
        state.scaleOriginY = frame->mScaleOrigY;
        state.clip = frame->mClipRect;
        state.color = Packed(frame->mColor);
        state.font = frame->mFont;
        state.drawMode = frame->mDrawMode;
        state.colorizeImages = frame->mColorizeImages;
        state.fastStretch = frame->mFastStretch;
        state.coloredStrings = frame->mWriteColoredString;
        state.textureFilter = frame->mTextureFilter;
    }
    return state;
}

void Graphics::BeginKeeping(KeptDrawing& kept)
{
    // Puts earlier triangles into the record before its end is noted, so they don't become part of
    // the kept drawing.
    Flush();
    // Cleared first, so the drawing stays unusable unless EndKeeping gets through all its tests.
    kept.usable = false;
    if (recording == nullptr)
        return;
    kept.from = recording->End();
    kept.state = CurrentDrawingState();
    kept.imagesDestroyed = Vesk::Image::DestroyedCount();
}

void Graphics::EndKeeping(KeptDrawing& kept)
{
    // The last triangles of the drawing must be in the record before it is copied. This also has
    // to happen before the state is compared, while the batch still belongs to the state it was
    // made in.
    Flush();
    // A drawing that leaves anything changed, or that had to be drawn in part directly, would
    // not come out the same recorded again.
    if (recording == nullptr || recording->interrupted || !(CurrentDrawingState() == kept.state) ||
        Vesk::Image::DestroyedCount() != kept.imagesDestroyed)
        return;
    kept.record.KeepFrom(*recording, kept.from);
    kept.usable = true;
}

bool Graphics::RecordKept(const KeptDrawing& kept)
{
    if (!kept.usable || recording == nullptr || recording->interrupted)
        return false;
    // Triangles pending now were drawn before the kept ones and must precede them in the record.
    Flush();
    // The count covers all images, so the loss of one this drawing never showed refuses it too. It
    // has to be tested before the loop, because the kept batches hold plain pointers that may no
    // longer point to an image.
    if (Vesk::Image::DestroyedCount() != kept.imagesDestroyed || !(CurrentDrawingState() == kept.state))
        return false;
    // No image has gone since: each may be asked whether its pixels have changed.
    for (const FrameRecord::Batch& b : kept.record.Batches())
    {
        const auto* memory = dynamic_cast<const Vesk::MemoryImage*>(b.image);
        // A picture recorded at change count 3 that now stands at 4 has new pixels, so the caller
        // is told to draw afresh. The test runs over all batches before anything is appended, so a
        // refusal leaves the record without a part of the drawing.
        if (memory != nullptr && (memory->mBitsChangedCount != b.imageVersion || memory->mSerial != b.imageSerial))
            return false;
    }
    recording->Append(kept.record);
    return true;
}

void Graphics::EndDraw()
{
    // Must come before the clip is given back and the context let go: the last triangles need both
    // the cut clip and a context to be drawn on.
    Flush();
    // The clip is restored only to the context it was taken from.
    if (clippedContext != nullptr && clippedContext == frameworkContext)
        clippedContext->mClipRect = contextClip;
    clippedContext = nullptr;
    frameworkContext = nullptr;
}

void Graphics::UseBatchImage(Vesk::Image* image)
{
    if (image == batchImage)
        return;
    // Flush reads batchImage, so the pending triangles go out under the old image before the new
    // one is stored.
    Flush();
    batchImage = image;
}

void Graphics::CommitTriangle()
{
    // The caller has already filled this slot. A triangle left out doesn't advance the count, so
    // the next one overwrites it.
    Vesk::TriVertex* slot = &batch[triangleCount * 3];
    // Transparent black packs to 0, which the framework's triangles read as "no colour of the
    // vertex" and would draw as the plain texture: a triangle drawn wholly in it shows nothing,
    // so it is left out.
    if (slot[0].color == 0 && slot[1].color == 0 && slot[2].color == 0)
        return;
    for (int i = 0; i < 3; ++i)
    {
        slot[i].x -= 0.5f;
        slot[i].y -= 0.5f;
    }
    ++triangleCount;
    // Flushing as soon as the count reaches 100 keeps a free slot ready at all times: the highest
    // start index is 99 x 3 = 297, and the array has 300 vertices.
    if (triangleCount == kBatchTriangles)
        Flush();
}

void Graphics::AddQuad(Vesk::Image* image, const Vesk::TriVertex* corners)
{
    UseBatchImage(image);
    for (int t = 0; t < 2; ++t)
    {
        // Looked up again for each triangle, because the commit before may have flushed and set
        // the count back to 0. With 99 triangles pending, the first half of a quad fills the batch
        // and the second starts the next one at slot 0.
        Vesk::TriVertex* slot = &batch[triangleCount * 3];
        for (int i = 0; i < 3; ++i)
            slot[i] = corners[t * 3 + i];
        CommitTriangle();
    }
}

void Graphics::DrawImage(Vesk::MemoryImage* image, const FRect& dest, const FRect& src, const Matrix& m,
                         const FPoint& pivot, const Color& color)
{
    Vesk::MemoryImage* texture = image;
    if (texture == nullptr)
    {
        texture = whiteImage.Get();
    }
    else if (texture->GetTextureFlags() == 0 && texture->GetWidth() <= kWholeTextureMaxWidth)
    {
        texture->SetTextureFlags(kWholeTextureFlags);
    }

    double x = dest.x;
    double y = dest.y;
    auto w = static_cast<float>(dest.width);
    auto h = static_cast<float>(dest.height);
    // Point sampling shows a position between pixels as a jump of a whole pixel, so the corner
    // is put on a pixel first; a smoothing filter keeps it unless the game asks for snapping.
    bool point = FrameworkFilter() == kFilterPoint;
    // Only the corner is rounded. Width and height keep their fractions, and the matrix is applied
    // afterwards, so its translation can still put the quad between pixels.
    if (point || snapX)
        x = RoundHalfDown(static_cast<float>(x));
    if (point || snapY)
        y = RoundHalfDown(static_cast<float>(y));

    // Corners are laid out relative to the pivot, so that the matrix turns and scales about it. A
    // 100 x 50 rectangle with its pivot at (50, 25) runs from (-50, -25) to (50, 25).
    auto px = static_cast<float>(pivot.x);
    auto py = static_cast<float>(pivot.y);
    auto u = static_cast<float>(src.x);
    auto v = static_cast<float>(src.y);
    auto uw = static_cast<float>(src.width);
    auto vh = static_cast<float>(src.height);
    // Top-left, top-right, bottom-left, then bottom-left, top-right, bottom-right.
    const float corners[6][4] = {
        {-px, -py, u, v},         {w - px, -py, u + uw, v}, {-px, h - py, u, v + vh},
        {-px, h - py, u, v + vh}, {w - px, -py, u + uw, v}, {w - px, h - py, u + uw, v + vh},
    };
    // Added after the matrix, this puts the pivot back in its place. With x 200 and pivot 50 the
    // origin is 250, so under the identity the left corner -50 lands on 200 again.
    auto originX = static_cast<float>(pivot.x + x);
    auto originY = static_cast<float>(pivot.y + y);

    // The shader gets the context at the start of each draw, ahead of its first vertex.
    currentShader->Begin(*this);
    // The quad is finished in a local array, because AddQuad may flush and so move the slot at
    // which it has to be stored.
    Vesk::TriVertex out[6];
    for (int i = 0; i < 6; ++i)
    {
        float cx = corners[i][0];
        float cy = corners[i][1];
        Vertex in;
        // The point is a row vector multiplied from the left with z 0, which is why m[8] and m[9]
        // don't appear.
        in.x = cx * m[0] + cy * m[4] + m[12] + originX;
        in.y = cx * m[1] + cy * m[5] + m[13] + originY;
        in.z = 0.0f;
        in.r = color.r;
        in.g = color.g;
        in.b = color.b;
        in.a = color.a;
        in.u = corners[i][2];
        in.v = corners[i][3];
        currentShader->ProcessVertex(in, out[i]);
    }
    AddQuad(texture, out);
}

void Graphics::FillRect(const FRect& rect, const Color& color)
{
    // With no image DrawImage uses the white pixel, so the colour alone fills the rectangle.
    DrawImageRect(*this, nullptr, rect, Matrix::Identity, color);
}

void Graphics::DrawRectOutline(const FRect& rect, const Color& color)
{
    // The right and bottom edges lie one pixel inside the far sides. A rectangle at (10, 10) of
    // size 20 x 10 gets its right edge at x 29 and its bottom edge at y 19.
    const FRect edges[4] = {
        {rect.x, rect.y, rect.width, 1.0},
        {rect.x + rect.width - 1.0, rect.y, 1.0, rect.height},
        {rect.x, rect.y + rect.height - 1.0, rect.width, 1.0},
        {rect.x, rect.y, 1.0, rect.height},
    };
    for (const FRect& edge : edges)
        FillRect(edge, color);
}

void Graphics::DrawVertices(Vesk::Image* image, const Vertex* vertices, int count)
{
    // Done before a slot is taken, since a change of image flushes and resets the count the slot
    // is computed from.
    UseBatchImage(image != nullptr ? image : whiteImage.Get());
    // The saved world transform is put back by PopTransform below, so a change made to it by the
    // shader during the draw does not outlast the call.
    worldStack.Add(worldTransform);
    RecomputeTransform();
    currentShader->Begin(*this);
    for (int k = 0; k < count; ++k)
    {
        // Vertices are written straight into the batch, three for each counted triangle, so the
        // array passed in must hold count x 3 of them. The slot is looked up each time because a
        // commit can flush.
        Vesk::TriVertex* slot = &batch[triangleCount * 3];
        for (int i = 0; i < 3; ++i)
            currentShader->ProcessVertex(vertices[k * 3 + i], slot[i]);
        // A dropped triangle's slot is taken by the next one.
        if (currentShader->AcceptTriangle(slot[0], slot[1], slot[2]))
            CommitTriangle();
    }
    PopTransform();
}

Matrix Graphics::SetTransform(const Matrix& m)
{
    // No flush is needed for a new world or view transform: the vertices in the batch have already
    // been through the shader, so only later draws see the change.
    worldTransform = m;
    RecomputeTransform();
    return worldTransform;
}

Matrix Graphics::PushTransform(const Matrix& m)
{
    worldStack.Add(worldTransform);
    return SetTransform(m);
}

Matrix Graphics::PopTransform()
{
    // A pop without a matching push is an error of the caller and stops here, before TakeLast is
    // asked for an element of an empty list.
    if (worldStack.Count() == 0)
        ThrowEngineFailure();
    return SetTransform(TakeLast(worldStack));
}

Matrix Graphics::SetViewTransform(const Matrix& m)
{
    viewTransform = m;
    RecomputeTransform();
    return viewTransform;
}

Matrix Graphics::PushViewTransform(const Matrix& m)
{
    viewStack.Add(viewTransform);
    return SetViewTransform(m);
}

Matrix Graphics::PopViewTransform()
{
    if (viewStack.Count() == 0)
        ThrowEngineFailure();
    return SetViewTransform(TakeLast(viewStack));
}

Matrix Graphics::SetProjection(const Matrix& p)
{
    // Unlike the world and view transforms, the projection is also handed to the device, so the
    // pending triangles are drawn first.
    Flush();
    projection = p;
    if (Platform::IDirect3DDevice7* device = Device())
    {
        const Platform::D3DMATRIX deviceProjection = ToDevice(p);
        device->SetTransform(Platform::D3DTRANSFORMSTATE_PROJECTION, &deviceProjection);
    }
    // The pixel mapping depends on the target's size, so it has to be made again when the target
    // changes. For 800 x 600, clip x -1 becomes -400 + 400 = 0 and x 1 becomes 800; y is negated,
    // so y 1 becomes 0 and y -1 becomes 600.
    auto vw = static_cast<float>(renderTarget ? renderTarget->viewport.width : kScreenViewportWidth);
    auto vh = static_cast<float>(renderTarget ? renderTarget->viewport.height : kScreenViewportHeight);
    // Clip space x -1..1 runs over pixels 0..vw, y 1..-1 over pixels 0..vh.
    pixelProjection =
        p * Matrix::Scaling(vw / 2.0f, -vh / 2.0f, 1.0f) * Matrix::Translation(vw / 2.0f, vh / 2.0f, 0.0f);
    RecomputeTransform();
    return p;
}

void Graphics::RecomputeTransform()
{
    // Points are row vectors, so the leftmost matrix acts first: world, then view, then pixels.
    // This must run after a change to any of the three, because the product is stored and not
    // worked out on reading.
    combinedTransform = worldTransform * viewTransform * pixelProjection;
}

int Graphics::FrameworkFilter() const
{
    // Without a context the filter counts as point sampling, so DrawImage then rounds its corner
    // to whole pixels.
    return frameworkContext != nullptr ? frameworkContext->GetTextureFilter() : kFilterPoint;
}

bool Graphics::FrameworkAdditive() const
{
    return frameworkContext != nullptr && frameworkContext->GetDrawMode() == Vesk::DRAWMODE_ADDITIVE;
}

int Graphics::SetFilter(int requested)
{
    // With the override at 0, a request for 1 still gives 0; with the override at -1, the request
    // is used.
    int used = filterOverride >= 0 ? filterOverride : requested;
    // The flush is made only when the filter really changes, so repeated requests for one filter
    // don't break up the batch.
    if (used != FrameworkFilter() && frameworkContext != nullptr)
    {
        Flush();
        frameworkContext->SetTextureFilter(used);
    }
    return used;
}

int Graphics::PushFilter(int filter)
{
    // Saves the filter in force, which under an override can differ from the one last asked for.
    filterStack.Add(FrameworkFilter());
    SetFilter(filter);
    return filter;
}

int Graphics::PopFilter()
{
    // Restoring goes through SetFilter, so an override set in the meantime still wins. An empty
    // stack changes nothing here, while popping a transform from an empty stack throws.
    if (filterStack.Count() != 0)
        SetFilter(TakeLast(filterStack) != 0 ? kFilterLinear : kFilterPoint);
    return FrameworkFilter();
}

bool Graphics::SetDrawMode(bool additive)
{
    // The mode is compared as additive or not, and the batch is flushed only if that differs.
    if (FrameworkAdditive() != additive && frameworkContext != nullptr)
    {
        Flush();
        frameworkContext->SetDrawMode(additive ? Vesk::DRAWMODE_ADDITIVE : Vesk::DRAWMODE_NORMAL);
    }
    return additive;
}

bool Graphics::PushAdditiveDrawMode()
{
    // Just this one bit is saved, so the matching pop restores either the additive or the normal
    // mode.
    drawModeStack.Add(FrameworkAdditive() ? 1 : 0);
    SetDrawMode(true);
    return true;
}

bool Graphics::PopDrawMode()
{
    if (drawModeStack.Count() != 0)
        SetDrawMode(TakeLast(drawModeStack) != 0);
    return FrameworkAdditive();
}

bool Graphics::SetAdditiveColor(bool additive)
{
    if (additive == additiveColor)
        return additive;
    // Has to precede both the stage call and the change of colorOp, which Flush reads for the
    // pending triangles.
    Flush();
    // A texel of 0.5 and a vertex colour of 0.25 give 0.75 when added and 0.125 when multiplied.
    SetStageState(Platform::D3DTSS_COLOROP, additive ? Platform::D3DTOP_ADD : Platform::D3DTOP_MODULATE);
    additiveColor = additive;
    // Kept in step with the device's stage, because each batch is drawn or recorded with this
    // value.
    colorOp = additive ? Vesk::kTriangleColorAdd : Vesk::kTriangleColorModulate;
    return additive;
}

bool Graphics::SetSolidColor(bool solid)
{
    if (solid == solidColor)
        return solid;
    Flush();
    if (solid)
    {
        // The stage passes on its first argument alone, and that argument is switched from the
        // texture to the vertex colour.
        SetStageState(Platform::D3DTSS_COLOROP, Platform::D3DTOP_SELECTARG1);
        SetStageState(Platform::D3DTSS_COLORARG1, Platform::D3DTA_DIFFUSE);
    }
    else
    {
        // All three states are written, since the first argument was switched away from the
        // texture. In stage 0 the current colour is the vertex colour, so this is texel times
        // vertex colour again.
        SetStageState(Platform::D3DTSS_COLOROP, Platform::D3DTOP_MODULATE);
        SetStageState(Platform::D3DTSS_COLORARG1, Platform::D3DTA_TEXTURE);
        SetStageState(Platform::D3DTSS_COLORARG2, Platform::D3DTA_CURRENT);
    }
    solidColor = solid;
    colorOp = solid ? Vesk::kTriangleColorSolid : Vesk::kTriangleColorModulate;
    return solid;
}

FRect Graphics::GetViewport()
{
    Platform::D3DVIEWPORT7 viewport;
    Platform::IDirect3DDevice7* device = Device();
    // This is the viewport as SetViewport stored it, already on whole pixels, and not the clip
    // rectangle cut from it.
    if (device == nullptr)
        return softwareViewport;
    // While recording, the device keeps its viewport: the one the recorded calls set is read.
    if (recording != nullptr)
        viewport = recordedDevice.viewport;
    else if (Platform::FAILED(device->GetViewport(&viewport)))
        return FRect(0.0, 0.0, kScreenViewportWidth, kScreenViewportHeight);
    return FRect(viewport.dwX, viewport.dwY, viewport.dwWidth, viewport.dwHeight);
}

FRect Graphics::SetViewport(const FRect& rect)
{
    // Triangles made so far belong to the old viewport.
    Flush();
    // Each side on a whole pixel; a negative value is no pixel of the target.
    auto whole = [](double v) {
        // Raised to 0 before the cast, because converting a negative float to an unsigned type is
        // not defined in C++. A side of -5 becomes 0.
        return static_cast<Platform::DWORD>(std::max(0.0f, RoundHalfDown(static_cast<float>(v))));
    };
    if (Device() != nullptr)
    {
        Platform::D3DVIEWPORT7 viewport;
        viewport.dwX = whole(rect.x);
        viewport.dwY = whole(rect.y);
        viewport.dwWidth = whole(rect.width);
        viewport.dwHeight = whole(rect.height);
        viewport.dvMinZ = 0.0f;
        viewport.dvMaxZ = 1.0f;
        SetDeviceViewport(viewport);
    }
    else
    {
        // Drawn in software, the viewport cuts the pixels as the device's would, within the
        // clip the frame was given: the first viewport of a frame keeps that clip, every later
        // one cuts it anew, and the end of the frame gives it back.
        softwareViewport = FRect(whole(rect.x), whole(rect.y), whole(rect.width), whole(rect.height));
        if (frameworkContext != nullptr && frameworkContext->mDestImage != nullptr)
        {
            // True for the first viewport on this context only, so the clip saved is the frame's
            // own and not one an earlier viewport has cut.
            if (clippedContext != frameworkContext)
            {
                clippedContext = frameworkContext;
                contextClip = frameworkContext->mClipRect;
            }
            const Vesk::Image* target = frameworkContext->mDestImage;
            // Cut from the saved clip and not from the present one, so a viewport can grow again:
            // with a saved clip 800 wide, a viewport 100 wide followed by one 400 wide gives 400.
            // The target's bounds are included so that the clip never reaches past its pixels.
            frameworkContext->mClipRect =
                contextClip.Intersection(Vesk::Rect<int>(0, 0, target->GetWidth(), target->GetHeight()))
                    .Intersection(Vesk::Rect<int>(
                        static_cast<int>(softwareViewport.x), static_cast<int>(softwareViewport.y),
                        static_cast<int>(softwareViewport.width), static_cast<int>(softwareViewport.height)));
        }
    }
    return rect;
}

gc<RenderTarget> Graphics::SetRenderTarget(const gc<RenderTarget>& target)
{
    if (target == renderTarget)
        return target;
    renderTarget = target;
    // Within a frame the device switches at once: the scene drawn so far is ended on the old
    // target and a new one begins on the new target, with its viewport and projection.
    Platform::IDirect3DDevice7* device = Device();
    // Outside a prepared frame, or with a null target, only the member changes and the device is
    // not switched.
    if (device != nullptr && renderer->prepared && target)
    {
        // The scene is ended here: a recording of it so far is drawn now, and the rest of the
        // frame directly.
        if (recording != nullptr)
        {
            // The pointer is copied because StopRecording clears the member, and DrawRecord does
            // nothing while a recording is on.
            FrameRecord* record = recording;
            StopRecording();
            DrawRecord(*record, nullptr);
            // Marks the record as incomplete, since the rest of the frame is not in it; EndKeeping
            // and RecordKept refuse such a record.
            record->interrupted = true;
        }
        // Pending triangles belong to the old target and must be drawn before its scene is ended.
        Flush();
        device->EndScene();
        device->SetRenderTarget(target->surface, 0);
        Platform::D3DVIEWPORT7 viewport;
        viewport.dwX = target->viewport.x;
        viewport.dwY = target->viewport.y;
        viewport.dwWidth = target->viewport.width;
        viewport.dwHeight = target->viewport.height;
        viewport.dvMinZ = target->viewport.minZ;
        viewport.dvMaxZ = target->viewport.maxZ;
        // Set on the device directly: a recording, if there was one, has been stopped above.
        device->SetViewport(&viewport);
        // The same projection is stored again for its side effect: the pixel mapping is rebuilt
        // for the new target's size.
        SetProjection(projection);
        device->BeginScene();
    }
    return target;
}

void DrawImageAt(Graphics& g, Vesk::MemoryImage* image, float x, float y)
{
    // A null image has no size, so the rectangle is empty.
    double width = image != nullptr ? image->GetWidth() : 0;
    double height = image != nullptr ? image->GetHeight() : 0;
    DrawImageRect(g, image, FRect(x, y, width, height), Matrix::Identity, Color::White);
}

namespace
{

// Rectangles handed on by the free draws carry their size in single precision.
FRect NarrowSize(const FRect& r)
{
    // The position keeps double precision; only the size is narrowed.
    return FRect(r.x, r.y, static_cast<float>(r.width), static_cast<float>(r.height));
}

} // namespace

void DrawImageRect(Graphics& g, Vesk::MemoryImage* image, const FRect& dest, const Matrix& m,
                   const Color& color)
{
    FRect d = NarrowSize(dest);
    // The pivot is half the narrowed size, so M acts about the centre: a 64 x 32 rectangle gets
    // the pivot (32, 16). The source 0 to 1 covers the whole image.
    g.DrawImage(image, d, FRect(0.0, 0.0, 1.0, 1.0), m, FPoint(d.width * 0.5, d.height * 0.5), color);
}

void DrawImagePart(Graphics& g, Vesk::MemoryImage* image, const FRect& dest, const FRect& src,
                   const Color& color)
{
    FRect d = NarrowSize(dest);
    g.DrawImage(image, d, NarrowSize(src), Matrix::Identity, FPoint(d.width * 0.5, d.height * 0.5), color);
}

void DrawImageTransformed(Graphics& g, Vesk::MemoryImage* image, const FRect& dest, const Matrix& m,
                          const FPoint& pivot, const Color& color)
{
    // The rectangle is passed on with its size in full precision, and the pivot is the caller's,
    // counted from the rectangle's corner.
    g.DrawImage(image, dest, FRect(0.0, 0.0, 1.0, 1.0), m, pivot, color);
}
