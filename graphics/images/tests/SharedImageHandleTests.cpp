// Counting handles of shared images: copies, assignments, releases and the clean-up mark, also
// from many threads at once.
#include "framework/app/VeskAppBase.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/SharedImage.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

using Vesk::SharedImage;
using Vesk::SharedImageHandle;

class SharedImageHandleTest : public ::testing::Test
{
protected:
    SharedImageHandleTest() { mEntry.mImage = &mShared; }

    Vesk::VeskAppBase mApp;
    Vesk::MemoryImage mShared{nullptr};
    Vesk::MemoryImage mPlain{nullptr};
    SharedImage mEntry;
};

TEST_F(SharedImageHandleTest, CopiesCountAndTheLastReleaseMarksTheMap)
{
    SharedImageHandle handle;
    handle = &mEntry;
    EXPECT_EQ(mEntry.mRefCount, 1);
    {
        SharedImageHandle first(handle);
        SharedImageHandle second = first;
        EXPECT_EQ(mEntry.mRefCount, 3);
        EXPECT_EQ(second.GetImage(), &mShared);
    }
    EXPECT_EQ(mEntry.mRefCount, 1);
    EXPECT_FALSE(mApp.sharedImagesDirty);
    handle.Release();
    EXPECT_EQ(mEntry.mRefCount, 0);
    EXPECT_TRUE(mApp.sharedImagesDirty);
    EXPECT_EQ(handle.GetImage(), nullptr);

    // Releasing an empty handle changes nothing.
    mApp.sharedImagesDirty = false;
    handle.Release();
    SharedImageHandle().Release();
    EXPECT_EQ(mEntry.mRefCount, 0);
    EXPECT_FALSE(mApp.sharedImagesDirty);
}

TEST_F(SharedImageHandleTest, AssigningAHandleToItselfKeepsItsImage)
{
    SharedImageHandle handle;
    handle = &mEntry;
    SharedImageHandle& same = handle;
    handle = same;
    EXPECT_EQ(handle.GetImage(), &mShared);
    EXPECT_EQ(mEntry.mRefCount, 1);
    EXPECT_FALSE(mApp.sharedImagesDirty);

    // Another handle to the same entry is taken without the count passing through 0.
    SharedImageHandle other(handle);
    handle = other;
    EXPECT_EQ(mEntry.mRefCount, 2);
    EXPECT_FALSE(mApp.sharedImagesDirty);

    SharedImageHandle plain;
    plain = static_cast<Vesk::Image*>(&mPlain);
    SharedImageHandle& samePlain = plain;
    plain = samePlain;
    EXPECT_EQ(plain.GetImage(), &mPlain);
}

TEST_F(SharedImageHandleTest, UnsharedImagesAreHeldWithoutCounting)
{
    SharedImageHandle handle;
    handle = static_cast<Vesk::Image*>(&mPlain);
    EXPECT_EQ(handle.GetImage(), &mPlain);
    EXPECT_EQ(handle.GetSharedImage(), nullptr);

    // Assigning a handle takes only its entry: a plain image is not carried over.
    SharedImageHandle target;
    target = handle;
    EXPECT_EQ(target.GetImage(), nullptr);

    // From an image and then from a handle: only the other handle's entry is left.
    SharedImageHandle shared;
    shared = &mEntry;
    target = static_cast<Vesk::Image*>(&mPlain);
    target = shared;
    EXPECT_EQ(target.GetImage(), &mShared);
    EXPECT_EQ(mEntry.mRefCount, 2);

    // With both set the plain image wins, and a copy keeps both.
    SharedImageHandle both(shared);
    both.mUnsharedImage = &mPlain;
    SharedImageHandle copy(both);
    EXPECT_EQ(copy.GetImage(), &mPlain);
    EXPECT_EQ(copy.GetSharedImage(), &mShared);
    EXPECT_EQ(static_cast<Vesk::Image*>(copy), &mPlain);
}

TEST_F(SharedImageHandleTest, CountsHoldUnderThreads)
{
    SharedImageHandle root;
    root = &mEntry;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&root] {
            for (int i = 0; i < 20000; ++i)
            {
                SharedImageHandle copy(root);
                SharedImageHandle assigned;
                assigned = copy;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mEntry.mRefCount, 1);
    EXPECT_FALSE(mApp.sharedImagesDirty);
}

} // namespace
