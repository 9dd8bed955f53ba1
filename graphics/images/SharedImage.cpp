// The counting handle of shared images.
#include "graphics/images/SharedImage.h"

#include "framework/app/VeskAppBase.h"

namespace Vesk
{

// A copy carries both pointers, the unshared image included, while assignment from another handle
// takes only the entry.
SharedImageHandle::SharedImageHandle(const SharedImageHandle& other)
    : mSharedImage(other.mSharedImage), mUnsharedImage(other.mUnsharedImage)
{
    if (mSharedImage != nullptr)
        mSharedImage->mRefCount.fetch_add(1);
}

SharedImageHandle::~SharedImageHandle()
{
    Release();
}

SharedImageHandle& SharedImageHandle::operator=(const SharedImageHandle& other)
{
    // Self-assignment has to be skipped: Take calls Release, which would clear the unshared image
    // the handle holds.
    if (&other != this)
        Take(other.mSharedImage);
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(SharedImage* entry)
{
    Take(entry);
    return *this;
}

void SharedImageHandle::Take(SharedImage* entry)
{
    // Count the new entry before letting go of the old one: when both are the same, the
    // count never passes through 0.
    if (entry != nullptr)
        entry->mRefCount.fetch_add(1);
    Release();
    mSharedImage = entry;
}

SharedImageHandle& SharedImageHandle::operator=(Image* image)
{
    // Release goes first because it clears both pointers; set afterwards, the image stands alone
    // and GetSharedImage returns null.
    Release();
    mUnsharedImage = image;
    return *this;
}

void SharedImageHandle::Release()
{
    mUnsharedImage = nullptr;
    if (mSharedImage != nullptr)
    {
        // fetch_sub returns the count before the subtraction, so 1 means this handle was the last.
        // With no application there is no flag to set, and the entry is just let go.
        if (mSharedImage->mRefCount.fetch_sub(1) == 1 && gVeskApp != nullptr)
            gVeskApp->sharedImagesDirty = true;
        mSharedImage = nullptr;
    }
}

Image* SharedImageHandle::GetImage() const
{
    if (mUnsharedImage != nullptr)
        return mUnsharedImage;
    return mSharedImage != nullptr ? mSharedImage->mImage : nullptr;
}

Image* SharedImageHandle::GetSharedImage() const
{
    return mSharedImage != nullptr ? mSharedImage->mImage : nullptr;
}

} // namespace Vesk
