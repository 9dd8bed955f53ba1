// The Direct3D stand-in's rasteriser: clips transformed-and-lit primitives to the viewport,
// walks their pixels and runs each through the fixed-function pipeline that the device's states
// describe (texture stage 0, specular, alpha test, depth test, blending), writing into the render
// target's memory. Only the device uses it, under the stand-in's lock.
#pragma once

#include "platform/direct3d/Direct3D.h"
#include "platform/direct3d/RasterKernels.h"
#include "platform/direct3d/TexelRows.h"
#include "platform/direct3d/TriangleRaster.h"
#include "platform/directdraw/DirectDrawObjects.h"

#include <cstdint>
#include <vector>

namespace Platform::Direct3DImpl
{

// Everything a draw reads of the device.
struct PipelineState
{
    DWORD renderStates[kD3DRenderStateCount] = {};
    DWORD stageStates[kD3DMaxTextureStages][kD3DTextureStageStateCount] = {};
    DirectDrawImpl::SurfaceObject* target = nullptr;
    DirectDrawImpl::SurfaceObject* depth = nullptr;   // the target's depth buffer, or none
    DirectDrawImpl::SurfaceObject* texture = nullptr; // stage 0's, or none
    D3DVIEWPORT7 viewport;
};

// The states' values when a device is made.
void SetDefaultStates(PipelineState& state);

class Rasterizer
{
public:
    // Takes the state for the draws that follow, which reads it where it is: it must stay as it
    // is until they are done. Fails when the state cannot be drawn with (an operation or stage
    // the stand-in lacks), with the result to report.
    HRESULT Begin(const PipelineState& state) { return Begin(state, state.texture); }
    // The same with stage 0's texture given apart (the state's own is not read).
    HRESULT Begin(const PipelineState& state, DirectDrawImpl::SurfaceObject* texture);

    void Triangle(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c);
    void Line(const D3DTLVERTEX& a, const D3DTLVERTEX& b);
    void Point(const D3DTLVERTEX& a);

private:
    // A vertex as the clipper and the walkers see it: every attribute a float.
    struct Vertex
    {
        float x, y, z;
        float da, dr, dg, db; // diffuse, 0..255
        float sa, sr, sg, sb; // specular
        float u, v;
    };
    static constexpr int kAttributes = 11; // after x and y
    static constexpr int kMaxSpan = 256;

    // One mip-map level of the texture, decoded to 0xAARRGGBB, with its row bounds.
    struct Level
    {
        const std::uint32_t* texels = nullptr;
        int width = 0;
        int height = 0;
        const TexelRowBounds* bounds = nullptr;
    };

    // Per-pixel inputs of a run of pixels along one row.
    struct Span
    {
        int count = 0;
        std::uint32_t diffuse[kMaxSpan];
        std::uint32_t specular[kMaxSpan];
        std::int64_t u[2][kMaxSpan]; // 16.16 texel positions in the one or two levels sampled
        std::int64_t v[2][kMaxSpan];
        std::uint32_t z[kMaxSpan]; // 0..65535
    };

    static Vertex ToVertex(const D3DTLVERTEX& v);
    static Vertex Lerp(const Vertex& a, const Vertex& b, float t);
    // Clips a polygon to the pixel centres of the viewport; returns the vertex count left.
    int ClipToViewport(Vertex* polygon, int count) const;
    void FillTriangle(const Vertex& a, const Vertex& b, const Vertex& c, std::uint32_t flatDiffuse,
                      std::uint32_t flatSpecular);
    // Picks the levels and their weight for a triangle whose texture coordinates change by these
    // amounts a pixel (in units of the whole texture).
    void ChooseLevels(double dudx, double dvdx, double dudy, double dvdy);
    std::uint32_t Sample(int which, std::int64_t u, std::int64_t v) const;
    void ShadeSpan(int x, int y, Span& span);
    // ShadeSpan for one level of an 8-8-8 target, texture times diffuse, blended by its alpha.
    template <bool Linear> void BlendSpan(std::uint32_t* pixels, const Span& span) const;
    std::uint32_t Combine(std::uint32_t texel, std::uint32_t diffuse, std::uint32_t specular) const;
    // A row kernel that writes a row of one colour as ShadeSpan would in the state taken, or none.
    using RowKernel = void (*)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m);
    RowKernel ChooseRowKernel();
    // Finds the samples of n pixels of a row (NearestTexelRow or FilteredTexelRow).
    using TexelRowFetch = TexelRun (*)(const TexelSource& t, std::int64_t u, std::int64_t du, std::int64_t v,
                                       std::int64_t dv, int n, TexelRowScratch& scratch);
    // The samples of a triangle's rows in one texture level, as ShadeSpan's pixels take them.
    struct RowSampler
    {
        TexelSource texels;
        RasterPlane u, v;
        double scaleU = 0.0, scaleV = 0.0;
        std::int64_t stepU = 0, stepV = 0;
        bool textured = false;
        TexelRowScratch scratch;

        // The n samples from skip pixels past x on, from the planes' value at x.
        TexelRun Row(int x, int y, int skip, int n, TexelRowFetch fetch)
        {
            std::int64_t uu = 0, vv = 0;
            if (textured)
            {
                uu = RoundToInt64(u.At(x, y) * scaleU) + skip * stepU;
                vv = RoundToInt64(v.At(x, y) * scaleV) + skip * stepV;
            }
            return fetch(texels, uu, stepU, vv, stepV, n, scratch);
        }
    };
    // The rows of a triangle in one colour, top to bottom (cut to the viewport and the scissor),
    // written by the row kernel from the samplers' texels.
    void KernelRows(const RasterTriangle& tri, int top, int bottom, RowSampler* samplers,
                    std::uint32_t colour, bool filtered);
    // The level's texels as 0xAARRGGBB, row after row: its own pixels where it holds them so,
    // else its decoded copy.
    const std::uint32_t* Decode(DirectDrawImpl::SurfaceObject* level);

    const PipelineState* mState = nullptr;
    // The viewport's pixel rectangle, cut to the target.
    int mLeft = 0, mTop = 0, mRight = -1, mBottom = -1;
    bool mTextured = false;
    std::vector<Level> mLevels;
    // The levels sampled by the current triangle: one, or two blended by mLevelWeight (0..256).
    int mLevelA = 0;
    int mLevelB = 0;
    std::uint32_t mLevelWeight = 0;
    bool mLinear = false;
    bool mTwoLevels = false;
    DWORD mAddressU = D3DTADDRESS_WRAP;
    DWORD mAddressV = D3DTADDRESS_WRAP;
    RowKernel mRowKernel = nullptr;
    // The stage's colour operation when it adds or selects the diffuse colour (none: modulate).
    const TexelColourOp* mColourOp = nullptr;
    // The two levels' samples of a row, their mix, and the samples with the colour applied.
    std::uint32_t mLevelRows[4][kMaxSpan + 1];
};

} // namespace Platform::Direct3DImpl
