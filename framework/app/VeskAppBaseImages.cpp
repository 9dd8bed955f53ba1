// The application's images: the set of every memory image, walked when the display changes,
// and the map of images shared among their holders by file name and variant.
#include "framework/app/VeskAppBase.h"

#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"
#include "platform/system/Memory.h"

#include <algorithm>
#include <cctype>

namespace Vesk
{

namespace
{

// Holds the display lock for a scope. Without a display there is nothing to hold: the loading
// thread, the only other thread that makes images, starts after the display exists.
class DisplayLockScope
{
public:
    explicit DisplayLockScope(DDInterface* display) : mDisplay(display)
    {
        if (mDisplay != nullptr)
            Platform::EnterCriticalSection(&mDisplay->displayLock.mCriticalSection);
    }
    ~DisplayLockScope()
    {
        if (mDisplay != nullptr)
            Platform::LeaveCriticalSection(&mDisplay->displayLock.mCriticalSection);
    }
    DisplayLockScope(const DisplayLockScope&) = delete;
    DisplayLockScope& operator=(const DisplayLockScope&) = delete;

private:
    DDInterface* mDisplay;
};

std::string UpperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

constexpr char kProgramFilledImageMark = '!';
// Pictures decoded ahead of the loading thread: at most this many threads, and this many
// pictures beyond the last one it took (their pixels wait in memory).
constexpr unsigned kDecodeAheadThreads = 3;
constexpr std::size_t kDecodeAheadWindow = 24;
// Shared images that went with at least this many bytes of pixels (a screen's pictures, once
// another screen has taken its place) leave free pages in the heap that it gives back.
constexpr std::size_t kReleaseFreedPixelBytes = 1 << 20;

std::size_t PixelBytes(const Image* image)
{
    return image != nullptr ? 4 * static_cast<std::size_t>(std::max(image->GetWidth(), 0)) *
                                  static_cast<std::size_t>(std::max(image->GetHeight(), 0))
                            : 0;
}

} // namespace

void VeskAppBase::AddMemoryImage(MemoryImage* image)
{
    DisplayLockScope lock(display);
    memoryImages.insert(image);
}

void VeskAppBase::RemoveMemoryImage(MemoryImage* image)
{
    DisplayLockScope lock(display);
    memoryImages.erase(image);
    Remove3DData(image);
}

void VeskAppBase::Remove3DData(MemoryImage* image)
{
    if (display != nullptr)
        display->RemoveImageTextures(image);
}

unsigned VeskAppBase::StartTextureEra()
{
    return display != nullptr && display->renderer != nullptr ? display->renderer->StartTextureEra() : 0;
}

void VeskAppBase::ReleaseTexturesUnusedSince(unsigned era)
{
    if (display == nullptr || display->renderer == nullptr)
        return;
    display->renderer->ReleaseTexturesUnusedSince(era);
    Platform::ReleaseFreeHeapMemory();
}

// The three walks over the image set hold the display lock: the loading thread may register
// images while the main thread walks.
void VeskAppBase::ReInitImages()
{
    DisplayLockScope lock(display);
    for (MemoryImage* image : memoryImages)
        image->CommitBits();
}

void VeskAppBase::DropImageDisplayData()
{
    DisplayLockScope lock(display);
    for (MemoryImage* image : memoryImages)
        image->DropDisplayData();
}

void VeskAppBase::DropImageCaches()
{
    DisplayLockScope lock(display);
    for (MemoryImage* image : memoryImages)
        image->DropCaches();
}

void VeskAppBase::DecodeImagesAhead(std::vector<ImageLib::DecodeAhead::Request> requests)
{
    std::erase_if(requests, [](const ImageLib::DecodeAhead::Request& request) {
        return request.name.empty() || request.name[0] == kProgramFilledImageMark;
    });
    // The loading thread goes on with its own work beside them; a machine of one or two cores
    // has none to spare.
    const unsigned cores = std::thread::hardware_concurrency();
    const int threads = cores > 2 ? static_cast<int>(std::min(cores - 2, kDecodeAheadThreads)) : 0;
    mPicturesAhead.Start(std::move(requests), threads, kDecodeAheadWindow);
}

void VeskAppBase::StopDecodingAhead()
{
    mPicturesAhead.Stop();
}

SharedImageHandle VeskAppBase::GetSharedImage(const std::string& fileName, const std::string& variant,
                                              bool* isNew)
{
    SharedImageKey key(UpperCase(fileName), UpperCase(variant));
    SharedImageHandle handle;
    SharedImage* entry = nullptr;
    bool created = false;
    {
        DisplayLockScope lock(display);
        auto [it, inserted] = sharedImages.try_emplace(key);
        entry = &it->second;
        created = inserted;
        handle = entry;
    }
    if (isNew != nullptr)
        *isNew = created;
    if (!created)
    {
        // Another thread may be reading this very file: its image is the answer, so wait for it
        // rather than hand out an entry that is still empty.
        std::unique_lock wait(mSharedLoadMutex);
        mSharedLoadDone.wait(wait, [&] { return mSharedImagesLoading.count(key) == 0; });
        return handle;
    }
    {
        std::lock_guard loading(mSharedLoadMutex);
        mSharedImagesLoading.insert(key);
    }
    // The file is read outside the display lock; a failed load leaves the entry without an
    // image.
    Image* image = nullptr;
    if (!fileName.empty() && fileName[0] == kProgramFilledImageMark)
        image = new DDImage(display);
    else
        image = GetImage(fileName, false);
    {
        DisplayLockScope lock(display);
        entry->mImage = image;
    }
    {
        std::lock_guard loading(mSharedLoadMutex);
        mSharedImagesLoading.erase(key);
    }
    mSharedLoadDone.notify_all();
    return handle;
}

void VeskAppBase::RemoveUnusedSharedImages()
{
    std::size_t freed = 0;
    {
        DisplayLockScope lock(display);
        // The flag is cleared before the sweep, so a handle let go during it marks the map again.
        if (!sharedImagesDirty.exchange(false))
            return;
        for (auto it = sharedImages.begin(); it != sharedImages.end();)
        {
            if (it->second.mRefCount.load() == 0)
            {
                freed += PixelBytes(it->second.mImage);
                delete it->second.mImage;
                it = sharedImages.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    if (freed >= kReleaseFreedPixelBytes)
        Platform::ReleaseFreeHeapMemory();
}

void VeskAppBase::DeleteSharedImages()
{
    DisplayLockScope lock(display);
    for (auto& [key, entry] : sharedImages)
        delete entry.mImage;
    sharedImages.clear();
}

} // namespace Vesk
