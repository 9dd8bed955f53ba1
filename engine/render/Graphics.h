// Graphics: the engine's drawing context. Every screen, level object, animation, particle system
// and engine text draws through it. It works in floating point with 4 x 4 matrices (a world and a
// view transform, each with its own stack, and a projection onto the current render target's
// pixels), turns every drawn image into a quad of two triangles through its shader and collects
// the triangles of consecutive draws of one image in a batch of at most 100, handed to the
// framework's drawing context in one call. A change of image, of the framework context's draw
// mode or texture filter, or of device state flushes the batch first, so every triangle is drawn
// with the state it was made under.
//
// Frame protocol: store the frame's framework context in frameworkContext, BeginDraw, set the
// transforms and the projection, draw; Flush before anything is drawn through the framework
// context directly; EndDraw at the end of the frame, which lets the framework context go.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/Matrix.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "engine/render/BaseShader.h"
#include "engine/render/FrameRecord.h"
#include "engine/render/KeptDrawing.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Vertex.h"
#include "framework/widgets/Rect.h"
#include "graphics/draw/TriVertex.h"

#include <cstdint>
#include <memory>

namespace Platform
{
class IDirect3DDevice7;
}
class Font;

namespace Vesk
{
class D3DInterface;
class Graphics;
class Image;
class MemoryImage;
class VeskAppBase;
} // namespace Vesk

// The most triangles the context holds before it hands them on.
inline constexpr int kBatchTriangles = 100;
// Texture filters of the framework context.
inline constexpr int kFilterPoint = 0;
inline constexpr int kFilterLinear = 1;
// Images up to this width are prepared as textures whole.
inline constexpr int kWholeTextureMaxWidth = 512;
inline constexpr int kWholeTextureFlags = 2;

class Graphics
{
public:
    // The shader every draw goes through: the combined transform and the current colour.
    class StandartShader : public BaseShader
    {
    public:
        void Begin(Graphics& context) override;
        void ProcessVertex(const Vertex& in, Vesk::TriVertex& out) override;
        bool AcceptTriangle(const Vesk::TriVertex& a, const Vesk::TriVertex& b,
                            const Vesk::TriVertex& c) override;

        float lastPosition[3] = {0.0f, 0.0f, 0.0f}; // of the vertex processed last
        Matrix transform;
        Color color = Color::White;
    };

    // Makes the white image and the shader, then takes the display's renderer and screen target.
    explicit Graphics(Vesk::VeskAppBase* app);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Takes the display's renderer again, resets the device's world and view transforms and
    // makes a new screen target current. After the display was rebuilt.
    void ResetDeviceState();
    // Starts a frame: throws the engine's failure signal when a pushed transform was not
    // popped; empties the batch; prepares the device when there is one.
    void BeginDraw();
    // Hands the pending triangles to the framework context.
    void Flush();
    // Ends a frame: flushes, gives the framework context back the clip rectangle it had before
    // a viewport cut it, and forgets the context (it lives no longer than its frame).
    void EndDraw();

    // Recording: from BeginRecording to StopRecording, what would be drawn (every batch with the
    // state it is drawn in, and every call on the device's colour stage and viewport) is kept in
    // the record instead, and the device is left as it was. DrawRecord then draws a record, or
    // only its batches that reach the scissor, within the scissor's rows and columns: every
    // pixel there comes out as drawing the frame directly makes it. Both within one frame.
    void BeginRecording(FrameRecord* record);
    void StopRecording();
    bool IsRecording() const { return recording != nullptr; }
    void DrawRecord(const FrameRecord& record, const Vesk::Rect<int>* scissor);

    // While recording, what is drawn between these two is kept as well.
    void BeginKeeping(KeptDrawing& kept);
    void EndKeeping(KeptDrawing& kept);
    // Records the kept drawing once more, in place of drawing it afresh: false, with nothing
    // recorded, when it cannot stand for a fresh drawing (nothing was kept, the state is not the
    // one it was drawn in, or a picture it shows has changed or may have gone).
    bool RecordKept(const KeptDrawing& kept);

    // One quad: the destination rectangle D drawn from the source S (texture units 0..1),
    // rotated and scaled by the 2D part of M about the pivot (relative to D's corner), tinted
    // by the colour and the current colour. No image: the colour fills the quad.
    void DrawImage(Vesk::MemoryImage* image, const FRect& dest, const FRect& src, const Matrix& m,
                   const FPoint& pivot, const Color& color);
    void FillRect(const FRect& rect, const Color& color);
    // A one-pixel outline inside the rectangle.
    void DrawRectOutline(const FRect& rect, const Color& color);
    // Triangles of three vertices each, through the world transform; the shader may drop some.
    void DrawVertices(Vesk::Image* image, const Vertex* vertices, int triangleCount);

    // Text through the engine font, smoothed, under the world transform times M: one line with
    // its top-left corner at (x, y), or laid out in the rectangle by the layout flags. A null
    // font draws nothing; the reference is let go when the call returns.
    void DrawWithTransform(const String& text, float x, float y, const Matrix& m, gc<Font> font);
    void DrawText(const String& text, const FRect& rect, int flags, const Matrix& m, gc<Font> font);

    // Each setter returns a copy of the matrix it stored. Push saves the current matrix and
    // replaces it (callers multiply first when they want nesting); Pop restores the saved one
    // and throws the engine's failure signal when nothing is saved.
    Matrix SetTransform(const Matrix& m);
    Matrix PushTransform(const Matrix& m);
    Matrix PopTransform();
    Matrix SetViewTransform(const Matrix& m);
    Matrix PushViewTransform(const Matrix& m);
    Matrix PopViewTransform();
    // Stores the projection and maps clip space onto the current target's viewport.
    Matrix SetProjection(const Matrix& p);
    // combined = world x view x pixel projection.
    void RecomputeTransform();

    // Returns the filter used: the override when it is 0 or more, else the one asked for.
    int SetFilter(int requested);
    int PushFilter(int filter);
    // Restores the saved filter (as 1 for any smoothing value); returns the filter in use.
    int PopFilter();
    bool SetDrawMode(bool additive);
    bool PushAdditiveDrawMode();
    // Restores the saved draw mode; returns whether the mode in use is additive.
    bool PopDrawMode();
    // Texture stage 0 adds the vertex colour instead of multiplying by it. Without a device the
    // software triangles do the same.
    bool SetAdditiveColor(bool additive);
    // Texture stage 0 takes the vertex colour alone (the alpha stays the texel's times the
    // vertex's); the same without a device.
    bool SetSolidColor(bool solid);
    FRect GetViewport();
    // Rounds each value to a whole pixel. Without a device the viewport cuts the framework
    // context's clip rectangle as it was before the first viewport of the frame; a viewport of
    // the whole target gives that clip back.
    FRect SetViewport(const FRect& rect);
    gc<RenderTarget> GetRenderTarget() { return renderTarget; }
    gc<RenderTarget> SetRenderTarget(const gc<RenderTarget>& target);

    const Matrix& GetWorldTransform() const { return worldTransform; }
    const Matrix& GetViewTransform() const { return viewTransform; }
    const Matrix& GetProjection() const { return projection; }
    const Matrix& GetPixelProjection() const { return pixelProjection; }
    const Matrix& GetCombinedTransform() const { return combinedTransform; }
    int GetPendingTriangles() const { return triangleCount; }
    Vesk::Image* GetBatchImage() const { return batchImage; }
    const Vesk::TriVertex* GetBatch() const { return batch; }
    bool GetAdditiveColor() const { return additiveColor; }
    bool GetSolidColor() const { return solidColor; }

    // Set by the game directly and restored by it.
    Vesk::Graphics* frameworkContext = nullptr; // the frame's; valid until its last Flush
    Color currentColor = Color::White;          // multiplies every vertex colour
    int filterOverride = -1;                    // 0 or more: every filter change uses it
    bool snapX = false;                         // DrawImage rounds x to whole pixels under a smoothing filter
    bool snapY = false;
    // Without a device the viewport is the framework context's clip rectangle, kept here so that
    // it can be read back and restored.
    FRect softwareViewport{0.0, 0.0, kScreenViewportWidth, kScreenViewportHeight};

private:
    // Appends two triangles of one image, flushing at a change of image and at a full batch.
    void AddQuad(Vesk::Image* image, const Vesk::TriVertex* corners);
    // Counts the triangle in the slot at the count, after moving it by half a pixel so that
    // texel centres meet pixel centres; flushes a full batch.
    void CommitTriangle();
    void UseBatchImage(Vesk::Image* image);
    // The renderer's Direct3D device; null without one (the device calls are then skipped).
    Platform::IDirect3DDevice7* Device() const;
    // The calls on the device's colour stage and viewport: made, or recorded while recording.
    void SetStageState(Platform::D3DTEXTURESTAGESTATETYPE state, Platform::DWORD value);
    void SetDeviceViewport(const Platform::D3DVIEWPORT7& viewport);
    int FrameworkFilter() const;
    bool FrameworkAdditive() const;
    DrawingState CurrentDrawingState() const;

    Vesk::D3DInterface* renderer = nullptr;
    Vesk::VeskAppBase* application;
    Matrix pixelProjection;
    Matrix projection;
    Matrix viewTransform;
    Matrix worldTransform;
    Matrix combinedTransform;
    Vesk::TriVertex batch[kBatchTriangles * 3];
    int triangleCount = 0;
    Vesk::Image* batchImage = nullptr;
    std::unique_ptr<StandartShader> standardShader;
    BaseShader* currentShader = nullptr;
    List<Matrix> worldStack;
    List<Matrix> viewStack;
    List<char> drawModeStack;
    List<int> filterStack;
    gc<RenderTarget> renderTarget;
    bool additiveColor = false;
    bool solidColor = false;
    // What the vertex colours do to the texels (a TriangleColorOp), as the last of the two
    // setters above left the device's texture stage.
    int colorOp = Vesk::kTriangleColorModulate;
    // The framework context whose clip rectangle a software viewport cut, and that clip.
    Vesk::Graphics* clippedContext = nullptr;
    Vesk::Rect<int> contextClip;
    // While recording: the record, and the device's state as the recorded calls leave it.
    FrameRecord* recording = nullptr;
    FrameRecord::DeviceState recordedDevice;
    gc<Vesk::MemoryImage> whiteImage;
    // The triangles of a recorded batch that a part of the frame being drawn needs.
    std::vector<Vesk::TriVertex> mTrianglesWithin;
};

// The image at (x, y) at its own size.
void DrawImageAt(Graphics& g, Vesk::MemoryImage* image, float x, float y);
// The whole image over the rectangle, M applied about its centre.
void DrawImageRect(Graphics& g, Vesk::MemoryImage* image, const FRect& dest, const Matrix& m,
                   const Color& color);
// The source part (texture units) over the rectangle.
void DrawImagePart(Graphics& g, Vesk::MemoryImage* image, const FRect& dest, const FRect& src,
                   const Color& color);
// The whole image over the rectangle, M applied about the pivot (relative to the corner).
void DrawImageTransformed(Graphics& g, Vesk::MemoryImage* image, const FRect& dest, const Matrix& m,
                          const FPoint& pivot, const Color& color);
