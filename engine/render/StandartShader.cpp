// The standard shader: every corner through the context's combined transform, its colour
// multiplied by the current colour and packed for the framework's triangles.
#include "engine/render/Graphics.h"

#include <cstdint>

namespace
{

// A channel product in 0..1 as a byte. Colours outside 0..1 (a brightened current colour, a
// negative fade) are held at the ends instead of wrapping into another colour.
std::uint32_t ChannelByte(float value)
{
    float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<std::uint32_t>(scaled);
}

} // namespace

void Graphics::StandartShader::Begin(Graphics& context)
{
    transform = context.GetCombinedTransform();
    color = context.currentColor;
}

void Graphics::StandartShader::ProcessVertex(const Vertex& in, Vesk::TriVertex& out)
{
    Vector3 p = TransformCoord(Vector3(in.x, in.y, in.z), transform);
    lastPosition[0] = p.x;
    lastPosition[1] = p.y;
    lastPosition[2] = p.z;
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    out.u = in.u;
    out.v = in.v;
    float r = in.r * color.r;
    float g = in.g * color.g;
    float b = in.b * color.b;
    float a = in.a * color.a;
    out.color = (ChannelByte(a) << 24) | (ChannelByte(r) << 16) | (ChannelByte(g) << 8) | ChannelByte(b);
}

bool Graphics::StandartShader::AcceptTriangle(const Vesk::TriVertex&, const Vesk::TriVertex&,
                                              const Vesk::TriVertex&)
{
    return true;
}
