// The resource manager: every image, sound and font of the game by a string id, read from the
// manifest properties\resources.xml, which lists them in named groups. The manager keeps one
// record per resource, loads a group on request (all at once, or one resource per call for a
// progress bar) and hands out the loaded objects by id. The application makes one with its own
// address and keeps it for the whole run.
//
// Threads: the loading thread loads groups while the main thread draws the loading screen. The
// manager has no lock of its own: records are never made or removed by loading, and the objects
// a load makes are looked up by the main thread once the group has loaded.
#pragma once

#include "framework/util/Common.h"
#include "graphics/images/Image.h"
#include "graphics/images/SharedImage.h"

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Vesk
{

class DDImage;
class Font;
class MemoryImage;
class SoundManager;
class VeskAppBase;
class XMLElement;
class XMLParser;

// Thrown by the lookups that must find a loaded resource; carries the manager's error text.
class ResourceManagerException : public std::exception
{
public:
    ResourceManagerException() = default;
    const char* what() const noexcept override { return mWhat.c_str(); }

    std::string mWhat;
};

class ResourceManager
{
public:
    enum ResType
    {
        ResType_Image = 0,
        ResType_Sound = 1,
        ResType_Font = 2,
    };

    using XMLParamMap = std::map<WString, WString>;

    // What every manifest entry has.
    struct BaseRes
    {
        BaseRes() = default;
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;
        virtual ~BaseRes() = default;
        // Lets go of the loaded object; the record stays and can be loaded again.
        virtual void Unload() {}

        ResType mType = ResType_Image;
        std::string mId;            // the id prefix of its time + the id
        std::string mResGroup;      // the group it was declared in
        std::string mPath;          // the file, or a "!" form as written
        XMLParamMap mXMLAttributes; // every attribute of its element, for the game's own use
        bool mFromProgram = false;  // "!program": the program supplies the object
    };

    struct ImageRes : BaseRes
    {
        ImageRes() { mType = ResType_Image; }
        void Unload() override;

        SharedImageHandle mImage;
        std::string mAlphaImage;     // a picture whose blue channel becomes the alpha
        std::string mAlphaGridImage; // the same for one cel, applied to every cel
        std::string mVariant;
        bool mAutoFindAlpha = true;
        bool mPalletize = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mPurgeBits = false;
        bool mMinimizeSubdivisions = false;
        int mRows = 1;
        int mCols = 1;
        std::uint32_t mAlphaColor = 0xFFFFFF;
        AnimInfo mAnimInfo;
    };

    struct SoundRes : BaseRes
    {
        SoundRes() { mType = ResType_Sound; }
        void Unload() override;

        int mSoundId = -1;
        double mVolume = -1.0; // below 0: the sound manager's default
        int mPanning = 0;
        SoundManager* mSoundManager = nullptr; // the manager that holds the sound once loaded
    };

    struct FontRes : BaseRes
    {
        FontRes() { mType = ResType_Font; }
        void Unload() override;

        Font* mFont = nullptr;
        Image* mImage = nullptr; // the glyph picture of a width-file font, owned
        std::string mImagePath;  // as written: not prefixed by the default path
        std::string mTags;
        bool mSysFont = false;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        int mSize = 0;
    };

    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::list<BaseRes*>;
    using ResGroupMap = std::map<std::string, ResList>;

    explicit ResourceManager(VeskAppBase* application);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // ---- Reading the manifest (virtual slots in the order of the class's table) ----
    // Takes the path, id, group and attributes every entry has, and enters the record in the
    // map of its kind and in the current group's list; the map then owns it. On failure the
    // record stays with the caller.
    virtual bool ParseCommonResource(XMLElement& element, std::unique_ptr<BaseRes>& res, ResMap& map);
    virtual bool ParseSoundResource(XMLElement& element);
    virtual bool ParseImageResource(XMLElement& element);
    virtual bool ParseFontResource(XMLElement& element);
    virtual bool ParseSetDefaults(XMLElement& element);
    // The entries of one Resources element, up to its end tag.
    virtual bool ParseResources();

    // ---- Unloading and loading ----
    // Unloads every record of the group from the three maps; the group no longer counts as
    // loaded.
    virtual void DeleteResources(const std::string& group);
    // Unloads the map's records of the group (every record for an empty group).
    virtual void DeleteResources(ResMap& map, const std::string& group);
    virtual bool DoLoadImage(ImageRes* res);
    virtual bool DoLoadFont(FontRes* res);
    virtual bool DoLoadSound(SoundRes* res);

    virtual ~ResourceManager();

    // The next resource of the started group that is neither supplied by the program nor
    // loaded already: true when it loaded; false at the end of the group, when its load failed
    // or while an error is standing.
    virtual bool LoadNextResource();
    // Called with each record that loaded; does nothing here.
    virtual void ResourceLoadedHook(BaseRes* res);
    // Clears the error and puts the load position at the start of the group's list; the group's
    // pictures are decoded ahead on threads of the application's while it loads.
    virtual void StartLoadResources(const std::string& group);
    // Loads the whole group; true, and the group counts as loaded, when nothing failed.
    virtual bool LoadResources(const std::string& group);

    // ---- Lookups that must find a loaded resource: they record "... resource not found: id"
    // and throw ResourceManagerException with the standing error text. They never load. ----
    virtual SharedImageHandle GetImageThrow(const std::string& id);
    virtual int GetSoundThrow(const std::string& id);
    virtual Font* GetFontThrow(const std::string& id);

    // ---- The manifest ----
    // True when the whole manifest was read without error.
    bool ParseResourcesFile(const std::string& fileName);
    bool HadError() const { return mHasFailed; }
    std::string GetErrorText() const { return mError; }
    // Records the first error until StartLoadResources or LoadResources resets it; while a
    // manifest is read, its line and file name are appended. Answers false for callers to
    // return.
    bool Fail(const std::string& error);

    // ---- Counts and plain lookups ----
    // The records of the group that are read from files ("!program" ones are not counted,
    // loaded ones are); an empty group counts every record of the kind.
    int GetNumResources(const std::string& group);
    int GetNumImages(const std::string& group);
    int GetNumSounds(const std::string& group);
    int GetNumFonts(const std::string& group);
    bool IsGroupLoaded(const std::string& group) const { return mLoadedGroups.count(group) != 0; }
    // The image record's handle; empty when the id is unknown or the image not loaded.
    SharedImageHandle GetImage(const std::string& id);
    // The font, loaded now when its record is not loaded yet; null when the id is unknown, the
    // record is the program's or its load failed.
    Font* GetFont(const std::string& id);
    // The font when it is loaded; never loads.
    Font* FindFont(const std::string& id);

    // ---- State ----
    std::set<std::string> mLoadedGroups; // loaded whole without error
    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    XMLParser* mXMLParser = nullptr; // only while a manifest is read
    std::string mError;
    bool mHasFailed = false;
    VeskAppBase* mApp;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    ResGroupMap mResGroupMap; // the records of each group in manifest order, not owned
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupListItr;

protected:
    // The groups of the manifest after its first start tag.
    bool ParseGroups();
    // Unloads and deletes every record of the map.
    void DestroyResourceMap(ResMap& map);
    // A picture's blue channel as the alpha of the whole image, or of every cel of it.
    bool ApplyAlphaImage(MemoryImage* image, ImageRes* res);
    bool ApplyAlphaGridImage(ImageRes* res, MemoryImage* image);
    // The records of a kind in a group ("!program" ones left out).
    int CountRecords(const std::string& group, ResType type);
    // Refuses a path from the manifest that would reach outside the game's data folder.
    bool CheckDataPath(const std::string& path);
    // What LoadNextResource loads, without its ending of the pictures decoded ahead.
    bool LoadNextOfGroup();
};

} // namespace Vesk
