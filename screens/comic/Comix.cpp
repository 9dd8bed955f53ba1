/*
 * Shows one page of a picture story and decides which screen follows it. Fixed tables give each
 * part its text ids and rectangles; the constructor turns them into a picture, a list of captions
 * and an arrow button, and drawing only walks what was built there. The arrow and the keyboard
 * both end in the same handler, which picks the next screen from the part number. A part outside
 * the tables still works as an empty page with an arrow.
 */
#include "screens/comic/Comix.h"

#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/map/Map.h"

#include <string>

namespace
{

constexpr int kEscape = 27;
constexpr int kAlsoLeadsOn = 30;
// The texts are wrapped to their rectangle, each line centred, from the rectangle's top.
constexpr int kCaptionLayout = kTextWrap | kTextCentreX;
constexpr int kCentred = kTextCentreX | kTextCentreY;
constexpr float kArrowX = 720.0f;
constexpr float kArrowY = 536.0f;
// The last page's tilted line.
constexpr float kTiltedX = 463.0f;
constexpr float kTiltedY = 465.0f;
constexpr float kTilt = -0.26f;

// One caption: its string table id and its rectangle, in the same coordinates the page picture is
// drawn in from 0, 0.
struct PageText
{
    const char16_t* id;
    float x;
    float y;
    float width;
    float height;
};

struct Page
{
    const PageText* texts;
    int count;
};

constexpr PageText kPage0[] = {{u"COMIX 11", 45, 34, 210, 49},
                               {u"COMIX 12", 363, 42, 214, 48},
                               {u"COMIX 13", 58, 484, 129, 67},
                               {u"COMIX 14", 388, 295, 212, 75}};
constexpr PageText kPage1[] = {{u"COMIX 21", 45, 34, 259, 53},
                               {u"COMIX 22", 449, 141, 155, 45},
                               {u"COMIX 23", 186, 375, 191, 62},
                               {u"COMIX 24", 579, 310, 189, 33},
                               {u"COMIX 25", 407, 476, 181, 43}};
constexpr PageText kPage2[] = {{u"COMIX 31", 645, 57, 125, 42}, {u"COMIX 32", 50, 342, 185, 57}};
constexpr PageText kPage3[] = {{u"COMIX 41", 14, 27, 150, 60},
                               {u"COMIX 42", 631, 27, 157, 64},
                               {u"COMIX 43", 199, 333, 161, 67},
                               {u"COMIX 44", 591, 352, 134, 47}};
constexpr PageText kPage4[] = {{u"COMIX 51", 242, 37, 147, 46},
                               {u"COMIX 52", 605, 62, 157, 57},
                               {u"COMIX 53", 218, 348, 167, 60},
                               {u"COMIX 54", 639, 328, 142, 38}};
constexpr PageText kPage5[] = {{u"COMIX 61", 32, 111, 100, 19},
                               {u"COMIX 62", 171, 162, 95, 19},
                               {u"COMIX 63", 415, 50, 139, 20},
                               {u"COMIX 64", 615, 29, 170, 48}};

// Indexed by part. Each count must equal the length of its array, since the constructor reads that
// many entries through a bare pointer.
constexpr Page kPages[Comix::kParts] = {{kPage0, 4}, {kPage1, 5}, {kPage2, 2},
                                        {kPage3, 4}, {kPage4, 4}, {kPage5, 4}};

} // namespace

// Only exact counts match: 5 gives part 2, while 6 gives -1. Part 1 is never returned, as it is
// reached through the arrow of part 0.
int Comix::PartForOpenLevels(int openLevels)
{
    switch (openLevels)
    {
    case 1:
        return 0;
    case 5:
        return 2;
    case 12:
        return 4;
    case 19:
        return 3;
    default:
        return -1;
    }
}

String Comix::PagePicture(int part)
{
    if (part < 0 || part >= kParts)
        return String();
    // Files are numbered from 1, so part 2 names ComixPage03.
    return u"Data\\Images\\Comix\\ComixPage0" + WidenString(std::to_string(part + 1));
}

Comix::Comix(Game* owner, int pagePart) : GameWidget(owner), part(pagePart)
{
    if (game->fontText)
        captionFont = game->fontText->CloneWithColor(15.0f, Color(0, 0, 0));
    // Guards the kPages lookup; outside the range the picture stays null and the list of captions
    // empty.
    if (part >= 0 && part < kParts)
    {
        pagePicture = game->GetImage(NarrowString(PagePicture(part)), true);
        const Page& page = kPages[part];
        for (int i = 0; i < page.count; ++i)
        {
            const PageText& text = page.texts[i];
            items.Add(Item{game->strings.Get(text.id), FRect(text.x, text.y, text.width, text.height)});
        }
    }
    // In 3D an opaque page would go up as a 16-bit texture, its soft colours banded: the page
    // asks for 32 bits.
    if (auto* memory = dynamic_cast<Vesk::MemoryImage*>(pagePicture))
        memory->mTextureFormatFlags |= Vesk::kTextureFormatA8R8G8B8;

    nextButton = gc<Button*>(new Button(this, kArrowX, kArrowY, IMAGE_HELP_ARROW_NORMAL,
                                        IMAGE_HELP_ARROW_OVER, IMAGE_HELP_ARROW_PUSH, nullptr));
    nextButton->handlers.Add(this, &Comix::Next);
    controls.Add(nextButton);
}

Comix::~Comix()
{
    delete pagePicture;
    pagePicture = nullptr;
    items.Clear();
    captionFont = gc<Font*>();
}

void Comix::Next(GUIObject* /*sender*/)
{
    // The first page opens its successor as a new object instead of changing its own part, because
    // picture and captions are set up only in the constructor.
    if (part == 0)
        game->SetScreen(gc<GameWidget*>(new Comix(game, 1)));
    else if (part == kParts - 1)
    {
        // Tested inside the branch, so the last page stays put without a main menu and does not
        // fall through to the map.
        if (game->mainMenu)
            game->SetScreen(gc<GameWidget*>(game->mainMenu));
    }
    else if (game->map)
        game->SetScreen(gc<GameWidget*>(game->map));
}

void Comix::KeyDown(int key)
{
    if (key == kEscape || key == kAlsoLeadsOn)
        Next(nullptr);
}

void Comix::Update()
{
    GameWidget::Update();
    MarkDirty();
}

void Comix::DrawContent(Graphics& g)
{
    if (auto* picture = dynamic_cast<Vesk::MemoryImage*>(pagePicture))
        DrawImageAt(g, picture, 0.0f, 0.0f);
    for (const Item& item : items)
        item.caption.DrawInRect(g, kCaptionLayout, Matrix::Identity, item.rect, captionFont);
    if (part == kParts - 1 && game->fontText)
    {
        gc<Font*> tiltedFont = game->fontText->CloneWithColor(13.0f, Color(0, 0, 0));
        // The tilt is combined with the transform already in force, and must be popped before the
        // controls are drawn or the arrow would tilt too.
        g.PushTransform(Matrix::Transform2D(Vector3(kTiltedX, kTiltedY, 0.0f), Matrix::RotationZ(kTilt)) *
                        g.GetWorldTransform());
        // The rectangle has no size, so centring both ways places the line around its point;
        // wrapping is left out because there is no width to wrap to.
        game->strings.Get(u"COMIX 65")
            .DrawInRect(g, kCentred, Matrix::Identity, FRect(kTiltedX, kTiltedY, 0.0, 0.0), tiltedFont);
        g.PopTransform();
    }
    // Drawn last so that the arrow lies over the picture and the texts.
    for (gc<GUIObject*>& control : controls)
        control->Draw(g);
}
