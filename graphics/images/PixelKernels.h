// The inner loops of the software blitters, one row at a time, behind a table of functions:
// the plain C++ loops are the reference, and the SSE2 and AVX2 forms of each give exactly
// their pixels. The table in use is chosen once, at the first draw, from what the processor
// can do; HM_SIMD=scalar|sse2|avx2 in the environment forces a level (never above the
// processor's), so that every level can be run through the whole program and its tests.
#pragma once

#include "platform/system/Simd.h"

#include <cstddef>
#include <cstdint>

namespace Vesk
{

using Platform::BestSimdLevel;
using Platform::SimdLevel;
using Platform::SimdLevelName;

// The share that the additive blit of a memory image adds of each source channel.
enum class AddShare
{
    kPlain,     // the channel as it is (source without partial alpha, no tint)
    kAlpha,     // times the pixel's alpha
    kTint,      // times the tint's factor for the channel
    kTintAlpha, // times the tint's factor, then the pixel's alpha
};

// One channel of a 16-bit surface layout: its mask, the shift of its lowest bit, and its width.
struct Field16
{
    std::uint32_t mask;
    int shift;
    int bits;
};

struct Layout16
{
    Field16 red, green, blue;
};

// The horizontal taps of the smooth stretch when it enlarges: destination column j mixes source
// columns first[j] and second[j] of a row with weights weight[j] and 257 - weight[j].
struct StretchTaps
{
    const int* first;
    const int* second;
    const std::uint16_t* weight;
};

struct PixelKernels
{
    SimdLevel level;

    // ---- Memory images: 0xAARRGGBB words with straight alpha ----

    // The over blend of one colour (alpha 1 to 254) onto every pixel.
    void (*fillOver)(std::uint32_t* d, int n, std::uint32_t color);
    // Onto opaque pixels, each source pixel mixed with its own alpha; the result is opaque.
    void (*mixOpaque)(std::uint32_t* d, const std::uint32_t* s, int n);
    // The over blend of each source pixel by its own alpha; alpha 0 leaves the pixel.
    void (*blendOver)(std::uint32_t* d, const std::uint32_t* s, int n);
    // The same, quicker where no source alpha is 0 or 255 and the destination has alpha.
    void (*blendOverPartial)(std::uint32_t* d, const std::uint32_t* s, int n);
    // The same for the samples row[columns[j]] of a stretch (a row of rowLength pixels).
    void (*blendOverColumns)(std::uint32_t* d, const std::uint32_t* row, int rowLength, const int* columns,
                             int n);
    // The same with the source alpha scaled by the colour's alpha and the channels by a grey
    // level, or by three channel factors.
    void (*blendOverGrey)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t alpha,
                          std::uint32_t grey);
    void (*blendOverTint)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t alpha,
                          std::uint32_t red, std::uint32_t green, std::uint32_t blue);
    // Saturating sums of each channel and the source's share; the destination keeps its alpha.
    void (*addBlit)(std::uint32_t* d, const std::uint32_t* s, int n, AddShare share, std::uint32_t red,
                    std::uint32_t green, std::uint32_t blue);
    // The untinted blit of a source row with the same row of the source's normal run table (at
    // each pixel the number of pixels from it on of its kind: alpha 0, 255 or between): onto
    // opaque pixels, opaque source pixels copied, clear ones leaving the pixel and the others
    // mixed by their own alpha into opaque pixels; onto any pixels, the over blend. below is the
    // distance from a pixel of d to the one under it in the row the caller draws next (0:
    // none), whose lines under the drawn runs are fetched meanwhile; it changes no pixel.
    void (*blitOntoOpaque)(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* runs, int n,
                           std::ptrdiff_t below);
    void (*blitOver)(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* runs, int n,
                     std::ptrdiff_t below);

    // The smooth stretch: the horizontal taps into four 16-bit sums a column (blue, green, red,
    // alpha); two rows of those mixed by g and 256 - g into filtered pixels (each channel the
    // sum >> 16); filtered pixels composed over the destination by their alpha.
    void (*stretchTaps)(std::uint16_t* sums, const std::uint32_t* row, int rowLength, const StretchTaps& taps,
                        int n);
    void (*mixSumRows)(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower,
                       std::uint32_t g, int n);
    void (*composeFiltered)(std::uint32_t* d, const std::uint32_t* s, int n);

    // ---- Locked surfaces: 32-bit words with 8-bit channels in the low 24 bits ----

    // Each channel times f / 256 plus the colour word s.
    void (*surfaceFill32)(std::uint32_t* d, int n, std::uint32_t s, std::uint32_t f);
    // Each channel plus its byte of k, saturating; the top byte cleared.
    void (*surfaceAddFill32)(std::uint32_t* d, int n, std::uint32_t k);
    // Premultiplied words over the pixels (white), and added (white, or each byte's share of p
    // scaled by the byte of `tint` at its place).
    void (*surfaceBlend32)(std::uint32_t* d, const std::uint32_t* p, int n);
    void (*surfaceAdd32)(std::uint32_t* d, const std::uint32_t* p, int n);
    void (*surfaceAdd32Tint)(std::uint32_t* d, const std::uint32_t* p, int n, std::uint32_t tint);
    // Grey tint: opaque words scaled by k, or blended with the pixel by 256 - (A x alpha) / 255.
    void (*surfaceGrey32)(std::uint32_t* d, const std::uint32_t* p, int n, std::uint32_t k,
                          std::uint32_t alpha, bool opaque);
    // Words copied; with skipClear those whose alpha byte is 0 are left out.
    void (*surfaceCopy32)(std::uint32_t* d, const std::uint32_t* p, int n, bool skipClear);

    // ---- Locked surfaces: 16-bit pixels ----

    void (*surfaceFill16)(std::uint16_t* d, int n, std::uint32_t s, std::uint32_t f, const Layout16& layout);
    void (*surfaceAddFill16)(std::uint16_t* d, int n, const Layout16& layout, std::uint32_t kr,
                             std::uint32_t kg, std::uint32_t kb);
    // The white blend of the spread layouts (5-6-5, 5-5-5) with 5-bit factors.
    void (*surfaceBlendSpread16)(std::uint16_t* d, const std::uint32_t* p, int n, const Layout16& layout);
    // Tints on any layout (tr, tg, tb the channels' factors; each 256 = none).
    void (*surfaceAdd16)(std::uint16_t* d, const std::uint32_t* p, int n, const Layout16& layout,
                         std::uint32_t tr, std::uint32_t tg, std::uint32_t tb, bool tinted);
    void (*surfaceGreySpread16)(std::uint16_t* d, const std::uint32_t* p, int n, const Layout16& layout,
                                std::uint32_t k, std::uint32_t alpha, bool opaque);
    void (*surfaceCopy16)(std::uint16_t* d, const std::uint32_t* p, int n, bool skipClear);
    // The general tint of 16- and 32-bit surfaces with the surface's masks.
    void (*surfaceTint32)(std::uint32_t* d, const std::uint32_t* p, int n, const std::uint32_t* masks,
                          const std::uint32_t* factors, std::uint32_t alpha, bool opaque);
    void (*surfaceTint16)(std::uint16_t* d, const std::uint32_t* p, int n, const std::uint32_t* masks,
                          const std::uint32_t* factors, std::uint32_t alpha, bool opaque);

};

// The table in use: chosen on the first call, then kept.
const PixelKernels& Kernels();
// The table of one level, for tests and benchmarks; null when the processor cannot run it.
const PixelKernels* KernelsFor(SimdLevel level);

// The tables of each level (the vector ones are built in their own files, with their own
// instruction sets).
const PixelKernels& ScalarKernels();
const PixelKernels& Sse2Kernels();
const PixelKernels& Avx2Kernels();

} // namespace Vesk
