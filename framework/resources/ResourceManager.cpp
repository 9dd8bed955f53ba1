// The resource manager's records and the reading of the manifest. Loading and lookup are in
// ResourceManagerLoad.cpp.
#include "framework/resources/ResourceManager.h"

#include "framework/app/VeskAppBase.h"
#include "framework/files/XMLParser.h"
#include "graphics/fonts/Font.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace Vesk
{

namespace
{

// Turns a manifest into resource records without loading the files they name. ParseResourcesFile
// opens the parser and finds the first tag, ParseGroups walks the Resources sections, and
// ParseResources hands each entry to the method for its kind. Image, sound and font entries go
// through ParseCommonResource, which files the record in the map of its kind and in the current
// group's list before the kind's own attributes are read. SetDefaults changes the folder and id
// prefix for the entries after it. The first error is kept by Fail, and false travels back up to
// end the parse.
constexpr char kProgramPath[] = "!program";
constexpr char kSysFontPrefix[] = "!sys:";
// sizeof counts the terminating zero, so one is taken off: "!sys:" is 5 characters.
constexpr std::size_t kSysFontPrefixLength = sizeof(kSysFontPrefix) - 1;
// A path that begins with this mark is not a file in the data folder, so it gets neither the
// default folder nor the path check.
constexpr char kPathMark = '!';

// The leading decimal number of a text as the C library's wide atoi reads it: blanks first, one
// sign, then digits up to the first other character; 0 without digits. Out-of-range values stop
// at the int's limits instead of wrapping.
int LeadingInt(const WString& text, std::size_t start = 0)
{
    std::size_t i = start;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    // One sign is consumed at most: "+-5" stops at the minus and gives 0.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    // Capping at each step keeps a long run of digits from overflowing the long long. The cap is
    // one above INT_MAX so that "-2147483648" still comes out exactly.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    if (negative)
        value = -value;
    // The positive side has one value too many after the cap, so "2147483648" becomes 2147483647
    // here.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Comma-separated integers, each read from its own position.
std::vector<int> ReadIntList(const WString& text)
{
    // There is one value more than there are commas, so the result is never empty: an empty text
    // gives a single 0, and "100,,50" gives 100, 0, 50.
    std::vector<int> values;
    std::size_t start = 0;
    for (;;)
    {
        // No substring is cut out, because LeadingInt stops by itself at the comma.
        values.push_back(LeadingInt(text, start));
        const std::size_t comma = text.find(u',', start);
        if (comma == WString::npos)
            break;
        start = comma + 1;
    }
    return values;
}

// Folds only A to Z, so other letters must match exactly. That is enough for the fixed keywords it
// is compared with.
bool EqualsNoCase(const WString& a, const char16_t* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
    {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? static_cast<char16_t>(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    // Both texts must end together; otherwise "on" would match "once".
    return i == a.size() && b[i] == 0;
}

// The attribute's value, or null when the element does not have it.
const WString* FindAttribute(const XMLElement& element, const char16_t* name)
{
    auto found = element.mAttributes.find(name);
    // The pointer leads into the element's own map, so it must not be used after the element is
    // reused for the next tag.
    return found != element.mAttributes.end() ? &found->second : nullptr;
}

// Presence alone counts, whatever the value: nopal="0" switches the palette off just as nopal="1"
// does.
bool HasAttribute(const XMLElement& element, const char16_t* name)
{
    return FindAttribute(element, name) != nullptr;
}

// A missing attribute and an empty one both give an empty string; use FindAttribute where the
// difference matters.
std::string NarrowAttribute(const XMLElement& element, const char16_t* name)
{
    const WString* value = FindAttribute(element, name);
    return value != nullptr ? WStringToString(*value) : std::string();
}

} // namespace

// ---- Records ----

void ResourceManager::ImageRes::Unload()
{
    mImage.Release();
}

void ResourceManager::FontRes::Unload()
{
    // The font draws from the image, so it goes first.
    delete mFont;
    // Cleared so that a second Unload deletes null, which does nothing.
    mFont = nullptr;
    delete mImage;
    mImage = nullptr;
}

// ---- The manager ----

ResourceManager::ResourceManager(VeskAppBase* application) : mApp(application) {}

// The group lists hold plain pointers to the records freed here, so they must not be followed once
// this has begun. The parser is normally null by now, as each parse deletes its own.
ResourceManager::~ResourceManager()
{
    DestroyResourceMap(mImageMap);
    DestroyResourceMap(mSoundMap);
    DestroyResourceMap(mFontMap);
    delete mXMLParser;
}

// Each record lets go of what it loaded before the map destroys the records themselves.
void ResourceManager::DestroyResourceMap(ResMap& map)
{
    for (auto& [id, res] : map)
        res->Unload();
    map.clear();
}

// Returns false in every case, so a caller can report and leave with one return. Later errors are
// dropped because they often follow from the first.
bool ResourceManager::Fail(const std::string& error)
{
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mError = error;
    if (mXMLParser != nullptr)
    {
        const int line = mXMLParser->GetCurrentLineNum();
        if (line > 0)
            mError += StrFormat(" on Line %d", line);
        const std::string file = mXMLParser->GetFileName();
        if (!file.empty())
            mError += " in File '" + file + "'";
    }
    return false;
}

// Callers pass the path as it will be stored, with any default folder already in front, because
// either part could lead outside. A refusal also records the error.
bool ResourceManager::CheckDataPath(const std::string& path)
{
    // A manifest comes from an archive or a loose file that anybody may have edited; what it
    // names is read from the game's own folder and nowhere else.
    if (IsPathInsideFolder(path))
        return true;
    return Fail("Path leaves the data folder: " + path);
}

// ---- The manifest ----

bool ResourceManager::ParseResourcesFile(const std::string& fileName)
{
    // One parser serves one file, and whatever an earlier call left is dropped first.
    delete mXMLParser;
    mXMLParser = new XMLParser;
    if (!mXMLParser->OpenFile(fileName))
    {
        // Reported while the parser still exists, so its file name can be added to the message.
        Fail("Resource file not found: " + fileName);
        delete mXMLParser;
        mXMLParser = nullptr;
        return false;
    }

    XMLElement element;
    // Anything before the first start tag is skipped without an error.
    for (;;)
    {
        if (!mXMLParser->NextElement(&element))
        {
            // NextElement returns false both for a parser error and at the end of the input, and
            // the two need different messages.
            if (mXMLParser->HasFailed())
                Fail(WStringToString(mXMLParser->GetErrorText()));
            else
                Fail("Expecting ResourceManifest tag");
            delete mXMLParser;
            mXMLParser = nullptr;
            return false;
        }
        if (element.mType == XMLElement::TYPE_START)
            break;
    }
    // A wrong first tag is an error, yet the rest is still read as groups, as before.
    if (element.mValue != u"ResourceManifest")
        Fail("Expecting ResourceManifest tag");
    // From here ParseGroups has charge of the parser and deletes it on every way out. After a
    // wrong first tag the records are still made, but the result is false.
    return ParseGroups();
}

bool ResourceManager::ParseGroups()
{
    XMLElement element;
    // End tags match neither branch below, so the manifest's closing tag passes without notice.
    while (mXMLParser->NextElement(&element))
    {
        if (element.mType == XMLElement::TYPE_START)
        {
            if (element.mValue != u"Resources")
            {
                Fail("Invalid Section '" + WStringToString(element.mValue) + "'");
                break;
            }
            mCurResGroup = NarrowAttribute(element, u"id");
            if (mCurResGroup.empty())
            {
                Fail("No id specified.");
                break;
            }
            // The list is created the first time an id is seen; a later section with the same id
            // adds to the same list.
            mCurResGroupList = &mResGroupMap[mCurResGroup];
            // The reason has already been recorded by Fail, or is waiting in the parser and is
            // picked up after the loop.
            if (!ParseResources())
                break;
        }
        else if (element.mType == XMLElement::TYPE_TEXT)
        {
            Fail("Element Not Expected '" + WStringToString(element.mValue) + "'");
            break;
        }
    }
    // Has to come before the delete below, which takes the error text with it. If a manifest error
    // was recorded first, this one is dropped.
    if (mXMLParser->HasFailed())
        Fail(WStringToString(mXMLParser->GetErrorText()));
    delete mXMLParser;
    mXMLParser = nullptr;
    // Nothing here clears mHasFailed, so an error from an earlier file makes this result false
    // too.
    return !mHasFailed;
}

// Reads the entries of one section up to its end tag. The end tag of each entry is consumed within
// the same round, so an end tag met at the top of the loop is the section's own.
bool ResourceManager::ParseResources()
{
    XMLElement element;
    for (;;)
    {
        // No message is recorded here: ParseGroups asks the parser whether it failed.
        if (!mXMLParser->NextElement(&element))
            return false;
        if (element.mType == XMLElement::TYPE_START)
        {
            bool parsed = false;
            if (element.mValue == u"Image")
                parsed = ParseImageResource(element);
            else if (element.mValue == u"Sound")
                parsed = ParseSoundResource(element);
            else if (element.mValue == u"Font")
                parsed = ParseFontResource(element);
            else if (element.mValue == u"SetDefaults")
                parsed = ParseSetDefaults(element);
            else
                return Fail("Invalid Section '" + WStringToString(element.mValue) + "'");
            // The entry's method has recorded the error already.
            if (!parsed)
                return false;
            // Entries have no content: their end tag follows at once.
            XMLElement end;
            if (!mXMLParser->NextElement(&end))
                return false;
            if (end.mType != XMLElement::TYPE_END)
                return Fail("Unexpected element found.");
        }
        else if (element.mType == XMLElement::TYPE_TEXT)
        {
            return Fail("Element Not Expected '" + WStringToString(element.mValue) + "'");
        }
        else if (element.mType == XMLElement::TYPE_END)
        {
            return true;
        }
    }
}

// An attribute that is absent leaves its default as it was. The defaults are members and are not
// reset between sections, so they hold until another SetDefaults changes them.
bool ResourceManager::ParseSetDefaults(XMLElement& element)
{
    if (const WString* path = FindAttribute(element, u"path"))
    {
        // An empty path goes back to no default folder: "/" alone would name the root.
        const std::string folder = RemoveTrailingSlash(WStringToString(*path));
        // Both "images" and "images/" end up as "images/", so a path can be appended directly.
        mDefaultPath = folder.empty() ? std::string() : folder + "/";
    }
    // Put straight in front of the id, with no separator added: "IMAGE_" and "LOGO" give
    // "IMAGE_LOGO".
    if (const WString* prefix = FindAttribute(element, u"idprefix"))
        mDefaultIdPrefix = RemoveTrailingSlash(WStringToString(*prefix));
    return true;
}

// On success the record moves into the map and res is left empty, so callers must take their typed
// pointer beforehand. When it fails, the record stays with the caller and dies there.
bool ResourceManager::ParseCommonResource(XMLElement& element, std::unique_ptr<BaseRes>& res, ResMap& map)
{
    const std::string path = NarrowAttribute(element, u"path");
    // Also guards the look at the first character below.
    if (path.empty())
        return Fail("No path specified.");
    res->mFromProgram = path == kProgramPath;
    if (path[0] == kPathMark)
    {
        res->mPath = path;
    }
    else
    {
        res->mPath = mDefaultPath + path;
        if (!CheckDataPath(res->mPath))
            return false;
    }

    const WString* id = FindAttribute(element, u"id");
    // Without an id attribute the file name from the path stands in. An id that is present but
    // empty leaves just the prefix.
    res->mId = mDefaultIdPrefix + (id != nullptr ? WStringToString(*id) : GetFileName(res->mPath));
    res->mResGroup = mCurResGroup;
    res->mXMLAttributes = element.mAttributes;

    // Checked before emplace, which may consume the record even when the key is taken. Each kind
    // has its own map, so an image and a sound can share an id.
    if (map.count(res->mId) != 0)
        return Fail("Resource already defined.");
    // The plain pointer is taken before the move, both for the key and for the group list. The map
    // owns the record; the list just refers to it.
    BaseRes* record = res.get();
    map.emplace(record->mId, std::move(res));
    if (mCurResGroupList != nullptr)
        mCurResGroupList->push_back(record);
    return true;
}

// The record is in the map before its own attributes are read, so an error further down leaves it
// there partly filled while the parse reports failure.
bool ResourceManager::ParseImageResource(XMLElement& element)
{
    std::unique_ptr<BaseRes> made = std::make_unique<ImageRes>();
    // Still valid after ParseCommonResource moves the owner into the map, because the record
    // itself stays where it is.
    auto* res = static_cast<ImageRes*>(made.get());
    if (!ParseCommonResource(element, made, mImageMap))
        return false;

    if (const WString* alpha = FindAttribute(element, u"alphaimage"))
    {
        // The default folder goes in front in every case, and a leading mark makes no exception
        // here, unlike for the main path.
        const std::string path = mDefaultPath + WStringToString(*alpha);
        if (!CheckDataPath(path))
            return false;
        res->mAlphaImage = path;
    }
    if (const WString* grid = FindAttribute(element, u"alphagrid"))
    {
        const std::string path = mDefaultPath + WStringToString(*grid);
        if (!CheckDataPath(path))
            return false;
        res->mAlphaGridImage = path;
    }
    res->mVariant = NarrowAttribute(element, u"variant");
    // This and the next flag are reversed: the attribute switches off something that is on without
    // it.
    res->mAutoFindAlpha = !HasAttribute(element, u"noalpha");
    res->mPalletize = !HasAttribute(element, u"nopal");
    res->mA4R4G4B4 = HasAttribute(element, u"a4r4g4b4");
    res->mA8R8G8B8 = HasAttribute(element, u"a8r8g8b8");
    res->mDDSurface = HasAttribute(element, u"ddsurface");
    // With no application the image is treated as not accelerated, so nobits2d applies and
    // nobits3d does not.
    const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
    res->mPurgeBits = HasAttribute(element, u"nobits") || (is3D && HasAttribute(element, u"nobits3d")) ||
                      (!is3D && HasAttribute(element, u"nobits2d"));
    res->mMinimizeSubdivisions = HasAttribute(element, u"minsubdivide");

    // The cel size is the image size divided by these, so a grid needs at least one of each.
    const WString* rows = FindAttribute(element, u"rows");
    const WString* cols = FindAttribute(element, u"cols");
    const int rowCount = rows != nullptr ? LeadingInt(*rows) : 1;
    const int colCount = cols != nullptr ? LeadingInt(*cols) : 1;
    // Text without digits reads as 0 and is refused here along with zero and negative counts; a
    // missing attribute counts as 1.
    if (rowCount < 1 || colCount < 1)
        return Fail("Invalid number of rows or cols.");
    res->mRows = rowCount;
    res->mCols = colCount;

    if (const WString* color = FindAttribute(element, u"alphacolor"))
    {
        // Starts from the present colour because sscanf writes nothing when the text has no
        // hexadecimal number, so such a text leaves the colour alone.
        unsigned int value = res->mAlphaColor;
        std::sscanf(WStringToString(*color).c_str(), "%x", &value);
        res->mAlphaColor = value;
    }

    int kind = AnimInfo::ANIM_NONE;
    if (const WString* anim = FindAttribute(element, u"anim"))
    {
        if (EqualsNoCase(*anim, u"none"))
            kind = AnimInfo::ANIM_NONE;
        else if (EqualsNoCase(*anim, u"once"))
            kind = AnimInfo::ANIM_ONCE;
        else if (EqualsNoCase(*anim, u"pingpong"))
            kind = AnimInfo::ANIM_PINGPONG;
        else if (EqualsNoCase(*anim, u"loop"))
            kind = AnimInfo::ANIM_LOOP;
        else
            return Fail("Invalid animation type.");
    }
    res->mAnimInfo.mKind = kind;
    // For an image that is not animated, the delay and frame map attributes are ignored without an
    // error.
    if (kind != AnimInfo::ANIM_NONE)
    {
        if (const WString* delay = FindAttribute(element, u"framedelay"))
            res->mAnimInfo.mFrameDelay = LeadingInt(*delay);
        const WString* begin = FindAttribute(element, u"begindelay");
        const WString* end = FindAttribute(element, u"enddelay");
        const int beginDelay = begin != nullptr ? LeadingInt(*begin) : 0;
        const int endDelay = end != nullptr ? LeadingInt(*end) : 0;
        if (const WString* delays = FindAttribute(element, u"perframedelay"))
            res->mAnimInfo.mPerFrameDelay = ReadIntList(*delays);
        if (const WString* map = FindAttribute(element, u"framemap"))
            res->mAnimInfo.mFrameMap = ReadIntList(*map);
        // Comes last, once the frame delay, the lists and both end delays are known. The frame
        // count is the longer side of the grid: 1 row of 8 columns gives 8.
        res->mAnimInfo.Compute(std::max(res->mRows, res->mCols), beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ParseSoundResource(XMLElement& element)
{
    std::unique_ptr<BaseRes> made = std::make_unique<SoundRes>();
    auto* res = static_cast<SoundRes*>(made.get());
    if (!ParseCommonResource(element, made, mSoundMap))
        return false;
    // Text that is not a number leaves the volume as the record was made with, and the same goes
    // for the panning below.
    if (const WString* volume = FindAttribute(element, u"volume"))
        std::sscanf(WStringToString(*volume).c_str(), "%lf", &res->mVolume);
    if (const WString* pan = FindAttribute(element, u"pan"))
        std::sscanf(WStringToString(*pan).c_str(), "%d", &res->mPanning);
    return true;
}

bool ResourceManager::ParseFontResource(XMLElement& element)
{
    std::unique_ptr<BaseRes> made = std::make_unique<FontRes>();
    auto* res = static_cast<FontRes*>(made.get());
    if (!ParseCommonResource(element, made, mFontMap))
        return false;

    // Taken as written: the default folder is not put in front, unlike for an image's alpha files.
    res->mImagePath = NarrowAttribute(element, u"image");
    if (!res->mImagePath.empty() && !CheckDataPath(res->mImagePath))
    {
        // The record is already in the map, so the refused path is removed from it.
        res->mImagePath.clear();
        return false;
    }
    res->mTags = NarrowAttribute(element, u"tags");

    // The mark at the start kept the default folder off this path, so the prefix is still at
    // position 0.
    if (res->mPath.compare(0, kSysFontPrefixLength, kSysFontPrefix) == 0)
    {
        res->mSysFont = true;
        const WString* size = FindAttribute(element, u"size");
        res->mSize = size != nullptr ? LeadingInt(*size) : 0;
        // A missing size, a zero and text without digits all arrive here as 0.
        if (res->mSize <= 0)
            return Fail("SysFont needs point size");
        // The style flags are read for system fonts alone; on other fonts these attributes have no
        // effect here.
        res->mBold = HasAttribute(element, u"bold");
        res->mItalic = HasAttribute(element, u"italic");
        res->mShadow = HasAttribute(element, u"shadow");
        res->mUnderline = HasAttribute(element, u"underline");
    }
    return true;
}

} // namespace Vesk
