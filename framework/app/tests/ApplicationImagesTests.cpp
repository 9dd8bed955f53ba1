// The application's images: registration of every memory image, the walks over them, the
// shared-image map with its clean-up after the update, and the pixels dropped for a display.
#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Vesk::MemoryImage;
using Vesk::SharedImageHandle;

// An application whose image files are 2 x 2 display images, except "missing".
class ImagesApp : public Vesk::VeskAppBase
{
public:
    Vesk::DDImage* GetImage(const std::string& fileName, bool /*commitBits*/) override
    {
        loaded.push_back(fileName);
        if (fileName == "missing")
            return nullptr;
        auto* image = new Vesk::DDImage(display);
        image->Create(2, 2);
        return image;
    }
    std::vector<std::string> loaded;
};

TEST(ApplicationImages, EveryMemoryImageIsRegisteredForItsLife)
{
    ImagesApp app;
    auto image = std::make_unique<MemoryImage>();
    EXPECT_EQ(image->mApp, &app);
    EXPECT_EQ(app.memoryImages.count(image.get()), 1u);
    auto copy = std::make_unique<MemoryImage>(*image);
    EXPECT_EQ(app.memoryImages.count(copy.get()), 1u);
    Vesk::DDImage display(nullptr);
    EXPECT_EQ(app.memoryImages.count(&display), 1u);
    MemoryImage* gone = image.get();
    image.reset();
    EXPECT_EQ(app.memoryImages.count(gone), 0u);
    MemoryImage unregistered(nullptr);
    EXPECT_EQ(app.memoryImages.count(&unregistered), 0u);
}

TEST(ApplicationImages, WalksReachEveryImage)
{
    ImagesApp app;
    MemoryImage image;
    std::uint32_t pixels[2] = {0xFFFF0000, 0xFF00FF00};
    image.SetBits(pixels, 2, 1);
    ASSERT_TRUE(image.Palettize());
    image.GetBits(); // back to pixels: the palette is made again on the recommit
    image.GetNormalRunTable();
    app.ReInitImages();
    EXPECT_NE(image.mColorTable, nullptr);
    app.DropImageDisplayData();
    EXPECT_NE(image.mNormalRunTable, nullptr);
    app.DropImageCaches();
    EXPECT_EQ(image.mNormalRunTable, nullptr);
}

TEST(ApplicationImages, SharedImagesAreFoundWithoutLetterCase)
{
    ImagesApp app;
    bool isNew = false;
    SharedImageHandle first = app.GetSharedImage("Images\\Hen", "big", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(first.GetImage(), nullptr);
    SharedImageHandle second = app.GetSharedImage("IMAGES\\hen", "BIG", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(second.GetImage(), first.GetImage());
    EXPECT_EQ(app.loaded, (std::vector<std::string>{"Images\\Hen"}));
    EXPECT_EQ(app.sharedImages.count({"IMAGES\\HEN", "BIG"}), 1u);

    // Another variant is another entry.
    SharedImageHandle other = app.GetSharedImage("images\\hen", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(other.GetImage(), first.GetImage());
}

TEST(ApplicationImages, SpecialAndMissingImages)
{
    ImagesApp app;
    bool isNew = false;
    // A name that starts with '!' is an empty image for the program to fill.
    SharedImageHandle filled = app.GetSharedImage("!glyphs", "", &isNew);
    EXPECT_TRUE(isNew);
    auto* image = dynamic_cast<Vesk::DDImage*>(filled.GetImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 0);
    EXPECT_TRUE(app.loaded.empty());

    SharedImageHandle missing = app.GetSharedImage("missing", "", nullptr);
    EXPECT_EQ(missing.GetImage(), nullptr);
    EXPECT_EQ(app.sharedImages.size(), 2u);
}

TEST(ApplicationImages, UnheldImagesGoAfterTheUpdate)
{
    ImagesApp app;
    SharedImageHandle kept = app.GetSharedImage("kept", "", nullptr);
    Vesk::Image* keptImage = kept.GetImage();
    {
        SharedImageHandle dropped = app.GetSharedImage("dropped", "", nullptr);
        SharedImageHandle back = app.GetSharedImage("back", "", nullptr);
        back.Release();
        // Held again before the clean-up: it survives.
        back = app.GetSharedImage("back", "", nullptr);
        kept = back;
        kept = app.GetSharedImage("kept", "", nullptr);
    }
    EXPECT_TRUE(app.sharedImagesDirty);
    EXPECT_EQ(app.sharedImages.size(), 3u); // nothing goes before the clean-up
    app.RemoveUnusedSharedImages();
    EXPECT_FALSE(app.sharedImagesDirty);
    EXPECT_EQ(app.sharedImages.size(), 1u);
    EXPECT_EQ(kept.GetImage(), keptImage);
    EXPECT_EQ(app.memoryImages.size(), 1u);

    // Asked for again, a dropped image is loaded again.
    SharedImageHandle again = app.GetSharedImage("dropped", "", nullptr);
    EXPECT_EQ(app.loaded, (std::vector<std::string>{"kept", "dropped", "back", "dropped"}));
}

TEST(ApplicationImages, DroppedBitsComeBackInTheDisplaysFormat)
{
    ImagesApp app;
    app.display = new Vesk::DDInterface(&app);
    app.display->SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
    MemoryImage image;
    std::uint32_t pixels[2] = {0xFF123456, 0x80FFFFFF};
    image.SetBits(pixels, 2, 1);
    image.DropMemoryBits();
    EXPECT_TRUE(image.mDropBitsRequested);
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mPremultipliedBits, nullptr);
    // Each channel keeps the display format's bits at the top of its byte.
    const std::uint32_t* bits = image.GetBits();
    EXPECT_EQ(bits[0], 0xFF103450u);
    app.display->SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
    image.SetBits(pixels, 2, 1);
    image.DropMemoryBits();
    // The premultiplied half white 0x80 comes back as 0x80 x 65536 / 129 >> 16 = 0xFE.
    EXPECT_EQ(image.GetBits()[1], 0x80FEFEFEu);

    // Drawing through Direct3D, the pixels go only once textures hold them.
    app.display->is3D = true;
    int textureSet = 0;
    MemoryImage palette;
    palette.SetBits(pixels, 2, 1);
    ASSERT_TRUE(palette.Palettize());
    image.SetBits(pixels, 2, 1);
    for (MemoryImage* each : {&image, &palette})
    {
        each->DropMemoryBits();
        EXPECT_TRUE(each->mBits != nullptr || each->mColorTable != nullptr);
        each->mTextureData = &textureSet;
        each->DropMemoryBits();
        EXPECT_EQ(each->mBits, nullptr);
        EXPECT_EQ(each->mColorTable, nullptr);
        each->mTextureData = nullptr;
    }
    app.display->is3D = false;

    // Without a display the bits stay.
    MemoryImage alone(nullptr);
    alone.SetBits(pixels, 2, 1);
    alone.DropMemoryBits();
    EXPECT_NE(alone.mBits, nullptr);
}

} // namespace
