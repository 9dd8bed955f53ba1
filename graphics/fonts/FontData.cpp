// Font descriptions: the commands of the description language, their parameter checks and error
// texts, and the older width file.
#include "graphics/fonts/FontData.h"

#include "framework/app/VeskAppBase.h"
#include "framework/files/PakInterface.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace Vesk
{

namespace
{

// The error texts, exactly as the font tools have always shown them ("Paramater" included).
constexpr const char* kUnknownCommand = "Unknown Command";
constexpr const char* kInvalidParameterCount = "Invalid Number of Parameters";
constexpr const char* kInvalidParameterType = "Invalid Paramater Type";
constexpr const char* kListSizeMismatch = "List Size Mismatch";
constexpr const char* kUndefinedLayer = "Undefined Layer";
constexpr const char* kLayerAlreadyExists = "Layer Already Exists";
constexpr const char* kFailedToLoadImage = "Failed to Load Image";
constexpr const char* kLayerImageNotSet = "Layer image not set";
constexpr const char* kImageRectOutOfBounds = "Image rectangle out of bounds";

constexpr int kFullIntensity = 255;
constexpr int kSpaceCode = 32;
constexpr std::size_t kRectValueCount = 4;
constexpr std::size_t kOffsetValueCount = 2;

// A new command needs an id here, a row in kCommands and a case in HandleCommand's switch.
enum class CommandId
{
    Define,
    CreateHorzSpanRectList,
    SetDefaultPointSize,
    CreateLayer,
    CreateLayerFrom,
    LayerRequireTags,
    LayerExcludeTags,
    LayerPointRange,
    LayerSetPointSize,
    LayerSetHeight,
    LayerSetImage,
    LayerSetDrawMode,
    LayerSetColorMult,
    LayerSetColorAdd,
    LayerSetAscent,
    LayerSetAscentPadding,
    LayerSetLineSpacingOffset,
    LayerSetOffset,
    LayerSetCharWidths,
    LayerSetSpacing,
    LayerSetImageMap,
    LayerSetCharOffsets,
    LayerSetBaseOrder,
    LayerSetCharOrders,
};

// A command: its name (any case in a file), its element count with the name, what it is.
struct CommandEntry
{
    const char* name;
    std::size_t elementCount;
    CommandId id;
};

// HandleCommand compares elementCount with the list it is given before any handler runs, and the
// handlers index their parameters by fixed position on the strength of that. A changed count must
// go together with the indexes its handler uses.
constexpr CommandEntry kCommands[] = {
    {"Define", 3, CommandId::Define},
    {"CreateHorzSpanRectList", 4, CommandId::CreateHorzSpanRectList},
    {"SetDefaultPointSize", 2, CommandId::SetDefaultPointSize},
    {"CreateLayer", 2, CommandId::CreateLayer},
    {"CreateLayerFrom", 3, CommandId::CreateLayerFrom},
    {"LayerRequireTags", 3, CommandId::LayerRequireTags},
    {"LayerExcludeTags", 3, CommandId::LayerExcludeTags},
    {"LayerPointRange", 4, CommandId::LayerPointRange},
    {"LayerSetPointSize", 3, CommandId::LayerSetPointSize},
    {"LayerSetHeight", 3, CommandId::LayerSetHeight},
    {"LayerSetImage", 3, CommandId::LayerSetImage},
    {"LayerSetDrawMode", 3, CommandId::LayerSetDrawMode},
    {"LayerSetColorMult", 3, CommandId::LayerSetColorMult},
    {"LayerSetColorAdd", 3, CommandId::LayerSetColorAdd},
    {"LayerSetAscent", 3, CommandId::LayerSetAscent},
    {"LayerSetAscentPadding", 3, CommandId::LayerSetAscentPadding},
    {"LayerSetLineSpacingOffset", 3, CommandId::LayerSetLineSpacingOffset},
    {"LayerSetOffset", 3, CommandId::LayerSetOffset},
    {"LayerSetCharWidths", 4, CommandId::LayerSetCharWidths},
    {"LayerSetSpacing", 3, CommandId::LayerSetSpacing},
    {"LayerSetImageMap", 4, CommandId::LayerSetImageMap},
    {"LayerSetCharOffsets", 4, CommandId::LayerSetCharOffsets},
    {"LayerSetBaseOrder", 3, CommandId::LayerSetBaseOrder},
    {"LayerSetCharOrders", 4, CommandId::LayerSetCharOrders},
};

// Both sides are lower-cased, so "layersetascent" finds LayerSetAscent. The result points into the
// constant table and is not to be freed; null means no such command.
const CommandEntry* FindCommand(const std::string& name)
{
    const std::string lower = StringToLower(name);
    for (const CommandEntry& entry : kCommands)
        if (StringToLower(entry.name) == lower)
            return &entry;
    return nullptr;
}

// An int parameter: a single element read as written (a definition's name is not looked up).
bool ToInt(const DataElement* source, int* value)
{
    // The list test has to come first: the cast is valid only for an element that is not a list.
    return !source->mIsList && StringToInt(static_cast<const SingleDataElement*>(source)->mString, value);
}

// A name parameter: a single element, upper-cased.
bool ToName(const DataElement* source, WString* name)
{
    if (source->mIsList)
        return false;
    *name = StringToUpper(static_cast<const SingleDataElement*>(source)->mString);
    return true;
}

// The record a one-character string selects, null for any other string or a code outside the
// table.
FontLayer::CharData* CharRecord(FontLayer& layer, const WString& character)
{
    // The string "A" selects code 65, while "AB" and a string of no characters select nothing. The
    // callers treat null as a bad item, not as a reason to stop at once.
    if (character.size() != 1)
        return nullptr;
    return layer.GetCharData(character[0]);
}

// Reads a width file's bytes the way its numbers and characters were always written: blanks
// between items, decimal numbers with an optional sign, characters as single bytes.
class WidthFileReader
{
public:
    explicit WidthFileReader(std::vector<unsigned char> bytes) : mBytes(std::move(bytes)) {}

    // Moves the position past the number only when it succeeds. A failed read leaves it at the
    // start of the item, behind the blanks.
    bool ReadInt(int* value)
    {
        SkipBlanks();
        std::size_t pos = mPos;
        bool negative = false;
        if (pos < mBytes.size() && (mBytes[pos] == '-' || mBytes[pos] == '+'))
            negative = mBytes[pos++] == '-';
        long long number = 0;
        std::size_t digitsStart = pos;
        // Values beyond an int's range are damage, not widths: stop before they overflow.
        constexpr long long kLimit = 0x7FFFFFFFLL;
        while (pos < mBytes.size() && std::isdigit(mBytes[pos]))
        {
            number = number * 10 + (mBytes[pos++] - '0');
            // Tested after each digit, so the number never grows past ten times the limit plus
            // nine, which a long long holds easily. 2147483647 is accepted and 2147483648 refused,
            // with either sign.
            if (number > kLimit)
                return false;
        }
        // No digits were found, as at the end of the bytes or for a sign standing alone.
        if (pos == digitsStart)
            return false;
        mPos = pos;
        *value = static_cast<int>(negative ? -number : number);
        return true;
    }

    // One non-blank byte, as an unsigned character code 0..255.
    bool ReadChar(int* code)
    {
        // Blanks are skipped first, so a blank can never be read as a character. Any other byte
        // can, digits included: "5 7" gives code 53, and the next ReadInt then gives 7.
        SkipBlanks();
        if (mPos >= mBytes.size())
            return false;
        *code = mBytes[mPos++];
        return true;
    }

private:
    void SkipBlanks()
    {
        // The bytes are unsigned, as isspace needs: a negative char value other than EOF would be
        // undefined there.
        while (mPos < mBytes.size() && std::isspace(mBytes[mPos]))
            ++mPos;
    }

    std::vector<unsigned char> mBytes;
    std::size_t mPos = 0;
};

// Appends the file's bytes to the vector. False means that the file could not be opened; an empty
// file gives true and no bytes, and it is LoadLegacy's first ReadInt that then fails.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    PakFile* file = PakFOpen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    unsigned char chunk[4096];
    std::size_t got = 0;
    while ((got = PakFRead(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    PakFClose(file);
    return true;
}

// A glyph rectangle must lie inside its image.
bool RectInsideImage(const Rect<int>& rect, const Image* image)
{
    // The right and bottom edges are exclusive. In an image 100 wide, x 90 with width 10 fits and
    // x 91 with width 10 does not. A width or height of 0 is allowed.
    return rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
           rect.x + rect.width <= image->GetWidth() && rect.y + rect.height <= image->GetHeight();
}

} // namespace

// ---- FontLayer ----

FontLayer::FontLayer(FontData* fontData)
    : mFontData(fontData), mCharData(static_cast<std::size_t>(fontData->GetCharacterCount()))
{
}

// For changing a record: a code inside the table gets its page of 256 records made if it has none
// yet. Negative codes and codes past the end give null.
FontLayer::CharData* FontLayer::GetCharData(int code)
{
    return code >= 0 && code < static_cast<int>(mCharData.size()) ? &mCharData[code] : nullptr;
}

const FontLayer::CharData* FontLayer::GetCharData(int code) const
{
    // The reading operator[] is used, so looking up a character never makes a page. A code of an
    // unwritten page gives the address of the one shared default record.
    return code >= 0 && code < static_cast<int>(mCharData.size()) ? &std::as_const(mCharData)[code] : nullptr;
}

// ---- FontData ----

FontData::FontData() = default;

FontData::~FontData()
{
    // The map owns its elements through plain pointers, and clearing it would not free them.
    for (auto& [name, element] : mDefineMap)
        delete element;
    mDefineMap.clear();
    // The name map only points at layers held in mFontLayerList, so it is emptied before the
    // layers themselves go.
    mFontLayerMap.clear();
    mFontLayerList.clear();
}

void FontData::AddRef()
{
    ++mRefCount;
}

// The last release deletes the object, which must therefore have been made with new, and its
// caller may not touch it afterwards.
void FontData::Release()
{
    if (--mRefCount == 0)
        delete this;
}

bool FontData::Load(VeskAppBase* app, const std::string& fontDescFileName)
{
    // An object is loaded once only: after a successful Load or LoadLegacy both refuse to run
    // again.
    if (mInitialized)
        return false;
    mApp = app;
    mCurrentLine.clear();
    // The header and the source file are set before the description is read, because Error puts
    // the header before each message and DoLayerSetImage looks for images relative to the source
    // file's folder.
    mFontErrorHeader = "Font Descriptor Error in " + fontDescFileName + "\r\n";
    mSourceFile = fontDescFileName;
    mInitialized = LoadDescriptor(fontDescFileName);
    // A description that failed is reported as failed, so that no caller takes it for a font.
    return mInitialized;
}

// Builds a font of a single layer from an image strip and a text of widths. The text "4 12 A 7 B
// 6" means a space 4 wide and an ascent of 12, then A at x 0 with width 7 and B at x 7 with width
// 6.
bool FontData::LoadLegacy(Image* fontImage, const std::string& fontDescFileName)
{
    if (mInitialized || fontImage == nullptr)
        return false;
    FontLayer* layer = AddLayer(WString(), nullptr);
    layer->mImage = fontImage;
    layer->mDefaultHeight = fontImage->GetHeight();
    // The image height stands in for the ascent only until the file's second number replaces it
    // below.
    layer->mAscent = fontImage->GetHeight();

    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(fontDescFileName, bytes))
        return false;
    mSourceFile = fontDescFileName;
    WidthFileReader reader(std::move(bytes));
    int spaceWidth = 0;
    int ascent = 0;
    if (!reader.ReadInt(&spaceWidth) || !reader.ReadInt(&ascent))
        return false;
    // The space has its own number at the head of the file because ReadChar skips blanks and could
    // never name it. It gets a width but no image rectangle.
    layer->mCharData[kSpaceCode].mWidth = spaceWidth;
    layer->mAscent = ascent;

    // The glyphs lie side by side from the image's left edge, in the order of the file.
    int x = 0;
    int code = 0;
    // The end of the bytes is the normal way out. A character with no number after it makes the
    // whole load fail.
    while (reader.ReadChar(&code))
    {
        int width = 0;
        if (!reader.ReadInt(&width))
            return false;
        Rect<int> rect(x, 0, width, fontImage->GetHeight());
        // Refuses a negative width as well as a strip that runs past the image's right edge, so x
        // never moves backwards.
        if (!RectInsideImage(rect, fontImage))
            return false;
        // The table's operator[] checks no bounds. The code is 0..255 from ReadChar, and the table
        // must cover that range.
        FontLayer::CharData& record = layer->mCharData[code];
        record.mImageRect = rect;
        record.mWidth = width;
        x += width;
    }
    // Set last, so every failure above leaves the font marked as not loaded.
    mInitialized = true;
    return true;
}

bool FontData::Error(const std::string& message)
{
    std::string text = mFontErrorHeader + message;
    if (!mCurrentLine.empty())
        text += " on Line " + StrFormat("%d:\r\n\r\n", mCurrentLineNum) + WStringToString(mCurrentLine);
    DescParser::Error(text);
    // The application is known only after Load has set it; without one the text goes to
    // DescParser::Error alone.
    if (mApp != nullptr)
        mApp->Popup(text);
    return false;
}

// Finds a layer by its upper-cased name, the form in which DoCreateLayer stores it. An unknown
// name is reported here, and the handlers then add their own parameter error; a list is left for
// them alone to report.
bool FontData::DataToLayer(const DataElement* source, FontLayer** layer)
{
    if (source->mIsList)
        return false;
    auto found = mFontLayerMap.find(StringToUpper(static_cast<const SingleDataElement*>(source)->mString));
    if (found == mFontLayerMap.end())
        return Error(kUndefinedLayer);
    *layer = found->second;
    return true;
}

bool FontData::DataToColor(const DataElement* source, Color* color)
{
    if (!source->mIsList)
    {
        int packed = 0;
        if (!ToInt(source, &packed))
            return false;
        *color = Color(packed);
        return true;
    }
    std::vector<double> values;
    // The casts below cut off the fraction: 0.5 becomes 127, from 127.5, and 1.0 becomes 255.
    if (!DataToDoubleVector(source, values) || values.size() != 4)
        return false;
    *color =
        Color(static_cast<int>(values[0] * kFullIntensity), static_cast<int>(values[1] * kFullIntensity),
              static_cast<int>(values[2] * kFullIntensity), static_cast<int>(values[3] * kFullIntensity));
    return true;
}

void FontData::RemoveDefine(const WString& name)
{
    auto found = mDefineMap.find(name);
    if (found == mDefineMap.end())
        return;
    // The element is freed while the iterator is still valid, since erasing the entry drops only
    // the pointer. Names are expected upper-cased, as ToName leaves them.
    delete found->second;
    mDefineMap.erase(found);
}

FontLayer* FontData::AddLayer(const WString& name, const FontLayer* copyOf)
{
    if (copyOf != nullptr)
        mFontLayerList.push_back(*copyOf);
    else
        mFontLayerList.emplace_back(this);
    // The name map keeps this address, so the container has to leave its layers in place when it
    // grows.
    FontLayer* layer = &mFontLayerList.back();
    // A name already taken leaves the new layer unnamed; it still takes part in the font.
    if (mFontLayerMap.count(name) != 0)
        Error(kLayerAlreadyExists);
    else
        mFontLayerMap[name] = layer;
    return layer;
}

// Runs one command of a description. The list must hold at least one element, and the first must
// be a single one, since it is read as the command's name.
bool FontData::HandleCommand(const ListDataElement& params)
{
    const auto& items = params.mElementVector;
    const auto* nameElement = static_cast<const SingleDataElement*>(items[0]);
    const CommandEntry* command = FindCommand(WStringToString(nameElement->mString));
    if (command == nullptr)
        return Error(kUnknownCommand);
    // "LayerSetAscent Main 12" has three elements and passes; without the 12 it stops here, before
    // the handler would reach for the missing parameter.
    if (items.size() != command->elementCount)
        return Error(kInvalidParameterCount);

    switch (command->id)
    {
    case CommandId::Define:
        return DoDefine(params);
    case CommandId::CreateHorzSpanRectList:
        return DoCreateHorzSpanRectList(params);
    case CommandId::SetDefaultPointSize:
        if (!ToInt(items[1], &mDefaultPointSize))
            return Error(kInvalidParameterType);
        return true;
    case CommandId::CreateLayer:
        return DoCreateLayer(params, false);
    case CommandId::CreateLayerFrom:
        return DoCreateLayer(params, true);
    case CommandId::LayerRequireTags:
        return DoLayerTags(params, true);
    case CommandId::LayerExcludeTags:
        return DoLayerTags(params, false);
    case CommandId::LayerPointRange:
        return DoLayerPointRange(params);
    case CommandId::LayerSetPointSize:
        // The member pointer says which int of the layer to write, so the commands that set one
        // plain number share a handler.
        return DoLayerSetIntField(params, &FontLayer::mPointSize);
    case CommandId::LayerSetHeight:
        return DoLayerSetIntField(params, &FontLayer::mHeight);
    case CommandId::LayerSetImage:
        return DoLayerSetImage(params);
    case CommandId::LayerSetDrawMode:
        return DoLayerSetDrawMode(params);
    case CommandId::LayerSetColorMult:
        return DoLayerSetColor(params, true);
    case CommandId::LayerSetColorAdd:
        return DoLayerSetColor(params, false);
    case CommandId::LayerSetAscent:
        return DoLayerSetIntField(params, &FontLayer::mAscent);
    case CommandId::LayerSetAscentPadding:
        return DoLayerSetIntField(params, &FontLayer::mAscentPadding);
    case CommandId::LayerSetLineSpacingOffset:
        return DoLayerSetIntField(params, &FontLayer::mLineSpacingOffset);
    case CommandId::LayerSetOffset:
        return DoLayerSetOffset(params);
    case CommandId::LayerSetCharWidths:
        return DoLayerSetCharInts(params, &FontLayer::CharData::mWidth);
    case CommandId::LayerSetSpacing:
        return DoLayerSetIntField(params, &FontLayer::mSpacing);
    case CommandId::LayerSetImageMap:
        return DoLayerSetImageMap(params);
    case CommandId::LayerSetCharOffsets:
        return DoLayerSetCharOffsets(params);
    case CommandId::LayerSetBaseOrder:
        return DoLayerSetIntField(params, &FontLayer::mBaseOrder);
    case CommandId::LayerSetCharOrders:
        return DoLayerSetCharInts(params, &FontLayer::CharData::mOrder);
    }
    // Each id has a case that returns, so only an id added to the enum without a case would get
    // here.
    return Error(kUnknownCommand);
}

// Stores a value under an upper-cased name. References are resolved now and the result is copied,
// so redefining a name used in the value later does not change what is stored here.
bool FontData::DoDefine(const ListDataElement& params)
{
    const DataElement* nameElement = params.mElementVector[1];
    const DataElement* value = params.mElementVector[2];
    if (nameElement->mIsList || IsImmediate(static_cast<const SingleDataElement*>(nameElement)->mString))
        return Error(kInvalidParameterType);
    WString name;
    ToName(nameElement, &name);
    // The map owns the old element, and overwriting the pointer would leak it. It goes before the
    // value is resolved, so a list that cannot be resolved leaves the name undefined.
    RemoveDefine(name);

    if (value->mIsList)
    {
        auto* resolved = new ListDataElement;
        // GetValues reports what it could not resolve itself.
        if (!GetValues(*static_cast<const ListDataElement*>(value), *resolved))
        {
            delete resolved;
            return false;
        }
        mDefineMap[name] = resolved;
        return true;
    }
    const DataElement* defined = Dereference(static_cast<const SingleDataElement*>(value)->mString);
    // Always a copy: the map deletes what it holds, while the original still belongs to another
    // definition or to the command's list. A word that is not a defined name is stored as written.
    mDefineMap[name] = defined != nullptr ? defined->Duplicate() : value->Duplicate();
    return true;
}

// Turns a strip of glyphs into a list of rectangles. From (10 0 99 12) and the widths (5 7) it
// defines ((10 0 5 12) (15 0 7 12)), the shape that LayerSetImageMap takes as its last parameter.
bool FontData::DoCreateHorzSpanRectList(const ListDataElement& params)
{
    WString name;
    std::vector<int> rect;
    std::vector<int> widths;
    if (!ToName(params.mElementVector[1], &name) || !DataToIntVector(params.mElementVector[2], rect) ||
        rect.size() != kRectValueCount || !DataToIntVector(params.mElementVector[3], widths))
        return Error(kInvalidParameterType);

    // One rectangle per width, side by side from x; the given width is not used.
    auto* list = new ListDataElement;
    int x = rect[0];
    for (int width : widths)
    {
        auto* item = new ListDataElement;
        // The numbers are stored as text because elements hold strings; the handlers convert them
        // back when the definition is used.
        for (int value : {x, rect[1], width, rect[3]})
            item->mElementVector.push_back(new SingleDataElement(StringToWString(std::to_string(value))));
        list->mElementVector.push_back(item);
        x += width;
    }
    RemoveDefine(name);
    mDefineMap[name] = list;
    return true;
}

bool FontData::DoCreateLayer(const ListDataElement& params, bool fromOther)
{
    WString name;
    if (!ToName(params.mElementVector[1], &name))
        return Error(kInvalidParameterType);
    // Stays null for CreateLayer, which makes AddLayer build a fresh layer; CreateLayerFrom needs
    // a source that is already defined.
    FontLayer* source = nullptr;
    if (fromOther && !DataToLayer(params.mElementVector[2], &source))
        return Error(kInvalidParameterType);
    // The command succeeds even when AddLayer has reported the name as taken, because the layer
    // exists all the same.
    AddLayer(name, source);
    return true;
}

bool FontData::DoLayerTags(const ListDataElement& params, bool required)
{
    FontLayer* layer = nullptr;
    std::vector<WString> tags;
    if (!DataToLayer(params.mElementVector[1], &layer) || !DataToStringVector(params.mElementVector[2], tags))
        return Error(kInvalidParameterType);
    std::vector<WString>& target = required ? layer->mRequiredTags : layer->mExcludedTags;
    // Tags are added to those already there, so requiring (Bold) and later (Italic) leaves both
    // BOLD and ITALIC, along with any that came from a copied layer.
    for (const WString& tag : tags)
        target.push_back(StringToUpper(tag));
    return true;
}

bool FontData::DoLayerPointRange(const ListDataElement& params)
{
    FontLayer* layer = nullptr;
    int minimum = 0;
    int maximum = 0;
    // Both numbers are read before either is stored, so a bad one leaves the layer's range
    // unchanged.
    if (!DataToLayer(params.mElementVector[1], &layer) || !ToInt(params.mElementVector[2], &minimum) ||
        !ToInt(params.mElementVector[3], &maximum))
        return Error(kInvalidParameterType);
    layer->mMinPointSize = minimum;
    layer->mMaxPointSize = maximum;
    return true;
}

bool FontData::DoLayerSetIntField(const ListDataElement& params, int FontLayer::*field)
{
    FontLayer* layer = nullptr;
    int value = 0;
    if (!DataToLayer(params.mElementVector[1], &layer) || !ToInt(params.mElementVector[2], &value))
        return Error(kInvalidParameterType);
    layer->*field = value;
    return true;
}

bool FontData::DoLayerSetImage(const ListDataElement& params)
{
    FontLayer* layer = nullptr;
    WString fileName;
    if (!DataToLayer(params.mElementVector[1], &layer) || !DataToString(params.mElementVector[2], fileName))
        return Error(kInvalidParameterType);
    // The image's name is relative to the description's folder.
    const std::string path = ResolveRelativePath(WStringToString(fileName), GetFileDir(mSourceFile));
    if (mApp == nullptr)
        return Error(kFailedToLoadImage);
    bool isNew = false;
    SharedImageHandle image = mApp->GetSharedImage(path, std::string(), &isNew);
    if (image.GetImage() == nullptr)
        return Error(kFailedToLoadImage);
    // The image is shared by its path, so it is palettized only by the call that first loads it.
    // Images of other kinds than MemoryImage are used as they come.
    if (isNew)
        if (auto* memoryImage = dynamic_cast<MemoryImage*>(image.GetImage()))
            memoryImage->Palettize();
    // LayerSetImageMap checks its rectangles against this image, so a description has to set the
    // image first.
    layer->mImage = image;
    return true;
}

bool FontData::DoLayerSetDrawMode(const ListDataElement& params)
{
    FontLayer* layer = nullptr;
    int mode = 0;
    // The mode is given as a number, and only the values of the two named modes are let through to
    // the layer.
    if (!DataToLayer(params.mElementVector[1], &layer) || !ToInt(params.mElementVector[2], &mode) ||
        (mode != DRAWMODE_NORMAL && mode != DRAWMODE_ADDITIVE))
        return Error(kInvalidParameterType);
    layer->mDrawMode = mode;
    return true;
}

bool FontData::DoLayerSetColor(const ListDataElement& params, bool multiplier)
{
    FontLayer* layer = nullptr;
    Color color;
    if (!DataToLayer(params.mElementVector[1], &layer) || !DataToColor(params.mElementVector[2], &color))
        return Error(kInvalidParameterType);
    (multiplier ? layer->mColorMult : layer->mColorAdd) = color;
    return true;
}

bool FontData::DoLayerSetOffset(const ListDataElement& params)
{
    FontLayer* layer = nullptr;
    std::vector<int> offset;
    if (!DataToLayer(params.mElementVector[1], &layer) ||
        !DataToIntVector(params.mElementVector[2], offset) || offset.size() != kOffsetValueCount)
        return Error(kInvalidParameterType);
    layer->mOffsetX = offset[0];
    layer->mOffsetY = offset[1];
    return true;
}

// Pairs two lists by position: ("A" "B") with (7 6) gives A the value 7 and B the value 6, in the
// record field that the caller names.
bool FontData::DoLayerSetCharInts(const ListDataElement& params, int FontLayer::CharData::*field)
{
    FontLayer* layer = nullptr;
    std::vector<WString> chars;
    std::vector<int> values;
    if (!DataToLayer(params.mElementVector[1], &layer) ||
        !DataToStringVector(params.mElementVector[2], chars) ||
        !DataToIntVector(params.mElementVector[3], values))
        return Error(kInvalidParameterType);
    // Tested before anything is written, so lists of unequal length change no record.
    if (chars.size() != values.size())
        return Error(kListSizeMismatch);
    bool allApplied = true;
    for (std::size_t i = 0; i < chars.size(); ++i)
    {
        if (FontLayer::CharData* record = CharRecord(*layer, chars[i]))
            record->*field = values[i];
        else
            allApplied = false;
    }
    // Error runs only when an item was skipped, and its false then becomes the command's result;
    // the good items keep their new values.
    return allApplied || Error(kInvalidParameterType);
}

// The common part of the commands that give each character a list of numbers. It checks the lists
// and hands each record to apply with exactly valueCount values, so apply may index them freely.
bool FontData::DoLayerSetCharLists(const ListDataElement& params, std::size_t valueCount, bool needsImage,
                                   const CharListApply& apply)
{
    FontLayer* layer = nullptr;
    std::vector<WString> chars;
    ListDataElement lists;
    if (!DataToLayer(params.mElementVector[1], &layer) ||
        !DataToStringVector(params.mElementVector[2], chars) || !DataToList(params.mElementVector[3], lists))
        return Error(kInvalidParameterType);
    if (chars.size() != lists.mElementVector.size())
        return Error(kListSizeMismatch);
    // Must come before the loop: the apply function of LayerSetImageMap uses the layer's image
    // without testing it for null.
    if (needsImage && layer->mImage.GetImage() == nullptr)
        return Error(kLayerImageNotSet);

    // A bad item is skipped; the others are applied all the same.
    bool allApplied = true;
    for (std::size_t i = 0; i < chars.size(); ++i)
    {
        std::vector<int> values;
        FontLayer::CharData* record = CharRecord(*layer, chars[i]);
        if (record == nullptr || !DataToIntVector(lists.mElementVector[i], values) ||
            values.size() != valueCount)
        {
            allApplied = false;
            continue;
        }
        // An apply that fails has already reported why, so the command ends here without a second
        // message. Items before this one stay applied, and the default height is not updated.
        if (!apply(*layer, *record, values))
            return false;
    }
    if (needsImage)
    {
        // The default height reaches the lowest glyph bottom of the whole table.
        // (A record never written adds 0.)
        int defaultHeight = 0;
        layer->mCharData.ForEachWritten(
            layer->mCharData.size(), [&](std::size_t, const FontLayer::CharData& record) {
                // A glyph 10 high with offset 2 reaches 12 and one 11 high with offset 0 reaches
                // 11, so the height becomes 12. The whole table is searched because earlier
                // commands may have mapped taller glyphs.
                defaultHeight = std::max(defaultHeight, record.mOffsetY + record.mImageRect.height);
            });
        // LayerSetCharOffsets does not come through here, so vertical offsets count towards this
        // height only if they are set before the image map.
        layer->mDefaultHeight = defaultHeight;
    }
    return allApplied || Error(kInvalidParameterType);
}

bool FontData::DoLayerSetImageMap(const ListDataElement& params)
{
    return DoLayerSetCharLists(
        params, kRectValueCount, true,
        [this](FontLayer& layer, FontLayer::CharData& record, const std::vector<int>& v) {
            Rect<int> rect(v[0], v[1], v[2], v[3]);
            // A rectangle outside the image ends the command at once, unlike a malformed item,
            // which is merely skipped.
            if (!RectInsideImage(rect, layer.mImage.GetImage()))
                return Error(kImageRectOutOfBounds);
            // Only the rectangle is set. The character's advance comes from LayerSetCharWidths,
            // whereas LoadLegacy fills in both from one number.
            record.mImageRect = rect;
            return true;
        });
}

bool FontData::DoLayerSetCharOffsets(const ListDataElement& params)
{
    // Offsets can be set before the layer has an image, so none is asked for.
    return DoLayerSetCharLists(params, kOffsetValueCount, false,
                               [](FontLayer&, FontLayer::CharData& record, const std::vector<int>& v) {
                                   record.mOffsetX = v[0];
                                   record.mOffsetY = v[1];
                                   return true;
                               });
}

} // namespace Vesk
