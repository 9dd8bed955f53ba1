// The resource manager's loading, unloading and lookups: images through the application's
// shared images (with separate alpha pictures, palettes, texture hints, surface and bit-dropping
// requests and animation data), sounds into the sound manager, fonts from descriptions, from
// the system's faces or as copies of other fonts.
#include "framework/resources/ResourceManager.h"

#include "framework/app/VeskAppBase.h"
#include "framework/sound/SoundManager.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/SysFont.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/DDImage.h"
#include "platform/system/Unicode.h"

#include <algorithm>

namespace Vesk
{

namespace
{

// The array's size counts the terminating zero, so the length below is 6 - 1 = 5 characters.
constexpr char kRefFontPrefix[] = "!ref:";
constexpr std::size_t kRefFontPrefixLength = sizeof(kRefFontPrefix) - 1;
constexpr std::size_t kSysFontFaceStart = 5; // after "!sys:"
constexpr std::size_t kMaxTagsLength = 1023;
constexpr char kTagSeparators[] = ", \r\n\t";
// Keeps the low 24 bits of a pixel, the colour, and clears the top byte so a new alpha can be put
// there.
constexpr std::uint32_t kColourMask = 0x00FFFFFF;
constexpr int kAlphaShift = 24;

// Loaded means that the record's own field holds an object: a shared image, a sound id other than
// -1 or a font. The casts rely on mType, which each record type's constructor sets.
bool IsLoaded(const ResourceManager::BaseRes* res)
{
    switch (res->mType)
    {
    case ResourceManager::ResType_Image:
        return static_cast<const ResourceManager::ImageRes*>(res)->mImage.GetSharedImage() != nullptr;
    case ResourceManager::ResType_Sound:
        return static_cast<const ResourceManager::SoundRes*>(res)->mSoundId != -1;
    case ResourceManager::ResType_Font:
        return static_cast<const ResourceManager::FontRes*>(res)->mFont != nullptr;
    }
    return false;
}

// The cast is unchecked, so the caller must name the record type that belongs to the map.
// Searching with find keeps an unknown id from adding an empty record.
template <typename Res> Res* FindRecord(ResourceManager::ResMap& map, const std::string& id)
{
    auto found = map.find(id);
    return found != map.end() ? static_cast<Res*>(found->second.get()) : nullptr;
}

} // namespace

// Putting the id back to -1 makes the record count as not loaded, so a second call releases
// nothing and the group can load it again.
void ResourceManager::SoundRes::Unload()
{
    if (mSoundId >= 0 && mSoundManager != nullptr)
        mSoundManager->ReleaseSound(static_cast<unsigned int>(mSoundId));
    mSoundId = -1;
}

// ---- Groups ----

void ResourceManager::StartLoadResources(const std::string& group)
{
    mError.clear();
    mHasFailed = false;
    mCurResGroup = group;
    // A name with no list yet gets an empty one here, so loading such a group ends at once without
    // an error. The pointer stays good when other groups are added, because a std::map does not
    // move its entries.
    mCurResGroupList = &mResGroupMap[group];
    mCurResGroupListItr = mCurResGroupList->begin();
    if (mApp == nullptr)
        return;
    // The group's pictures are decoded ahead while the loads go down the list.
    std::vector<ImageLib::DecodeAhead::Request> pictures;
    // The same records are passed over here as in LoadNextOfGroup, so nothing is decoded that the
    // load would skip. Each request carries the alpha colour DoLoadImage will set for that
    // picture.
    for (BaseRes* res : *mCurResGroupList)
        if (res->mType == ResType_Image && !res->mFromProgram && !IsLoaded(res))
            pictures.push_back({res->mPath, static_cast<ImageRes*>(res)->mAlphaColor});
    mApp->DecodeImagesAhead(std::move(pictures));
}

// False alone does not tell a finished group from a failed one; the caller asks HadError for that.
bool ResourceManager::LoadNextResource()
{
    const bool loaded = LoadNextOfGroup();
    // The group is done, or has failed: nothing more of it is decoded ahead.
    if (!loaded && mApp != nullptr)
        mApp->StopDecodingAhead();
    return loaded;
}

bool ResourceManager::LoadNextOfGroup()
{
    // The list is null until StartLoadResources has been called, and a standing error blocks
    // further loading until the group is started again.
    if (mHasFailed || mCurResGroupList == nullptr)
        return false;
    while (mCurResGroupListItr != mCurResGroupList->end())
    {
        // The position moves on before the load, so each call resumes at the following record
        // whatever the outcome. Starting the group anew after a failure goes back to the front,
        // and the records loaded by then are skipped.
        BaseRes* res = *mCurResGroupListItr++;
        if (res->mFromProgram || IsLoaded(res))
            continue;
        switch (res->mType)
        {
        case ResType_Image:
            return DoLoadImage(static_cast<ImageRes*>(res));
        case ResType_Sound:
            return DoLoadSound(static_cast<SoundRes*>(res));
        case ResType_Font:
            return DoLoadFont(static_cast<FontRes*>(res));
        }
    }
    return false;
}

// The loop ends on the first false, and mHasFailed then decides which kind of end it was. After a
// failure the records loaded so far stay loaded, but the group is not entered in mLoadedGroups.
bool ResourceManager::LoadResources(const std::string& group)
{
    mError.clear();
    mHasFailed = false;
    StartLoadResources(group);
    while (LoadNextResource())
    {
    }
    if (mHasFailed)
        return false;
    mLoadedGroups.insert(group);
    return true;
}

// The three DoLoad methods call this as their last step, when the record is already filled, so an
// override can use the loaded object. Fonts loaded through GetFont come through here too.
void ResourceManager::ResourceLoadedHook(BaseRes* /*res*/) {}

// Only the loaded objects go. No record is erased, so the pointers in the group lists remain
// valid.
void ResourceManager::DeleteResources(ResMap& map, const std::string& group)
{
    for (auto& [id, res] : map)
        if (group.empty() || res->mResGroup == group)
            res->Unload();
}

void ResourceManager::DeleteResources(const std::string& group)
{
    DeleteResources(mImageMap, group);
    DeleteResources(mSoundMap, group);
    DeleteResources(mFontMap, group);
    mLoadedGroups.erase(group);
}

// A group's list mixes the kinds, so it is filtered by type; an empty group counts straight from
// the kind's map. With three images, one of them "!program", and two sounds in a group, the image
// count is 2 and the sound count 2.
int ResourceManager::CountRecords(const std::string& group, ResType type)
{
    const ResMap& map = type == ResType_Image ? mImageMap : type == ResType_Sound ? mSoundMap : mFontMap;
    if (group.empty())
    {
        int count = 0;
        for (const auto& [id, res] : map)
            count += res->mFromProgram ? 0 : 1;
        return count;
    }
    // Unlike StartLoadResources, asking about an unknown group creates no list for it.
    auto found = mResGroupMap.find(group);
    if (found == mResGroupMap.end())
        return 0;
    int count = 0;
    for (const BaseRes* res : found->second)
        count += res->mType == type && !res->mFromProgram ? 1 : 0;
    return count;
}

int ResourceManager::GetNumImages(const std::string& group)
{
    return CountRecords(group, ResType_Image);
}

int ResourceManager::GetNumSounds(const std::string& group)
{
    return CountRecords(group, ResType_Sound);
}

int ResourceManager::GetNumFonts(const std::string& group)
{
    return CountRecords(group, ResType_Font);
}

// Records already loaded are in this total but are skipped by LoadNextResource. A group of 10 with
// 4 loaded gives at most 6 successful calls, which matters to a progress bar.
int ResourceManager::GetNumResources(const std::string& group)
{
    return GetNumImages(group) + GetNumSounds(group) + GetNumFonts(group);
}

// ---- Images ----

bool ResourceManager::DoLoadImage(ImageRes* res)
{
    if (mApp == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mPath.c_str()));
    // The compose colour is a setting of ImageLib, not an argument of the load, so it is set just
    // before the call. It goes back to the default before the result is tested, so a failed load
    // cannot leave this record's colour behind for the next picture.
    ImageLib::SetAlphaComposeColor(res->mAlphaColor);
    bool isNew = false;
    SharedImageHandle handle = mApp->GetSharedImage(res->mPath, res->mVariant, &isNew);
    ImageLib::SetAlphaComposeColor(ImageLib::kDefaultAlphaComposeColor);
    // The cast gives null both for an empty handle and for an image of another type, so one test
    // covers both.
    auto* image = dynamic_cast<MemoryImage*>(handle.GetSharedImage());
    if (image == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mPath.c_str()));

    // An image another record loaded before has had its alpha pictures applied then.
    if (isNew)
    {
        if (!res->mAlphaImage.empty() && !ApplyAlphaImage(image, res))
            return false;
        if (!res->mAlphaGridImage.empty() && !ApplyAlphaGridImage(res, image))
            return false;
    }

    image->CheckAlpha();
    // The record takes the handle only after the alpha pictures have been applied; when one of
    // them fails, the record still counts as not loaded.
    res->mImage = handle;

    // The request is only noted here. The bits are dropped at the end of the method, after the
    // palette and texture steps. A surface request below turns it on even when mPurgeBits is off.
    image->mDropBitsRequested = res->mPurgeBits;
    if (res->mDDSurface)
    {
        image->CheckAlpha();
        // A surface holds no partial alpha, so only images without it can live on one.
        auto* displayImage = dynamic_cast<DDImage*>(image);
        if (displayImage != nullptr && !image->mHasPartialAlpha)
        {
            displayImage->mWantsSurface = true;
            image->mDropBitsRequested = true;
        }
    }

    if (res->mPalletize)
    {
        // An image that already has a colour table is only marked as palettized; the conversion is
        // not run again.
        if (image->mColorTable == nullptr)
            image->Palettize();
        else
            image->mPalettized = true;
    }

    // The record's hints are added to the flags the image already has, so those are kept.
    int textureFlags = image->GetTextureFlags();
    if (res->mA4R4G4B4)
        textureFlags |= kTextureFormatA4R4G4B4;
    if (res->mA8R8G8B8)
        textureFlags |= kTextureFormatA8R8G8B8;
    if (res->mMinimizeSubdivisions)
        textureFlags |= kTextureFormatMinSubdivide;
    image->SetTextureFlags(textureFlags);

    // The image gets its own copy, and the record keeps the original for a later reload.
    if (res->mAnimInfo.mKind != AnimInfo::ANIM_NONE)
        image->mAnimInfo = std::make_unique<AnimInfo>(res->mAnimInfo);
    image->mNumRows = res->mRows;
    image->mNumCols = res->mCols;

    if (image->mDropBitsRequested)
        image->DropMemoryBits();

    ResourceLoadedHook(res);
    return true;
}

// Replaces the alpha of every pixel and leaves the colour alone. Both pictures must have the same
// width and height, because one index walks both pixel arrays.
bool ResourceManager::ApplyAlphaImage(MemoryImage* image, ImageRes* res)
{
    std::unique_ptr<ImageLib::Image> alpha = ImageLib::LoadImageByName(res->mAlphaImage, true);
    if (!alpha)
        return Fail(StrFormat("Failed to load image: %s", res->mAlphaImage.c_str()));
    if (alpha->GetWidth() != image->GetWidth() || alpha->GetHeight() != image->GetHeight())
        return Fail(StrFormat("AlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                              res->mAlphaImage.c_str()));
    std::uint32_t* bits = image->GetBits();
    const std::uint32_t* alphaBits = alpha->GetBits();
    const std::size_t count = static_cast<std::size_t>(image->GetWidth()) * image->GetHeight();
    // The shift binds tighter than the "or". A pixel 0x80123456 with an alpha picture pixel
    // 0x000000C0 becomes 0xC0123456: the old alpha 0x80 is replaced, not blended.
    for (std::size_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & kColourMask) | (alphaBits[i] & 0xFF) << kAlphaShift;
    image->BitsChanged();
    return true;
}

// The grid picture must be exactly one cel in size: an image of 128 by 64 with 4 columns and 2
// rows needs one of 32 by 32. The division rounds down, so pixels left over at the right or bottom
// edge keep their alpha.
bool ResourceManager::ApplyAlphaGridImage(ImageRes* res, MemoryImage* image)
{
    std::unique_ptr<ImageLib::Image> grid = ImageLib::LoadImageByName(res->mAlphaGridImage, true);
    if (!grid)
        return Fail(StrFormat("Failed to load image: %s", res->mAlphaGridImage.c_str()));
    // The manifest reader refuses grids of fewer than one row or column.
    const int rows = std::max(res->mRows, 1);
    const int cols = std::max(res->mCols, 1);
    const int celWidth = image->GetWidth() / cols;
    const int celHeight = image->GetHeight() / rows;
    if (grid->GetWidth() != celWidth || grid->GetHeight() != celHeight)
        return Fail(StrFormat("GridAlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                              res->mAlphaGridImage.c_str()));
    std::uint32_t* bits = image->GetBits();
    const std::uint32_t* gridBits = grid->GetBits();
    const int width = image->GetWidth();
    for (int row = 0; row < rows; ++row)
    {
        for (int col = 0; col < cols; ++col)
        {
            for (int y = 0; y < celHeight; ++y)
            {
                // Start of pixel row y of this cel within the whole image. With cels of 32 by 32
                // in a width of 128, row 1, column 2 and y 3 give (32 + 3) * 128 + 64 = 4544,
                // while the grid is read from 3 * 32 = 96.
                std::uint32_t* line =
                    bits + static_cast<std::size_t>(row * celHeight + y) * width + col * celWidth;
                const std::uint32_t* source = gridBits + static_cast<std::size_t>(y) * celWidth;
                for (int x = 0; x < celWidth; ++x)
                    line[x] = (line[x] & kColourMask) | (source[x] & 0xFF) << kAlphaShift;
            }
        }
    }
    image->BitsChanged();
    return true;
}

// ---- Sounds ----

bool ResourceManager::DoLoadSound(SoundRes* res)
{
    // Without an application or a sound manager the id stays -1, so these cases end in the same
    // error as having no free id.
    SoundManager* sounds = mApp != nullptr ? mApp->soundManager : nullptr;
    const int id = sounds != nullptr ? sounds->GetFreeSoundId() : -1;
    if (id < 0)
        return Fail("Out of free sound ids");
    if (!sounds->LoadSound(static_cast<unsigned int>(id), res->mPath))
        return Fail(StrFormat("Failed to load sound: %s", res->mPath.c_str()));
    if (res->mVolume >= 0.0)
        sounds->SetBaseVolume(static_cast<unsigned int>(id), res->mVolume);
    if (res->mPanning != 0)
        sounds->SetBasePan(static_cast<unsigned int>(id), res->mPanning);
    // The id is stored only after the load succeeded. The manager is kept beside it because Unload
    // must release the sound in the manager that holds it.
    res->mSoundId = id;
    res->mSoundManager = sounds;
    ResourceLoadedHook(res);
    return true;
}

// ---- Fonts ----

bool ResourceManager::DoLoadFont(FontRes* res)
{
    Font* font = nullptr;
    if (res->mSysFont)
    {
        // Windows 9x draws bold by drawing the regular face twice, a pixel apart.
        const bool simulateBold = res->mBold && IsWin9x();
        // Takes the face name after the prefix: "!sys:Face" gives "Face". The path must have at
        // least five characters, since substr throws when the start lies past the end.
        auto* sysFont = new SysFont(res->mPath.substr(kSysFontFaceStart), res->mSize,
                                    res->mBold && !simulateBold, res->mItalic, res->mUnderline);
        sysFont->mSimulateBold = simulateBold;
        sysFont->mDrawShadow = res->mShadow;
        font = sysFont;
    }
    else if (!res->mImagePath.empty())
    {
        DDImage* image = mApp != nullptr ? mApp->GetImage(res->mImagePath, true) : nullptr;
        if (image == nullptr)
            return Fail(StrFormat("Failed to load image: %s", res->mImagePath.c_str()));
        // The record owns its glyph picture, so an earlier one is deleted, but only once the new
        // one has been obtained.
        delete res->mImage;
        res->mImage = image;
        font = new ImageFont(image, res->mPath);
    }
    else if (res->mPath.compare(0, kRefFontPrefixLength, kRefFontPrefix) == 0)
    {
        const std::string refId = res->mPath.substr(kRefFontPrefixLength);
        // FindFont does not load, so the font referred to must be loaded already, for instance by
        // standing earlier in the same group.
        Font* original = FindFont(refId);
        if (original == nullptr)
            return Fail("Ref font not found: " + refId);
        font = original->Duplicate();
    }
    else
    {
        font = new ImageFont(mApp, res->mPath);
    }

    // Only image fonts have font data to verify and take tags; for other fonts, mTags has no
    // effect.
    if (auto* imageFont = dynamic_cast<ImageFont*>(font))
    {
        if (imageFont->mFontData == nullptr || !imageFont->mFontData->mInitialized)
        {
            // A constructor cannot return failure, so it shows in the font data. The font is
            // deleted before the picture it was built on, and clearing mImage keeps a later load
            // from deleting that picture twice.
            delete font;
            delete res->mImage;
            res->mImage = nullptr;
            return Fail(StrFormat("Failed to load font: %s", res->mPath.c_str()));
        }
        if (!res->mTags.empty())
        {
            const std::string tags = res->mTags.substr(0, kMaxTagsLength);
            std::size_t start = 0;
            while (start < tags.size())
            {
                // Each pass takes the text up to the next separator, and empty pieces are skipped.
                // "bold, big" gives "bold" from 0 to 4, nothing at 5, where the space follows the
                // comma, and "big" from 6 to 9.
                std::size_t end = tags.find_first_of(kTagSeparators, start);
                if (end == std::string::npos)
                    end = tags.size();
                if (end > start)
                    imageFont->AddTag(Platform::Utf8ToUtf16(tags.substr(start, end - start)));
                start = end + 1;
            }
            // Runs once, after the last tag has been added.
            imageFont->PrepareLayers();
        }
    }

    res->mFont = font;
    ResourceLoadedHook(res);
    return true;
}

// ---- Lookups ----

SharedImageHandle ResourceManager::GetImage(const std::string& id)
{
    ImageRes* res = FindRecord<ImageRes>(mImageMap, id);
    return res != nullptr ? res->mImage : SharedImageHandle();
}

Font* ResourceManager::GetFont(const std::string& id)
{
    FontRes* res = FindRecord<FontRes>(mFontMap, id);
    if (res == nullptr)
        return nullptr;
    // This load works outside the group's sequence: it neither moves the load position nor is held
    // back by a standing error. A later group load skips the font if it succeeded; a failure is
    // recorded through Fail and null is returned.
    if (res->mFont == nullptr && !res->mFromProgram)
        DoLoadFont(res);
    return res->mFont;
}

Font* ResourceManager::FindFont(const std::string& id)
{
    FontRes* res = FindRecord<FontRes>(mFontMap, id);
    return res != nullptr ? res->mFont : nullptr;
}

SharedImageHandle ResourceManager::GetImageThrow(const std::string& id)
{
    ImageRes* res = FindRecord<ImageRes>(mImageMap, id);
    if (res != nullptr && res->mImage.GetImage() != nullptr)
        return res->mImage;
    // Fail keeps the first error, so if one is already standing the exception carries that older
    // text, not this id. The error also outlives the exception and stops LoadNextResource until a
    // group is started again.
    Fail(StrFormat("Image resource not found: %s", id.c_str()));
    ResourceManagerException exception;
    exception.mWhat = mError;
    throw exception;
}

int ResourceManager::GetSoundThrow(const std::string& id)
{
    SoundRes* res = FindRecord<SoundRes>(mSoundMap, id);
    // Any id but -1 counts as loaded, so sound id 0 is a valid answer.
    if (res != nullptr && res->mSoundId != -1)
        return res->mSoundId;
    Fail(StrFormat("Sound resource not found: %s", id.c_str()));
    ResourceManagerException exception;
    exception.mWhat = mError;
    throw exception;
}

Font* ResourceManager::GetFontThrow(const std::string& id)
{
    FontRes* res = FindRecord<FontRes>(mFontMap, id);
    // A font whose record exists but is not loaded ends in the exception too; GetFont is the
    // lookup that would load it.
    if (res != nullptr && res->mFont != nullptr)
        return res->mFont;
    Fail(StrFormat("Font resource not found: %s", id.c_str()));
    ResourceManagerException exception;
    exception.mWhat = mError;
    throw exception;
}

} // namespace Vesk
