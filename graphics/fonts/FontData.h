// The data of a layered image font, read from a font description: a file of commands that
// defines layers (glyph rectangles in an image, with metrics, colours, draw order and the point
// sizes and tags under which a layer is used) and named values. FontData also reads the older
// plain width file, a one-layer font over a given image. Several fonts share one FontData by
// reference count.
#pragma once

#include "framework/util/Common.h"
#include "framework/widgets/Rect.h"
#include "graphics/base/Color.h"
#include "graphics/base/DescParser.h"
#include "graphics/fonts/CharTable.h"
#include "graphics/images/SharedImage.h"

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Vesk
{

class FontData;
class Image;
class VeskAppBase;

class FontLayer
{
public:
    // One record per character code.
    struct CharData
    {
        Rect<int> mImageRect; // where the glyph lies in the layer's image
        int mOffsetX = 0;     // where the glyph is drawn relative to the pen
        int mOffsetY = 0;
        int mWidth = 0; // the advance
        int mOrder = 0; // draw order, added to the layer's base order
    };

    // A layer with the defaults, its character table sized by the font data's character count
    // (its records all default until written).
    explicit FontLayer(FontData* fontData);
    // Copies every field and the character table; the image is shared (one more user).
    FontLayer(const FontLayer& other) = default;
    FontLayer& operator=(const FontLayer&) = delete;
    ~FontLayer() = default;

    // The record of a character code, null outside the table: to write (its page of the table
    // is made), and to read (a code never written reads as the default record).
    CharData* GetCharData(int code);
    const CharData* GetCharData(int code) const;

    FontData* mFontData;                // the owner
    std::vector<WString> mRequiredTags; // upper case
    std::vector<WString> mExcludedTags; // upper case
    CharTable<CharData> mCharData;
    Color mColorMult = Color::White;
    Color mColorAdd = Color(0, 0, 0, 0);
    SharedImageHandle mImage;
    int mDrawMode = -1; // -1 keeps the context's mode
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mSpacing = 0;
    int mMinPointSize = -1;
    int mMaxPointSize = -1; // -1: no upper limit
    int mPointSize = 0;     // 0: the layer's sizes do not follow the point size
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0; // 0: the default height
    int mDefaultHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;
};

class FontData : public DescParser
{
public:
    using LayerList = std::list<FontLayer>;
    using LayerMap = std::map<WString, FontLayer*>;

    FontData();
    // Deletes the definitions' values, then the layers.
    ~FontData() override;

    void AddRef();
    // Deletes the font data when the last reference goes.
    void Release();

    // Reads a description; false when it was already loaded, could not be opened or a command
    // failed (the commands before the failing one stay applied).
    bool Load(VeskAppBase* app, const std::string& fontDescFileName);
    // Reads a width file over the image: one layer of glyphs side by side. False when already
    // loaded, when the file cannot be read or when it does not fit the image.
    bool LoadLegacy(Image* fontImage, const std::string& fontDescFileName);

    // Shows the error header, the message and the failing command with its line; false.
    bool Error(const std::string& message) override;
    bool HandleCommand(const ListDataElement& params) override;

    // The layer named by a single element (any case); an unknown name reports "Undefined Layer".
    bool DataToLayer(const DataElement* source, FontLayer** layer);
    // A packed 0xAARRGGBB number, or a list of four fractions of full intensity.
    bool DataToColor(const DataElement* source, Color* color);

    int GetCharacterCount() const { return mCharacterCount; }
    // The last error text, header and command included (kept also when nothing is shown).
    const std::string& GetLastError() const { return mError; }

    bool mInitialized = false;
    int mRefCount = 0;
    VeskAppBase* mApp = nullptr; // shows errors and loads layer images; not owned
    int mDefaultPointSize = 0;
    LayerList mFontLayerList; // in order of creation, the order of the layers everywhere
    LayerMap mFontLayerMap;   // upper-cased names into the list
    std::string mSourceFile;
    std::string mFontErrorHeader;

private:
    // Deletes and forgets the definition of the (upper-cased) name.
    void RemoveDefine(const WString& name);
    FontLayer* AddLayer(const WString& name, const FontLayer* copyOf);

    // The commands that need more than a layer and one value.
    bool DoDefine(const ListDataElement& params);
    bool DoCreateHorzSpanRectList(const ListDataElement& params);
    bool DoCreateLayer(const ListDataElement& params, bool fromOther);
    bool DoLayerTags(const ListDataElement& params, bool required);
    bool DoLayerPointRange(const ListDataElement& params);
    bool DoLayerSetImage(const ListDataElement& params);
    bool DoLayerSetDrawMode(const ListDataElement& params);
    bool DoLayerSetColor(const ListDataElement& params, bool multiplier);
    bool DoLayerSetOffset(const ListDataElement& params);
    bool DoLayerSetIntField(const ListDataElement& params, int FontLayer::*field);
    // The per-character commands: widths and orders (ints), image rectangles and offsets (lists
    // of valueCount ints, which apply stores; apply returns false to stop the command at once).
    using CharListApply =
        std::function<bool(FontLayer& layer, FontLayer::CharData& record, const std::vector<int>& values)>;
    bool DoLayerSetCharInts(const ListDataElement& params, int FontLayer::CharData::*field);
    bool DoLayerSetCharLists(const ListDataElement& params, std::size_t valueCount, bool needsImage,
                             const CharListApply& apply);
    bool DoLayerSetImageMap(const ListDataElement& params);
    bool DoLayerSetCharOffsets(const ListDataElement& params);
};

} // namespace Vesk
