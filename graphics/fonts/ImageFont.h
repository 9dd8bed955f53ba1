// The layered image font: glyphs come from the layers of a shared FontData. A font has a point
// size, a scale and a set of tags; from them it picks its active layers, scales their glyph
// images into strips when needed and takes its metrics from them. Each character is drawn once
// per active layer; the glyphs are queued with a draw order into 256 buckets and drawn bucket by
// bucket, each with its layer's colour arithmetic and draw mode.
#pragma once

#include "graphics/base/Color.h"
#include "graphics/fonts/CharTable.h"
#include "graphics/fonts/Font.h"

#include <list>
#include <string>
#include <vector>

namespace Vesk
{

class FontData;
class FontLayer;
class Image;
class VeskAppBase;

// One layer in use at the font's current settings.
class ActiveFontLayer
{
public:
    ActiveFontLayer(FontLayer* baseLayer, int charCount);
    // Shares the base layer; an owned strip is copied, so that each copy owns its own.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    // The rectangle of a character code in the scaled image (empty for a code the layer never
    // wrote), null outside the table.
    const Rect<int>* GetScaledRect(int code) const;

    FontLayer* mBaseFontLayer;     // colours, offsets, metrics and orders come from it
    Image* mScaledImage = nullptr; // the layer's own image, or a strip made for this font
    bool mOwnsImage = false;       // true for a made strip
    CharTable<Rect<int>> mScaledCharImageRects;
    int mCharCount;
};

// The glyph draws one font draw queues; kept in a process-wide pool.
struct RenderCommand
{
    Image* mImage = nullptr;
    int mDestX = 0;
    int mDestY = 0;
    Rect<int> mSrcRect;
    int mDrawMode = -1; // -1 keeps the context's mode
    Color mColor;
    RenderCommand* mNext = nullptr; // the next command of the same bucket
};

// The pool size and the number of order buckets.
inline constexpr int kRenderCommandPoolSize = 4096;
inline constexpr int kRenderBucketCount = 256;

// Shared by every draw of every image font and guarded by gFontLock.
extern RenderCommand gRenderCommandPool[kRenderCommandPoolSize];
extern RenderCommand* gRenderBucketFirst[kRenderBucketCount];
extern RenderCommand* gRenderBucketLast[kRenderBucketCount];

class ImageFont : public Font
{
public:
    // A font on a description file.
    ImageFont(VeskAppBase* app, const std::string& fontDescFileName);
    // A font on a width file over the image.
    ImageFont(Image* fontImage, const std::string& fontDescFileName);
    // Shares the font data; copies the settings and, when current, the active layers.
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int StringWidth(const WString& text) override;
    int CharWidth(char16_t c) override;
    int CharWidthAfter(char16_t c, char16_t previous) override;
    void DrawString(Graphics* g, int x, int y, const WString& text, const Color& color,
                    const Rect<int>& clip) override;
    Font* Duplicate() override;

    virtual void RebuildActiveLayers();
    // Draws the text with its baseline at y; with a list, the area of every queued glyph is
    // appended to it; with a width result, the pen's advance is stored there.
    virtual void DrawStringLayered(Graphics* g, int x, int y, const WString& text, const Color& color,
                                   const Rect<int>& clip, std::list<Rect<int>>* drawnAreas, int* width);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    // False when the tag (any case) is already there.
    virtual bool AddTag(const WString& tag);
    virtual bool RemoveTag(const WString& tag);
    virtual bool HasTag(const WString& tag);
    // The named definition of the description flattened to one string; empty when undefined.
    virtual WString GetDefineString(const WString& name);
    // Rebuilds the active layers when a setting changed since they were built.
    virtual void PrepareLayers();
    // The code of a character in the font's character tables: the character itself in a 16-bit
    // font; in an 8-bit one the byte it was written as, or '?' when it has none.
    int CharCode(char16_t c) const;

    FontData* mFontData;
    int mPointSize = 0;
    std::vector<WString> mTagVector; // upper case
    bool mActiveListValid = true;
    std::list<ActiveFontLayer> mActiveLayerList;
    double mScale = 1.0;

private:
    // The settings and layers of freshly loaded font data (a failed load gives no layers).
    void TakeLoadedData();
};

} // namespace Vesk
