// The Direct3D renderer's entry points as far as the display calls them. There is no device
// yet: starting one fails and the draws handed over draw nothing.
#include "graphics/display/D3DInterface.h"

namespace Vesk
{

bool D3DInterface::Init(DDInterface* /*display*/)
{
    errorText = "no Direct3D device";
    return false;
}

void D3DInterface::Cleanup() {}

void D3DInterface::Flush() {}

void D3DInterface::RemoveImageTextures(MemoryImage* /*image*/) {}

void D3DInterface::FillRect(const Rect<int>& /*rect*/, const Color& /*color*/, int /*drawMode*/) {}

void D3DInterface::DrawLine(double, double, double, double, const Color&, int) {}

void D3DInterface::FillPolygon(const Point*, int, const Rect<int>*, const Color&, int, int, int, bool) {}

void D3DInterface::Blit(Image*, float, float, const Rect<int>&, const Color&, int, int) {}

void D3DInterface::BlitMirrored(Image*, float, float, const Rect<int>&, const Color&, int) {}

void D3DInterface::BlitWithTransform(Image*, const Rect<int>*, const Color&, int, const Rect<int>&,
                                     const Matrix3&, int, float, float, bool)
{
}

void D3DInterface::DrawTrianglesTextured(Image*, const TriVertex*, int, int, float, float, int) {}

} // namespace Vesk
