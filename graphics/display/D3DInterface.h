// The Direct3D renderer of the display. The display starts it on its surfaces when it draws
// through 3D, and display images hand it their draws while they draw through 3D.
//
// Until the renderer exists, Init refuses (the display then answers that 3D could not be
// started, and the application goes on without it) and the drawing operations draw nothing.
#pragma once

#include "framework/widgets/Rect.h"
#include "graphics/base/Color.h"

#include <string>

namespace Vesk
{

class DDInterface;
class Image;
class Matrix3;
class MemoryImage;
struct TriVertex;

class D3DInterface
{
public:
    D3DInterface() = default;
    virtual ~D3DInterface() = default;
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // Starts the device on the display's drawing surface; false with errorText set when it
    // cannot.
    bool Init(DDInterface* display);
    void Cleanup();
    // Ends the frame: everything batched is drawn.
    void Flush();
    void RemoveImageTextures(MemoryImage* image);

    void FillRect(const Rect<int>& rect, const Color& color, int drawMode);
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode);
    void FillPolygon(const Point* points, int count, const Rect<int>* clip, const Color& color, int drawMode,
                     int offsetX, int offsetY, bool convex);
    void Blit(Image* source, float x, float y, const Rect<int>& srcRect, const Color& color, int drawMode,
              int textureFilter);
    void BlitMirrored(Image* source, float x, float y, const Rect<int>& srcRect, const Color& color,
                      int drawMode);
    void BlitWithTransform(Image* source, const Rect<int>* clip, const Color& color, int drawMode,
                           const Rect<int>& srcRect, const Matrix3& matrix, int textureFilter, float tx,
                           float ty, bool center);
    void DrawTrianglesTextured(Image* texture, const TriVertex* vertices, int triangleCount, int drawMode,
                               float tx, float ty, int textureFilter);

    // The last failed Direct3D call; the display drops 3D when it is set.
    std::string errorText;
    // The last attempt to prepare a frame could not set the render target; the application
    // asks about hardware acceleration at exit when it is set.
    bool renderTargetError = false;
};

} // namespace Vesk
