// FFDMesh: makes a still picture wobble. A 4 x 4 grid of control nodes lies over the image,
// each with animated x and y offsets given by keys over one cycle; a finer 5 x 9 grid of
// vertices follows the nodes, each moved by a weighted sum of the offsets of its five nearest
// nodes; the picture is drawn as 64 triangles between the moved vertices. Single points can be
// moved the same way, so that things attached to the picture (a chimney's smoke) move with it.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/effects/Gradient.h"
#include "engine/render/Vertex.h"

#include <array>

class Graphics;

namespace Vesk
{
class Image;
}

inline constexpr int kMeshNodeColumns = 4;
inline constexpr int kMeshNodeRows = 4;
inline constexpr int kMeshVertColumns = 5;
inline constexpr int kMeshVertRows = 9;
inline constexpr int kMeshTriangles = 64;
inline constexpr int kMeshWeights = 5;

class FFDMesh
{
public:
    struct FFDNode
    {
        double offsetX = 0.0;
        double offsetY = 0.0;
        double baseX = 0.0;
        double baseY = 0.0;
        Gradient<float> xGradient;
        Gradient<float> yGradient;
    };
    // A node's share of a vertex: first the distance to its base, then its weight.
    struct Node
    {
        int column = 0;
        int row = 0;
        float value = 0.0f;
    };
    struct Vert
    {
        Vertex rest;
        List<Node> weights;
    };

    // With shift, the third row of the first three columns sits at the second row's height
    // (the buildings' pictures bend higher up).
    FFDMesh(Vesk::Image* image, bool shift);

    // Advances the phase by speed x 0.01 (a phase past the period wraps; one equal to it stays)
    // and takes every node's offsets from its gradients.
    void Update();
    // Deform, then the 64 triangles with the image, under the caller's transform.
    void Draw(Graphics* g);
    // Moves the vertices by the node offsets and rebuilds the triangle list.
    void Deform();
    // The point (image pixels) moved as a vertex there would be.
    FPoint* MapPoint(FPoint* out, const FPoint& point) const;
    // One swing over the cycle: out to `there` at a quarter (easing out), back to 0 at a half,
    // to `back` at three quarters, and home at the end (easing in).
    static void AddSwingKeys(Gradient<float>& gradient, float there, float back);

    List<List<Vert>> verts;
    List<List<Vertex>> vertices;
    std::array<Vertex, kMeshTriangles * 3> triangles{};
    // Not owned; a user may swap in another picture for one draw.
    Vesk::Image* image = nullptr;
    List<List<FFDNode>> nodes;
    float phase = 0.0f;
    float period = 1.0f;
    float speed = 1.0f;

private:
    // The five nearest nodes' normalised weights for a point at (x, y).
    List<Node> WeightsAt(double x, double y) const;
};
