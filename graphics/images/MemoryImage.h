// A picture held in memory in up to four forms: 32-bit ARGB pixels (with a guard word after
// the last one), a palette form of at most 256 colours, a premultiplied form packed in the
// display's pixel format, and run tables that let blitters copy or skip whole runs. Derived
// forms are made on demand and dropped whenever the pixels change. The image draws into its
// own ARGB pixels in software.
#pragma once

#include "graphics/images/Image.h"
#include "platform/direct3d/TexelRows.h"

#include <cstdint>
#include <memory>

namespace Vesk
{

class D3DInterface;
class NativeDisplay;
class VeskAppBase;

// The word stored after the last pixel of every ARGB array.
inline constexpr std::uint32_t kBitsGuardWord = 0x4BEEFADE;

// Texture format flags that the resource manifest sets on an image.
inline constexpr int kTextureFormatMinSubdivide = 1;
inline constexpr int kTextureFormatA4R4G4B4 = 4;
inline constexpr int kTextureFormatA8R8G8B8 = 8;

// Classes of the normal run table (alpha 0, alpha 255, anything between).
inline constexpr std::uint8_t kRunTransparent = 0;
inline constexpr std::uint8_t kRunOpaque = 1;
inline constexpr std::uint8_t kRunPartial = 2;

class MemoryImage : public Image
{
public:
    // Registers with the process-wide application (none when there is none).
    MemoryImage();
    explicit MemoryImage(VeskAppBase* app);
    MemoryImage(const MemoryImage& other);
    ~MemoryImage() override;

    // Drawing in software (the coordinates are the caller's to keep inside this image; what
    // lies outside it is not drawn).
    void FillRect(const Rect<int>& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect<int>& rect) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineSmooth(double startX, double startY, double endX, double endY, const Color& color,
                        int drawMode) override;
    void Blit(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color,
              int drawMode) override;
    void BlitAtFloat(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                     const Color& color, int drawMode) override;
    void BlitRotated(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                     const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    void BlitStretched(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                       const Rect<int>& clip, const Color& color, int drawMode, bool fastStretch) override;
    // Spans blended in the colour through a coverage mask (one byte a pixel, rows of
    // coverWidth bytes, its corner at (coverX, coverY)); the draw mode is not used.
    void FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                               const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                               int coverHeight) override;
    // Matrix and triangle draws go through the software triangle pipeline.
    void BlitWithMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect<int>& clip,
                        const Color& color, int drawMode, const Rect<int>& srcRect,
                        int textureFilter) override;
    void BlitTriangles(Image* texture, const TriVertex* vertices, int triangleCount, const Rect<int>& clip,
                       const Color& color, int drawMode, float translateX, float translateY,
                       int textureFilter, int colorOp = 0) override;

    // The software triangle pipeline on this image's pixels. The source rectangle of a matrix
    // draw is centred on the origin before the matrix applies; (x, y) is where the origin goes.
    virtual void BlitWithMatrixSoftware(Image* source, float x, float y, const Matrix3& matrix,
                                        const Rect<int>& clip, const Color& color, int drawMode,
                                        const Rect<int>& srcRect, int textureFilter);
    virtual void BlitTrianglesSoftware(Image* texture, const TriVertex* vertices, int triangleCount,
                                       const Rect<int>& clip, const Color& color, int drawMode,
                                       float translateX, float translateY, int textureFilter,
                                       int colorOp = 0);
    // The same into any pixel buffer of a software triangle format (SwTriangles.h): the memory
    // images' own pixels and locked surfaces. The clip must lie inside the buffer.
    static void BlitMatrixToBits(Image* source, const Rect<int>& srcRect, float x, float y,
                                 const Matrix3& matrix, const Rect<int>& clip, const Color& color,
                                 void* pixels, int pitch, int format, int textureFilter,
                                 int drawMode = DRAWMODE_NORMAL);
    static void BlitTrianglesToBits(Image* texture, int triangleCount, const TriVertex* vertices,
                                    const Rect<int>& clip, const Color& color, void* pixels, int pitch,
                                    int format, float translateX, float translateY, int textureFilter,
                                    int drawMode = DRAWMODE_NORMAL, int colorOp = 0);

    // The stretch loops after clipping (shared with the display image): the clipped
    // destination rectangle and the source area it shows.
    void BlitStretchedSmooth(Image* source, const Rect<int>& clipped, const Rect<double>& area);
    void BlitStretchedFast(Image* source, const Rect<int>& clipped, const Rect<double>& area,
                           const Color& color);

    // The pixel forms.
    virtual std::uint32_t* GetPremultipliedBits(const NativeDisplay* display);
    virtual std::uint8_t* GetNormalRunTable();
    virtual std::uint8_t* GetAdditiveRunTable(const NativeDisplay* display);
    // What an untinted additive blit adds of each pixel: each colour channel times the pixel's
    // alpha, >> 8, under the pixel's own alpha (a table of 256 when a colour table exists).
    const std::uint32_t* GetAdditiveShares();
    // For each row the first and the last column that is not see-through, which the triangles'
    // rows are cut to; made from the pixels on first use, dropped with the run tables.
    const Platform::TexelRowBounds* GetTexelRowBounds();
    // The largest rectangle of texels whose alpha is 255 (empty when there is none, or when
    // neither a memory form nor the textures hold the pixels); found on first use, forgotten when
    // the pixels change. Where a draw shows these texels at full opacity, nothing drawn before it
    // shows through.
    virtual Rect<int> GetOpaqueArea();
    virtual void DropMemoryBits();
    // Lets the ARGB pixels go once textures made from them hold each one as it is (32-bit texels):
    // GetBits reads them back from the textures when they are asked for again. False when the
    // image keeps them (it has none, or another form, or no textures of its application's
    // display).
    virtual bool LeaveBitsToTextures();
    // Reads the pixels back from the renderer's textures where they are their only copy (before
    // the renderer lets them go); the pixels stay zero where the textures no longer show them.
    void TakeBitsFromTextures(D3DInterface& renderer);
    // Whether the textures hold the only copy of the pixels.
    bool BitsOnlyInTextures() const { return !mBits && !mColorTable && !mPremultipliedBits && mTextureData; }
    virtual void DropDerivedData();
    virtual void DropTextures();
    virtual void DropCaches();
    virtual void CommitBits();
    virtual void BitsChanged();
    virtual void CheckAlpha();
    virtual void DropDisplayData();
    virtual void Clear();
    virtual void SetBits(const std::uint32_t* bits, int width, int height, bool commitBits = true);
    virtual void Create(int width, int height);
    virtual std::uint32_t* GetBits();
    virtual void SetAlphaFlags(bool hasTransparency, bool hasPartialAlpha);
    virtual void SetPaletteBlit(bool allowed);
    virtual bool Palettize();

    int GetTextureFlags() const { return mTextureFlags; }
    // Stores the flags; a new value counts as a change of the pixels, so textures are rebuilt.
    int SetTextureFlags(int flags);

    int mTextureFlags = 0;
    std::unique_ptr<std::uint32_t[]> mBits; // width x height pixels, then the guard word
    int mBitsChangedCount = 0;
    // Tells this image from one made later at the same address (a copy gets its own too), so that
    // a record of what a frame drew never takes a new picture for the freed one it replaced.
    const std::uint64_t mSerial = NextSerial();
    void* mTextureData = nullptr; // the renderer's texture set; never copied
    int mTextureFormatFlags = 0;
    std::unique_ptr<std::uint32_t[]> mColorTable;  // 256 ARGB entries
    std::unique_ptr<std::uint8_t[]> mColorIndices; // width x height indices
    bool mForcedAlphaFlags = false;                // the next two flags were set by hand
    bool mHasTransparency = false;                 // some pixel has alpha 0
    bool mHasPartialAlpha = false;                 // some pixel has alpha strictly between 0 and 255
    bool mPaletteBlit = false;
    bool mDropBitsRequested = false;
    bool mPalettized = false;
    // 256 words when a colour table exists, else one word a pixel.
    std::unique_ptr<std::uint32_t[]> mPremultipliedBits;
    std::unique_ptr<std::uint8_t[]> mNormalRunTable;
    std::unique_ptr<std::uint8_t[]> mAdditiveRunTable;
    std::unique_ptr<std::uint32_t[]> mAdditiveShares; // laid out as the premultiplied form
    std::unique_ptr<Platform::TexelRowBounds> mTexelRowBounds;
    Rect<int> mOpaqueArea;
    bool mOpaqueAreaKnown = false;
    bool mAlphaStale = false;
    VeskAppBase* mApp = nullptr;

protected:
    // The additive blends' lookup: entry i is min(i, 255) for every sum of two channels.
    const std::uint8_t* SaturationTable() const;
    // The application's display, whose format the premultiplied form uses (none without one).
    const NativeDisplay* AppDisplay() const;

private:
    static std::uint64_t NextSerial();
    void FreeBits();
    // Zeroed unless the caller writes every pixel itself.
    void AllocateBits(bool zeroed = true);
    void NormalBlit(MemoryImage* source, int x, int y, const Rect<int>& srcRect, const Color& color);
    void AdditiveBlit(MemoryImage* source, int x, int y, const Rect<int>& srcRect, const Color& color);
    void PlotLinePixel(int x, int y, const Color& color, int drawMode);
    void BlendSmoothPixel(int x, int y, std::uint32_t color, int weight);
};

// Builds an exact palette of the pixels: false when they hold more than 256 distinct ARGB
// values. Table indices follow the order in which the colours first appear.
bool QuantizeColors(const std::uint32_t* bits, std::uint8_t* indices, int width, int height,
                    std::uint32_t* colorTable);

} // namespace Vesk
