// The layered image font: choosing and scaling the active layers, measuring, and the bucketed
// glyph draw over the process-wide command pool.
#include "graphics/fonts/ImageFont.h"

#include "framework/util/CriticalSection.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/GraphicsGlobals.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>
#include <utility>

namespace Vesk
{

// Turns text into glyph draws from the layers of a shared FontData. Changing a setting only marks
// the active layer list stale; the next measure or draw rebuilds it, choosing layers by point size
// and tags and making scaled glyph strips where needed. Drawing has two phases under gFontLock:
// one command per character and layer is taken from the pool and linked into a bucket by its
// order, then the buckets are drawn from lowest to highest. The commands hold plain image
// pointers, so the active layers must stay unchanged between the two phases.
RenderCommand gRenderCommandPool[kRenderCommandPoolSize];
RenderCommand* gRenderBucketFirst[kRenderBucketCount];
RenderCommand* gRenderBucketLast[kRenderBucketCount];

namespace
{

// A glyph's order o falls into bucket o + 128, clamped to the buckets.
constexpr int kOrderBucketOffset = 128;
constexpr int kChannelMax = 255;
// The character tables of an 8-bit font hold this many codes.
constexpr int kEightBitCodes = 256;
// What an 8-bit font draws for a character it has no code for.
constexpr int kUnrepresentableCode = '?';

// The record of a character the layer's table does not hold: no glyph, no width.
const FontLayer::CharData kNoCharData;
// Source rectangle for a code outside the scaled table: its command is still queued, but with no
// area.
const Rect<int> kNoRect;

// The comparison is exact, so both sides must already be upper case; the font's tags and the
// layers' tags are stored that way.
bool Contains(const std::vector<WString>& tags, const WString& tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Whether a layer takes part at the font's point size and tags.
bool LayerIsActive(const FontLayer& layer, int pointSize, const std::vector<WString>& fontTags)
{
    // Both limits are inclusive: with a range of 10 to 20, sizes 10 and 20 take part while 9 and
    // 21 do not.
    if (pointSize < layer.mMinPointSize)
        return false;
    if (layer.mMaxPointSize != -1 && pointSize > layer.mMaxPointSize)
        return false;
    // All required tags must be set on the font, whereas a single excluded tag is enough to drop
    // the layer. A layer without tags depends on the point size alone.
    for (const WString& tag : layer.mRequiredTags)
        if (!Contains(fontTags, tag))
            return false;
    for (const WString& tag : fontTags)
        if (Contains(layer.mExcludedTags, tag))
            return false;
    return true;
}

const FontLayer::CharData& RecordOf(const FontLayer& layer, int code)
{
    const FontLayer::CharData* record = layer.GetCharData(code);
    return record != nullptr ? *record : kNoCharData;
}

int ScaledValue(int value, double ratio)
{
    // The cast cuts toward zero: 15 at a ratio of 0.5 gives 7, and -3 gives -1.
    return static_cast<int>(value * ratio);
}

// One channel of a glyph's colour: the text colour times the layer's multiplier, plus its adder.
int GlyphChannel(int multiplier, int textChannel, int adder)
{
    // The product is divided before the adder goes in. A multiplier of 255 keeps the text's
    // channel, so 200 stays 200; a multiplier of 128 gives 25600 / 255 = 100. With an adder of 80,
    // 200 becomes 280 and is capped at 255.
    int value = multiplier * textChannel / kChannelMax + adder;
    return value >= kChannelMax ? kChannelMax : value;
}

} // namespace

// ---- ActiveFontLayer ----

ActiveFontLayer::ActiveFontLayer(FontLayer* baseLayer, int charCount)
    : mBaseFontLayer(baseLayer), mScaledCharImageRects(static_cast<std::size_t>(charCount)),
      mCharCount(charCount)
{
}

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer), mScaledImage(other.mScaledImage), mOwnsImage(other.mOwnsImage),
      mScaledCharImageRects(other.mScaledCharImageRects), mCharCount(other.mCharCount)
{
    // The initialiser has copied only the pointer. An owned strip needs a copy of its own, or both
    // destructors would delete the same image. The cast holds because RebuildActiveLayers sets
    // mOwnsImage only for a MemoryImage it has made.
    if (mOwnsImage && mScaledImage != nullptr)
        mScaledImage = new MemoryImage(*static_cast<MemoryImage*>(mScaledImage));
}

ActiveFontLayer::~ActiveFontLayer()
{
    // An image borrowed from the layer is left alone; only a strip made for this font is deleted.
    if (mOwnsImage)
        delete mScaledImage;
}

const Rect<int>* ActiveFontLayer::GetScaledRect(int code) const
{
    return code >= 0 && code < static_cast<int>(mScaledCharImageRects.size())
               ? &std::as_const(mScaledCharImageRects)[code]
               : nullptr;
}

// ---- ImageFont ----

ImageFont::ImageFont(VeskAppBase* app, const std::string& fontDescFileName) : mFontData(new FontData)
{
    // This reference is the font's own, given back by the destructor; Release deletes the data
    // with the last one.
    mFontData->AddRef();
    mFontData->Load(app, fontDescFileName);
    TakeLoadedData();
}

ImageFont::ImageFont(Image* fontImage, const std::string& fontDescFileName) : mFontData(new FontData)
{
    mFontData->AddRef();
    mFontData->LoadLegacy(fontImage, fontDescFileName);
    TakeLoadedData();
}

// Shared last step of both loading constructors. If the data did not initialise, the rebuild
// returns at once and the font stays usable with an empty layer list.
void ImageFont::TakeLoadedData()
{
    mPointSize = mFontData->mDefaultPointSize;
    // This runs during construction, so the virtual call reaches ImageFont's own version even when
    // a derived class overrides it.
    RebuildActiveLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mPointSize(other.mPointSize), mTagVector(other.mTagVector),
      mActiveListValid(other.mActiveListValid), mScale(other.mScale)
{
    mFontData->AddRef();
    // A stale list is not worth copying: the new font then starts with an empty one, and its
    // copied flag makes the first PrepareLayers build it.
    if (other.mActiveListValid)
        for (const ActiveFontLayer& active : other.mActiveLayerList)
            mActiveLayerList.emplace_back(active);
}

ImageFont::~ImageFont()
{
    // The active layers point at layers and images held by the font data, so they go before the
    // reference that keeps that data alive.
    mActiveLayerList.clear();
    mFontData->Release();
}

Font* ImageFont::Duplicate()
{
    // The caller owns the new font.
    return new ImageFont(*this);
}

int ImageFont::CharCode(char16_t c) const
{
    // More than 256 codes marks a 16-bit font, where the character is its own code. In an 8-bit
    // font U+00E9 stays 233, while U+20AC becomes '?'.
    if (mFontData->GetCharacterCount() > kEightBitCodes)
        return c;
    // An 8-bit font's tables are indexed by the byte values of its file, which the description
    // reader widened one to one; a character keeps that value, read unsigned, and one beyond
    // the 8-bit range has none.
    return c < kEightBitCodes ? c : kUnrepresentableCode;
}

// Walks the layers in creation order, gives each active one an image and a rectangle table at the
// current size, and merges their metrics. Callers normally come through PrepareLayers, which also
// sets the valid flag; this method does not.
void ImageFont::RebuildActiveLayers()
{
    if (!mFontData->mInitialized)
        return;
    // Clearing also deletes the strips owned by the old entries.
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;
    // The first active layer sets the padding and the line spacing offset outright. Compared with
    // the initial 0, the smallest padding could never rise above 0, nor the largest offset fall
    // below it.
    bool first = true;
    const int charCount = mFontData->GetCharacterCount();

    for (FontLayer& layer : mFontData->mFontLayerList)
    {
        if (!LayerIsActive(layer, mPointSize, mTagVector))
            continue;
        // Both lists are std::list, so the layer's address and this reference stay valid while
        // further entries are added.
        ActiveFontLayer& active = mActiveLayerList.emplace_back(&layer, charCount);
        const auto codes = static_cast<std::size_t>(charCount);
        // Only the layer's written records are taken: a code it never wrote has no glyph, and
        // its rectangle stays empty.
        const CharTable<FontLayer::CharData>& records = layer.mCharData;
        CharTable<Rect<int>>& rects = active.mScaledCharImageRects;

        double target = 1.0;
        double source = 1.0;
        // At the layer's natural size no strip is needed: the layer's image is borrowed,
        // mOwnsImage stays false, and the glyph rectangles are taken as they are.
        if (mScale == 1.0 && (layer.mPointSize == 0 || layer.mPointSize == mPointSize))
        {
            active.mScaledImage = layer.mImage.GetImage();
            records.ForEachWritten(codes, [&](std::size_t code, const FontLayer::CharData& record) {
                rects[code] = record.mImageRect;
            });
        }
        else
        {
            // The factor is target / source. For a layer of size 20 in a font of size 30 at scale
            // 0.5 it is 15 / 20, so a 16 by 24 glyph becomes 12 by 18. A layer with point size 0
            // follows the scale alone.
            source = layer.mPointSize != 0 ? layer.mPointSize : 1.0;
            target = layer.mPointSize != 0 ? mPointSize * mScale : mScale;
            // The scaled glyphs lie side by side in code order in a strip of their own.
            int stripWidth = 0;
            int stripHeight = 0;
            // This first pass only places the glyphs, because the strip must be created at its
            // full size before anything is drawn. Scaled widths of 12 and 9 get x positions 0 and
            // 12 in a strip 21 wide.
            records.ForEachWritten(codes, [&](std::size_t code, const FontLayer::CharData& record) {
                const Rect<int>& rect = record.mImageRect;
                int width = std::max(0, static_cast<int>(rect.width * target / source));
                int height = std::max(0, static_cast<int>(rect.height * target / source));
                rects[code] = Rect<int>(stripWidth, 0, width, height);
                stripWidth += width;
                stripHeight = std::max(stripHeight, height);
            });
            auto* strip = mFontData->mApp != nullptr ? new MemoryImage(mFontData->mApp) : new MemoryImage();
            strip->Create(stripWidth, stripHeight);
            if (Image* layerImage = layer.mImage.GetImage())
            {
                // The drawing context ends with this block, before the strip is palettized.
                Graphics g(strip);
                records.ForEachWritten(codes, [&](std::size_t code, const FontLayer::CharData& record) {
                    const Rect<int>& dest = std::as_const(rects)[code];
                    // A glyph scaled down to no width or height is skipped.
                    if (dest.width > 0 && dest.height > 0)
                        g.DrawImageStretched(layerImage, dest, record.mImageRect);
                });
            }
            strip->Palettize();
            active.mScaledImage = strip;
            active.mOwnsImage = true;
        }

        // In the unscaled branch both values are still 1.0, so the metrics pass through unchanged.
        // Otherwise they shrink or grow with the glyphs.
        const double ratio = target / source;
        mAscent = std::max(mAscent, ScaledValue(layer.mAscent, ratio));
        const int layerHeight = layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight;
        mHeight = std::max(mHeight, ScaledValue(layerHeight, ratio));
        const int padding = ScaledValue(layer.mAscentPadding, ratio);
        const int lineSpacingOffset = ScaledValue(layer.mLineSpacingOffset, ratio);
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? lineSpacingOffset : std::max(mLineSpacingOffset, lineSpacingOffset);
        first = false;
    }
}

// Called before measuring and drawing, so several setting changes in a row cost a single rebuild.
void ImageFont::PrepareLayers()
{
    if (mActiveListValid)
        return;
    RebuildActiveLayers();
    mActiveListValid = true;
}

// The previous character matters only as zero or not: any other value adds the layer's spacing in
// front of this one. Kerning between particular pairs plays no part.
int ImageFont::CharWidthAfter(char16_t c, char16_t previous)
{
    PrepareLayers();
    const int code = CharCode(c);
    const bool hasPrevious = previous != 0;
    const double pointSize = mPointSize * mScale;
    // The widest layer decides; with no active layer there is no width at all.
    int width = 0;
    for (const ActiveFontLayer& active : mActiveLayerList)
    {
        const FontLayer& layer = *active.mBaseFontLayer;
        const FontLayer::CharData& record = RecordOf(layer, code);
        const double ratio = layer.mPointSize == 0 ? mScale : pointSize / layer.mPointSize;
        // Advance and spacing are cut to whole pixels separately. At a ratio of 0.75 a width of 16
        // gives 12 and a spacing of 2 gives 1, together 13.
        int advance = static_cast<int>(record.mWidth * ratio);
        int spacing = hasPrevious ? static_cast<int>(layer.mSpacing * ratio) : 0;
        width = std::max(width, advance + spacing);
    }
    return width;
}

int ImageFont::CharWidth(char16_t c)
{
    return CharWidthAfter(c, 0);
}

int ImageFont::StringWidth(const WString& text)
{
    int width = 0;
    // Zero stands for no previous character, so the first one gets no spacing in front.
    char16_t previous = 0;
    for (char16_t c : text)
    {
        width += CharWidthAfter(c, previous);
        previous = c;
    }
    return width;
}

void ImageFont::DrawString(Graphics* g, int x, int y, const WString& text, const Color& color,
                           const Rect<int>& clip)
{
    DrawStringLayered(g, x, y, text, color, clip, nullptr, nullptr);
}

void ImageFont::DrawStringLayered(Graphics* g, int x, int y, const WString& text, const Color& color,
                                  const Rect<int>& /*clip*/, std::list<Rect<int>>* drawnAreas, int* width)
{
    // The pool and the buckets are shared by every image font.
    CriticalSectionLock lock(gFontLock);
    // Only the list heads and tails need resetting; the pool's old commands are overwritten as
    // they are taken.
    std::fill(std::begin(gRenderBucketFirst), std::end(gRenderBucketFirst), nullptr);
    std::fill(std::begin(gRenderBucketLast), std::end(gRenderBucketLast), nullptr);
    if (drawnAreas != nullptr)
        drawnAreas->clear();
    if (!mFontData->mInitialized)
    {
        if (width != nullptr)
            *width = 0;
        return;
    }
    PrepareLayers();
    const bool savedColorize = g->GetColorizeImages();
    g->SetColorizeImages(true); // glyph images are multiplied by their command's colour

    const int length = static_cast<int>(text.size());
    int penX = x;
    // Counts the pool entries taken. Once it reaches the pool size, later characters queue nothing
    // and leave the pen where it is, so the reported width ends there too.
    int used = 0;
    for (int i = 0; i < length; ++i)
    {
        const int code = CharCode(text[i]);
        // Spacing goes between characters, not after the last; a following character with code 0
        // counts as the end.
        const bool hasNext = i + 1 < length && CharCode(text[i + 1]) != 0;
        // Starting from the pen itself means that a negative width or spacing cannot move it
        // backwards.
        int advance = penX;
        for (const ActiveFontLayer& active : mActiveLayerList)
        {
            // A text that needs more glyph draws than the pool holds is cut here.
            if (used == kRenderCommandPoolSize)
                break;
            const FontLayer& layer = *active.mBaseFontLayer;
            const FontLayer::CharData& record = RecordOf(layer, code);
            const double factor = layer.mPointSize != 0
                                      ? mScale * (static_cast<double>(mPointSize) / layer.mPointSize)
                                      : mScale;
            int destX, destY, glyphWidth, spacing;
            if (factor == 1.0)
            {
                destX = penX + record.mOffsetX + layer.mOffsetX;
                destY = y + record.mOffsetY + layer.mOffsetY - layer.mAscent;
                glyphWidth = record.mWidth;
                spacing = hasNext ? layer.mSpacing : 0;
            }
            else
            {
                // The offsets are added before scaling and cut once: 3 + 2 at 0.75 gives 3, where
                // cutting each one first would also lose the fractions separately.
                destX = penX + static_cast<int>((record.mOffsetX + layer.mOffsetX) * factor);
                // y is the baseline, and the glyph's top lies above it by the ascent less the
                // offsets. An ascent of 20 with offsets 3 and 1 at 0.75 gives y - 12.
                destY = y - static_cast<int>((layer.mAscent - record.mOffsetY - layer.mOffsetY) * factor);
                glyphWidth = static_cast<int>(record.mWidth * factor);
                spacing = hasNext ? static_cast<int>(factor * layer.mSpacing) : 0;
            }
            const Color glyphColor(
                GlyphChannel(layer.mColorMult.mRed, color.mRed, layer.mColorAdd.mRed),
                GlyphChannel(layer.mColorMult.mGreen, color.mGreen, layer.mColorAdd.mGreen),
                GlyphChannel(layer.mColorMult.mBlue, color.mBlue, layer.mColorAdd.mBlue),
                GlyphChannel(layer.mColorMult.mAlpha, color.mAlpha, layer.mColorAdd.mAlpha));
            // Order 5 on base order 10 lands in bucket 143. Sums below -128 share bucket 0 and
            // sums above 127 share bucket 255, which keeps the index inside the arrays.
            const int bucket =
                std::clamp(record.mOrder + layer.mBaseOrder + kOrderBucketOffset, 0, kRenderBucketCount - 1);
            const Rect<int>* scaledRect = active.GetScaledRect(code);

            RenderCommand& command = gRenderCommandPool[used++];
            command.mImage = active.mScaledImage;
            command.mDestX = destX;
            command.mDestY = destY;
            command.mSrcRect = scaledRect != nullptr ? *scaledRect : kNoRect;
            command.mDrawMode = layer.mDrawMode;
            command.mColor = glyphColor;
            command.mNext = nullptr;
            // Appending at the tail keeps queueing order within a bucket: glyphs of equal order
            // are drawn character by character, and by layer within a character.
            if (gRenderBucketLast[bucket] != nullptr)
                gRenderBucketLast[bucket]->mNext = &command;
            else
                gRenderBucketFirst[bucket] = &command;
            gRenderBucketLast[bucket] = &command;

            if (drawnAreas != nullptr)
                drawnAreas->push_back(
                    Rect<int>(destX, destY, command.mSrcRect.width, command.mSrcRect.height));
            advance = std::max(advance, penX + glyphWidth + spacing);
        }
        // The layers share one pen, moved by the widest advance.
        penX = advance;
    }
    if (width != nullptr)
        *width = penX - x;

    const Color savedColor = g->GetColor();
    // Going through the buckets in rising order puts a low-order layer, such as a shadow, beneath
    // the higher ones across the whole text, not just within each character.
    for (RenderCommand* first : gRenderBucketFirst)
    {
        for (RenderCommand* command = first; command != nullptr; command = command->mNext)
        {
            // The mode is saved and restored around each command, so that one with -1 sees the
            // context's mode and not its predecessor's.
            const int savedDrawMode = g->GetDrawMode();
            if (command->mDrawMode != -1)
                g->SetDrawMode(command->mDrawMode);
            g->SetColor(command->mColor);
            if (command->mImage != nullptr)
                g->DrawImagePart(command->mImage, command->mDestX, command->mDestY, command->mSrcRect);
            g->SetDrawMode(savedDrawMode);
        }
    }
    // The colour is changed by every command but restored once, since each command sets its own.
    g->SetColor(savedColor);
    g->SetColorizeImages(savedColorize);
}

void ImageFont::SetPointSize(int pointSize)
{
    // The ascent, height and other metrics keep their old values until the next PrepareLayers.
    mPointSize = pointSize;
    mActiveListValid = false;
}

int ImageFont::GetPointSize()
{
    return mPointSize;
}

void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mActiveListValid = false;
}

int ImageFont::GetDefaultPointSize()
{
    return mFontData->mDefaultPointSize;
}

bool ImageFont::AddTag(const WString& tag)
{
    if (HasTag(tag))
        return false;
    // Stored in upper case, the form in which layer tags are compared.
    mTagVector.push_back(StringToUpper(tag));
    mActiveListValid = false;
    return true;
}

bool ImageFont::RemoveTag(const WString& tag)
{
    auto found = std::find(mTagVector.begin(), mTagVector.end(), StringToUpper(tag));
    if (found == mTagVector.end())
        return false;
    // Erasing one entry is enough, because AddTag refuses duplicates.
    mTagVector.erase(found);
    mActiveListValid = false;
    return true;
}

bool ImageFont::HasTag(const WString& tag)
{
    return Contains(mTagVector, StringToUpper(tag));
}

WString ImageFont::GetDefineString(const WString& name)
{
    DataElement* element = mFontData->Dereference(name);
    return element != nullptr ? DescParser::DataElementToString(element) : WString();
}

} // namespace Vesk
