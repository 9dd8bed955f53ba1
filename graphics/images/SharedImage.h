// Images shared among their holders: the application keeps one entry per (file name, variant)
// and every holder refers to it through a counting handle. The last handle to let go only
// marks the application's map for clean-up; the application frees unreferenced images after
// the update. A handle can also carry a plain image, neither shared nor counted.
#pragma once

#include <atomic>

namespace Vesk
{

class Image;

struct SharedImage
{
    SharedImage() = default;
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    Image* mImage = nullptr;        // deleted by the application when the entry is dropped
    std::atomic<int> mRefCount = 0; // handles that refer to the entry
};

class SharedImageHandle
{
public:
    SharedImageHandle() = default;
    SharedImageHandle(const SharedImageHandle& other);
    ~SharedImageHandle();

    // Takes the other handle's entry only: its unshared image is not taken.
    SharedImageHandle& operator=(const SharedImageHandle& other);
    // Counts the entry, which must not be null.
    SharedImageHandle& operator=(SharedImage* entry);
    // Holds the image without counting it; the handle does not own it.
    SharedImageHandle& operator=(Image* image);

    // Lets go of both the unshared image and the entry; at a count of 0 the application's
    // map is marked for clean-up.
    void Release();

    // The unshared image when there is one, else the entry's image.
    Image* GetImage() const;
    Image* GetImagePointer() const { return GetImage(); }
    operator Image*() const { return GetImage(); }
    // The entry's image, null without an entry.
    Image* GetSharedImage() const;

    SharedImage* mSharedImage = nullptr;
    Image* mUnsharedImage = nullptr;

private:
    // Counts the entry (none when null), lets go of what the handle held and keeps the entry.
    void Take(SharedImage* entry);
};

} // namespace Vesk
