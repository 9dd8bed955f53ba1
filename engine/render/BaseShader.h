// BaseShader: what the engine's drawing context runs every corner through. Begin takes what the
// shader needs from the context once per draw; ProcessVertex maps one input vertex to the
// triangle vertex the framework draws; AcceptTriangle may drop a processed triangle (asked by
// Graphics::DrawVertices only).
#pragma once

class Graphics;
struct Vertex;

namespace Vesk
{
struct TriVertex;
}

class BaseShader
{
public:
    virtual void Begin(Graphics& context) = 0;
    virtual void ProcessVertex(const Vertex& in, Vesk::TriVertex& out) = 0;
    virtual bool AcceptTriangle(const Vesk::TriVertex& a, const Vesk::TriVertex& b,
                                const Vesk::TriVertex& c) = 0;

protected:
    // Shaders are owned by their concrete type, never deleted through this interface.
    ~BaseShader() = default;
};
