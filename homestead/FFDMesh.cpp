// The wobble mesh: its nodes, weights, update, deformation and drawing.
#include "homestead/FFDMesh.h"

#include "engine/render/Graphics.h"
#include "graphics/images/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr float kStep = 0.01f;

} // namespace

// The order is fixed: nodes, their shift, then vertices, since the weights are measured from the
// nodes' final base points. Without a picture both sizes are 0 and the whole mesh falls on one
// point.
FFDMesh::FFDMesh(Vesk::Image* picture, bool shift) : image(picture)
{
    const double w = picture != nullptr ? picture->mWidth : 0.0;
    const double h = picture != nullptr ? picture->mHeight : 0.0;
    // The nodes, a third of the picture apart, the last column and row exactly on its edge.
    for (int i = 0; i < kMeshNodeColumns; ++i)
    {
        List<FFDNode> column;
        for (int j = 0; j < kMeshNodeRows; ++j)
        {
            FFDNode node;
            node.baseX = i == kMeshNodeColumns - 1 ? w : w * i * (1.0 / 3.0);
            node.baseY = j == kMeshNodeRows - 1 ? h : h * j * (1.0 / 3.0);
            node.xGradient.mode = kGradientLinear;
            node.yGradient.mode = kGradientLinear;
            // Value 0 at position 0 is the rest key that AddSwingKeys builds on; its own first key
            // comes only at 0.25.
            node.xGradient.AddKey(0.0f, 0.0f);
            node.yGradient.AddKey(0.0f, 0.0f);
            column.Add(node);
        }
        nodes.Add(column);
    }
    // Shifted, the third row of nodes moves up onto the second, in every column but the last.
    if (shift)
    {
        // For a picture 90 high the third row goes from 60 to 30, while the last column keeps its
        // node at 60.
        for (int i = 0; i < kMeshNodeColumns - 1; ++i)
            nodes[i][2].baseY = nodes[i][1].baseY;
    }
    // The vertices with their weights.
    for (int a = 0; a < kMeshVertColumns; ++a)
    {
        List<Vert> column;
        List<Vertex> drawn;
        for (int b = 0; b < kMeshVertRows; ++b)
        {
            Vert vert;
            vert.rest.u = a == kMeshVertColumns - 1 ? 1.0f : a * 0.25f;
            vert.rest.v = b == kMeshVertRows - 1 ? 1.0f : b * 0.125f;
            vert.rest.x = static_cast<float>(w * vert.rest.u);
            vert.rest.y = static_cast<float>(h * vert.rest.v);
            vert.weights = WeightsAt(vert.rest.x, vert.rest.y);
            column.Add(vert);
            // The copy carries u and v as well. Deform later overwrites only x and y, so a vertex
            // keeps its spot of the picture.
            drawn.Add(vert.rest);
        }
        verts.Add(column);
        vertices.Add(drawn);
    }
    Deform();
}

// Weights fall with the cube of closeness and are scaled to add up to 1. Distances 1, 2, 2, 3 and
// 4 give shares 0.75, 0.5, 0.5, 0.25 and 0; cubed and divided by their sum they become about 0.61,
// 0.18, 0.18, 0.02 and 0. The farthest of the five sets the reach and, unless its distance is 0,
// has no pull itself.
List<FFDMesh::Node> FFDMesh::WeightsAt(double x, double y) const
{
    std::vector<Node> all;
    all.reserve(kMeshNodeColumns * kMeshNodeRows);
    for (int i = 0; i < nodes.Count(); ++i)
    {
        for (int j = 0; j < nodes[i].Count(); ++j)
        {
            const double dx = x - nodes[i][j].baseX;
            const double dy = y - nodes[i][j].baseY;
            all.push_back(Node{i, j, static_cast<float>(std::sqrt(dx * dx + dy * dy))});
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const Node& l, const Node& r) { return l.value < r.value; });
    if (all.size() > static_cast<std::size_t>(kMeshWeights))
        all.resize(kMeshWeights);
    List<Node> out;
    if (all.empty())
        return out;
    const float dmax = all.back().value;
    float sum = 0.0f;
    for (Node& node : all)
    {
        // A picture of no size puts every node on the vertex: all weigh alike.
        const float share = dmax > 0.0f ? 1.0f - node.value / dmax : 1.0f;
        node.value = share * share * share;
        sum += node.value;
    }
    for (Node& node : all)
    {
        // If all five lie equally far off, the shares and their sum are 0; the weights then stay 0
        // and the point does not move.
        node.value = sum > 0.0f ? node.value / sum : 0.0f;
        out.Add(node);
    }
    return out;
}

void FFDMesh::AddSwingKeys(Gradient<float>& gradient, float there, float back)
{
    gradient.AddKey(there, 0.25f, kGradientSine);
    gradient.AddKey(0.0f, 0.5f, kGradientSineInverse);
    gradient.AddKey(back, 0.75f, kGradientSine);
    gradient.AddKey(0.0f, 1.0f, kGradientSineInverse);
}

void FFDMesh::Update()
{
    phase += speed * kStep;
    // The test on period keeps a period of 0 from looping forever. At speed 1 and period 1 a cycle
    // takes about 100 updates.
    while (period > 0.0f && phase > period)
        phase -= period;
    for (int i = 0; i < nodes.Count(); ++i)
    {
        for (int j = 0; j < nodes[i].Count(); ++j)
        {
            FFDNode& node = nodes[i][j];
            node.offsetX = node.xGradient.GetValue(phase);
            node.offsetY = node.yGradient.GetValue(phase);
        }
    }
}

void FFDMesh::Deform()
{
    for (int a = 0; a < verts.Count(); ++a)
    {
        for (int b = 0; b < verts[a].Count(); ++b)
        {
            const Vert& vert = verts[a][b];
            // Starts from the rest position, not the last drawn one, so offsets do not pile up
            // from frame to frame.
            double x = vert.rest.x;
            double y = vert.rest.y;
            for (int k = 0; k < vert.weights.Count(); ++k)
            {
                const Node& weight = vert.weights[k];
                x += weight.value * nodes[weight.column][weight.row].offsetX;
                y += weight.value * nodes[weight.column][weight.row].offsetY;
            }
            vertices[a][b].x = static_cast<float>(x);
            vertices[a][b].y = static_cast<float>(y);
        }
    }
    int n = 0;
    // The 4 by 8 cells of two triangles give 64 triangles and 192 vertices, exactly the array's
    // size, so the mesh constants must change together.
    for (int a = 0; a < kMeshVertColumns - 1; ++a)
    {
        for (int b = 0; b < kMeshVertRows - 1; ++b)
        {
            triangles[n++] = vertices[a][b];
            triangles[n++] = vertices[a + 1][b];
            triangles[n++] = vertices[a + 1][b + 1];
            triangles[n++] = vertices[a][b];
            triangles[n++] = vertices[a + 1][b + 1];
            triangles[n++] = vertices[a][b + 1];
        }
    }
}

void FFDMesh::Draw(Graphics* g)
{
    Deform();
    if (g != nullptr && image != nullptr)
        g->DrawVertices(image, triangles.data(), kMeshTriangles);
}

FPoint* FFDMesh::MapPoint(FPoint* out, const FPoint& point) const
{
    if (out == nullptr)
        return out;
    // The weights are found afresh on each call, and the offsets are those of the last Update, so
    // no Deform is needed first. out may be the same object as point, because it is written last.
    const List<Node> weights = WeightsAt(point.x, point.y);
    double x = point.x;
    double y = point.y;
    for (int k = 0; k < weights.Count(); ++k)
    {
        x += weights[k].value * nodes[weights[k].column][weights[k].row].offsetX;
        y += weights[k].value * nodes[weights[k].column][weights[k].row].offsetY;
    }
    *out = FPoint(x, y);
    return out;
}
