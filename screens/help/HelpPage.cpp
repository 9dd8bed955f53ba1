// Help pages: the paper and the items.
#include "screens/help/HelpPage.h"

#include "engine/render/Graphics.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/ImageDrawing.h"
#include "graphics/images/MemoryImage.h"
#include "screens/help/HelpItem.h"

namespace
{

// Draws a page's paper from a few pictures reused in mirror image, then its items on top, and
// passes loading and unloading on to the items. These rectangles are texture parts that start at
// the far edge and run back, so one corner picture serves all four corners.
constexpr FRect kMirrorX{1.0, 0.0, -1.0, 1.0};
constexpr FRect kMirrorY{0.0, 1.0, 1.0, -1.0};
constexpr FRect kMirrorXY{1.0, 1.0, -1.0, -1.0};

} // namespace

HelpPage::~HelpPage() = default;

void HelpPage::LoadImages()
{
    for (gc<HelpItem*>& item : items)
        item->LoadImage();
}

void HelpPage::UnloadImages()
{
    for (gc<HelpItem*>& item : items)
        item->UnloadImage();
}

void HelpPage::Draw(Graphics& g)
{
    if (largePaper)
    {
        // The upper half and its mirror image below.
        DrawImageAtOffset(g, IMAGE_HELP_PAPER_LARGE, 15.0f, 43.0f, kWholeImage);
        // The same picture upside down, 243 pixels below the first.
        DrawImageAtOffset(g, IMAGE_HELP_PAPER_LARGE, 15.0f, 286.0f, kMirrorY);
    }
    else
    {
        DrawImageAtOffset(g, IMAGE_HELP_PAPER_SMALL_ANGULAR, 15.0f, 43.0f, kWholeImage);
        DrawImageAtOffset(g, IMAGE_HELP_PAPER_SMALL_ANGULAR, 529.0f, 43.0f, kMirrorX);
        DrawImageAtOffset(g, IMAGE_HELP_PAPER_SMALL_ANGULAR, 529.0f, 286.0f, kMirrorXY);
        DrawImageAtOffset(g, IMAGE_HELP_PAPER_SMALL_ANGULAR, 15.0f, 286.0f, kMirrorY);
        auto* centre = dynamic_cast<Vesk::MemoryImage*>(IMAGE_HELP_PAPER_SMALL_CENTER);
        // Without a centre picture the corners are still drawn.
        if (centre != nullptr)
        {
            DrawImageAt(g, centre, 271.0f, 44.0f);
            // The centre piece is repeated as it is, not mirrored like the corners.
            DrawImageAt(g, centre, 271.0f, 286.0f);
        }
    }
    for (gc<HelpItem*>& item : items)
        item->Draw(g);
}
