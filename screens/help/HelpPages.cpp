// The ten help pages, item by item in drawing order: page 1 the level's menu and screen, pages
// 2 to 9 two rows of pictures with arrows between them and a heading and a body text under each
// row, page 10 six headings with their texts.
#include "screens/help/Help.h"

#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "graphics/images/Image.h"
#include "screens/help/HelpItem.h"
#include "screens/help/HelpPage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The help pictures are drawn 120 x 100; the rows are laid out for that size.
constexpr float kPictureWidth = 120.0f;
// Used to centre an arrow in its gap; the arrow picture's real width is not asked for.
constexpr float kArrowWidth = 30.0f;
// Rows of pictures on the large paper, between its edges.
constexpr float kRowLeft = 25.0f;
constexpr float kRowRight = 775.0f;
// The widest step between left edges, which leaves a gap of 60 between two pictures.
constexpr float kRowPitch = 180.0f;
constexpr float kUpperPictureY = 76.0f;
// At a height of 100 the upper row ends at 176 and the lower at 400, above their headings at 182
// and at 412 or 432.
constexpr float kLowerPictureY = 300.0f;
constexpr float kUpperArrowY = 113.0f;
constexpr float kLowerArrowY = 345.0f;

constexpr int kLayoutOrigin = 0;
constexpr int kLayoutCentred = kTextCentreX;
// Used with rectangles of no size, so that x and y are the point the text is centred on.
constexpr int kLayoutMiddle = kTextCentreX | kTextCentreY;
constexpr int kLayoutWrapped = kTextWrap;
constexpr int kLayoutWrappedCentred = kTextWrap | kTextCentreX;

// For text that is written here and not taken from the string table.
TextRecord Literal(const char16_t* text)
{
    TextRecord record;
    record.text = text;
    return record;
}

// Only records the name and place. The file is read when HelpPage::LoadImages runs, so the item
// has no size yet and the rows have to reckon with kPictureWidth. The item is returned so that the
// caller can still mirror it.
gc<HelpItem*> AddPicture(Game* game, HelpPage& page, const String& name, float x, float y)
{
    gc<HelpItem*> item(new HelpItem(game, name, x, y));
    page.items.Add(item);
    return item;
}

// The page borrows the image, which has its size already; a null one makes an item of no size that
// draws nothing.
void AddShared(Game* game, HelpPage& page, float x, float y, Vesk::Image* image)
{
    page.items.Add(gc<HelpItem*>(new HelpItem(game, x, y, image)));
}

// The left edges of a row's pictures: as far apart as the pitch allows, centred on the paper.
std::vector<float> RowPositions(int count)
{
    float pitch = kRowPitch;
    // A single picture keeps the default pitch, which avoids a division by zero. Five pictures get
    // min(180, 630 / 4) = 157.5.
    if (count > 1)
        pitch = std::min(kRowPitch, (kRowRight - kRowLeft - kPictureWidth) / static_cast<float>(count - 1));
    const float width = kPictureWidth + pitch * static_cast<float>(count - 1);
    // Five pictures span 120 + 4 * 157.5 = 750 and start at 25, the paper's edge; three span 480
    // and start at 160, 340 and 520.
    const float left = (kRowLeft + kRowRight - width) / 2.0f;
    std::vector<float> xs;
    for (int i = 0; i < count; ++i)
        xs.push_back(left + pitch * static_cast<float>(i));
    return xs;
}

} // namespace

// Each builder appends its page, so the order of the calls is the order on screen. The number
// given to BuildTwoRowPage does not place the page; it picks the texts, and has to be kept in step
// with the call's position. The constructor loads the pictures of the first page once this is
// done.
void Help::BuildPages()
{
    BuildLevelMenuPage();

    static const char* const kWateringUpper[] = {"NeedWaterScreen", "GrandfatherWellOne", "BucketsPlace",
                                                 "GirlBucket", "GirlFlow"};
    static const char* const kWateringLower[] = {"NeedHoeScreen", "CabbageCursor", "GirlHoe"};
    // The counts must match the arrays, which arrive as bare pointers: too large a count would
    // read past the end.
    BuildTwoRowPage(2, kWateringUpper, 5, kWateringLower, 3, false);

    static const char* const kGeeseUpper[] = {"GooseNeedGrainScreen", "GrandGrain", "GrainPlace", "GirlGrain",
                                              "GrainPan"};
    static const char* const kGeeseLower[] = {"GooseNeedWaterScreen", "GrandfatherWellOne", "BucketsPlace",
                                              "GirlBucket", "WaterPan"};
    BuildTwoRowPage(3, kGeeseUpper, 5, kGeeseLower, 5, false);

    static const char* const kFeedUpper[] = {"SheepNeedCloverScreen", "GrandClover", "CloverPlace",
                                             "GirlClover", "CloverPan"};
    static const char* const kFeedLower[] = {"CowNeedHayScreen", "GrandHay", "HayPlace", "GirlHay", "HayPan"};
    BuildTwoRowPage(4, kFeedUpper, 5, kFeedLower, 5, false);

    static const char* const kHandworkUpper[] = {"GoatNeedHandScreen", "GoatCursor", "GirlHandwork",
                                                 "GirlGoatmilk"};
    static const char* const kHandworkLower[] = {"SheepNeedCutScreen", "SheepCursor", "GirlCutSheep",
                                                 "GirlWhool"};
    BuildTwoRowPage(5, kHandworkUpper, 4, kHandworkLower, 4, true);

    // Page 6's egg is the item picture itself, among the file pictures.
    static const char* const kEggsUpper[] = {"GirlNearGrain", "GoslingEat", "Goose", nullptr,
                                             "GirlGooseEggs"};
    static const char* const kEggsLower[] = {"GirlGooseEggs", "BikeGooseEggs", "ArrowCursor",
                                             "BikeGooseEggsGo", "BikeRackCoins"};
    BuildTwoRowPage(6, kEggsUpper, 5, kEggsLower, 5, false);

    static const char* const kBakeryUpper[] = {"GirlNearGrain", "WindMill", "MarthaBakery", "BreadPlace",
                                               "GirlBread"};
    static const char* const kBakeryLower[] = {"GirlBucketCowMilk", "SourcreamEmpty", "SourcreamFull",
                                               "SourcreamPlace", "GirlSourcream"};
    // The last argument is chosen page by page and does not follow from the count: it is true here
    // with five pictures and on page 9 with three.
    BuildTwoRowPage(7, kBakeryUpper, 5, kBakeryLower, 5, true);

    BuildBonusGamePage();

    static const char* const kPestsUpper[] = {"RavenPecks", "RavenHit", "RavenFlyaway"};
    static const char* const kPestsLower[] = {"HareEatPumpkin", "HareHitNearPumpkin",
                                              "HareRunawayNearPumpkin"};
    BuildTwoRowPage(9, kPestsUpper, 3, kPestsLower, 3, true);

    BuildCreditsPage();
}

void Help::BuildLevelMenuPage()
{
    gc<HelpPage*> page(new HelpPage());
    page->largePaper = false;
    AddPicture(game, *page, u"MenuButtonMoneyTab", 46.0f, 74.0f);
    AddPicture(game, *page, u"GoalsTabs", 284.0f, 83.0f);
    AddPicture(game, *page, u"VegetablesTab", 559.0f, 74.0f);
    AddPicture(game, *page, u"clock", 109.0f, 298.0f);
    AddPicture(game, *page, u"Strong", 365.0f, 311.0f);
    AddPicture(game, *page, u"..\\Recycle\\swamp", 602.0f, 312.0f);
    // Added after the swamp, so it is drawn over it. When the path is a known animation's sheet,
    // LoadImage cuts the item down to the first frame.
    AddPicture(game, *page, u"..\\Pig\\PigIdle_Left", 602.0f, 303.0f);

    // The title's font is its own copy, spaced wider once the item has it.
    gc<Font*> title = game->fontGame->CloneWithColor(30.0f, Color(1.0f, 1.0f, 0.0f, 1.0f));
    AddText(*page, game->strings.Get(u"LEVEL MENU"), FRect(75.0, 100.0, 0.0, 0.0), kLayoutMiddle, title);
    // The item holds this same font object, so the wider spacing reaches it although it is set
    // after AddText.
    title->letterSpacing *= 1.4f;

    const StringTable& strings = game->strings;
    AddText(*page, strings.GetHelp(101), FRect(34.0, 203.0, 0.0, 0.0), kLayoutOrigin, headingFont);
    AddText(*page, strings.GetHelp(102), FRect(106.0, 147.0, 133.0, 56.0), kLayoutWrapped, headingFont);
    AddText(*page, strings.GetHelp(103), FRect(399.0, 163.0, 0.0, 0.0), kLayoutMiddle, headingFont);
    // Texts 104 to 107, one line every 20 pixels from y = 180 to 240.
    for (int i = 0; i < 4; ++i)
        AddText(*page, strings.GetHelp(104 + i), FRect(291.0, 180.0 + 20.0 * i, 0.0, 0.0), kLayoutOrigin,
                bodyFont);
    static const char16_t* const kNumbers[] = {u"1)", u"2)", u"3)", u"4)"};
    static const double kNumberX[] = {570.0, 617.0, 665.0, 711.0};
    for (int i = 0; i < 4; ++i)
        AddText(*page, Literal(kNumbers[i]), FRect(kNumberX[i], 130.0, 0.0, 0.0), kLayoutOrigin, bodyFont);
    for (int i = 0; i < 4; ++i)
        AddText(*page, strings.GetHelp(108 + i), FRect(542.0, 180.0 + 20.0 * i, 0.0, 0.0), kLayoutOrigin,
                bodyFont);
    static const double kColumnX[] = {31.0, 288.0, 544.0};
    for (int i = 0; i < 3; ++i)
    {
        // Headings have the even numbers and bodies the odd ones after them: 112 and 113, 114 and
        // 115, 116 and 117. Both rectangles end at y = 509, the body starting 21 pixels lower.
        AddText(*page, strings.GetHelp(112 + 2 * i), FRect(kColumnX[i], 376.0, 223.0, 133.0), kLayoutCentred,
                headingFont);
        AddText(*page, strings.GetHelp(113 + 2 * i), FRect(kColumnX[i], 397.0, 223.0, 112.0), kLayoutWrapped,
                bodyFont);
    }
    pages.Add(page);
}

// Places both rows of pictures first, keeping their left and right edges, then sets arrows into
// the gaps between those edges, and adds the texts last. Since items are drawn in list order,
// arrows and texts lie over the pictures.
void Help::BuildTwoRowPage(int number, const char* const* upper, int upperCount, const char* const* lower,
                           int lowerCount, bool shortLowerRow)
{
    gc<HelpPage*> page(new HelpPage());
    // The horizontal extent of one placed picture, kept here because a file picture's own
    // rectangle has no width until it is loaded.
    struct Placed
    {
        float left;
        float right;
    };
    // Adds a row's pictures to the page and returns their extents, one for each name and in the
    // same order, which the arrows rely on.
    auto placeRow = [&](const char* const* names, int count, float y) {
        std::vector<Placed> placed;
        const std::vector<float> xs = RowPositions(count);
        for (int i = 0; i < count; ++i)
        {
            // A null name stands for the egg, at a fixed place that fits only the fourth of five
            // pictures in an upper row. Its slot in xs is left unused.
            if (names[i] == nullptr)
            {
                // The goose egg lies where it would in the row, at its own small size.
                AddShared(game, *page, 525.0f, 119.0f, IMAGE_GOOSE_EGG);
                // Here the real width is known, so the arrows beside the small egg are centred in
                // the true gaps; without the image the width counts as 0.
                const float width =
                    IMAGE_GOOSE_EGG != nullptr ? static_cast<float>(IMAGE_GOOSE_EGG->GetWidth()) : 0.0f;
                placed.push_back({525.0f, 525.0f + width});
                continue;
            }
            gc<HelpItem*> item =
                AddPicture(game, *page, WidenString(names[i]), xs[static_cast<std::size_t>(i)], y);
            // The girl pours into the bed on her left.
            if (std::string(names[i]) == "GirlFlow")
                item->flipX = 1.0f;
            placed.push_back(
                {xs[static_cast<std::size_t>(i)], xs[static_cast<std::size_t>(i)] + kPictureWidth});
        }
        return placed;
    };
    const std::vector<Placed> upperRow = placeRow(upper, upperCount, kUpperPictureY);
    const std::vector<Placed> lowerRow = placeRow(lower, lowerCount, kLowerPictureY);
    auto arrows = [&](const std::vector<Placed>& row, float y) {
        // Written as i + 1 < size because size - 1 would wrap round for an empty row. Five
        // pictures get four arrows.
        for (std::size_t i = 0; i + 1 < row.size(); ++i)
        {
            // Centres the arrow in the gap. In a row of five the first gap runs from 145 to 182.5,
            // so x = (145 + 182.5 - 30) / 2 = 148.75, with 3.75 free on either side.
            const float x = (row[i].right + row[i + 1].left - kArrowWidth) / 2.0f;
            AddShared(game, *page, x, y, IMAGE_BRIEF_ARROW);
        }
    };
    arrows(upperRow, kUpperArrowY);
    arrows(lowerRow, kLowerArrowY);

    const StringTable& strings = game->strings;
    // Page 3 takes its texts from 301 to 304: upper heading and body, then lower heading and body.
    const int base = number * 100;
    // The heading's rectangle reaches down behind the body's, and both end at y = 270. The body
    // starts only 18 pixels lower, so a heading that ran to a second line would meet it.
    AddText(*page, strings.GetHelp(base + 1), FRect(41.0, 182.0, 714.0, 88.0), kLayoutCentred, headingFont);
    AddText(*page, strings.GetHelp(base + 2), FRect(41.0, 200.0, 714.0, 70.0), kLayoutWrapped, bodyFont);
    // A row of four pictures leaves its texts more room above than below.
    if (shortLowerRow)
    {
        // Both variants end at y = 500; this one starts 20 pixels lower, so its body has 50 pixels
        // of height where the other has 70.
        AddText(*page, strings.GetHelp(base + 3), FRect(41.0, 432.0, 714.0, 68.0), kLayoutCentred,
                headingFont);
        AddText(*page, strings.GetHelp(base + 4), FRect(41.0, 450.0, 714.0, 50.0), kLayoutWrapped, bodyFont);
    }
    else
    {
        AddText(*page, strings.GetHelp(base + 3), FRect(41.0, 412.0, 714.0, 88.0), kLayoutCentred,
                headingFont);
        AddText(*page, strings.GetHelp(base + 4), FRect(41.0, 430.0, 714.0, 70.0), kLayoutWrapped, bodyFont);
    }
    pages.Add(page);
}

// Built by hand because the lower row has four pictures over three columns of text, which
// BuildTwoRowPage cannot lay out. The upper row repeats that method's positions and arrow formula,
// so a change to one belongs in the other too.
void Help::BuildBonusGamePage()
{
    gc<HelpPage*> page(new HelpPage());
    // The upper row: the sheep in the bush, clicked, found.
    static const char* const kUpper[] = {"SheepBush", "SheepBushCursor", "SheepBushCursorFound"};
    const std::vector<float> xs = RowPositions(3);
    for (int i = 0; i < 3; ++i)
        AddPicture(game, *page, WidenString(kUpper[i]), xs[static_cast<std::size_t>(i)], kUpperPictureY);
    // The lower row stands over the three columns of texts: the clock and the clicking pointer,
    // a wrong click that costs time, and a run of finds that makes a combo.
    AddPicture(game, *page, u"Clock", 34.0f, 296.0f);
    AddPicture(game, *page, u"CursorClicking", 152.0f, 296.0f);
    // Centred on the column below: 339 + 60 = 399, as is 281 + 118. The next picture does the same
    // at 655, while the first column holds two pictures side by side.
    AddPicture(game, *page, u"SheepBushCursorFound", 339.0f, 296.0f);
    AddPicture(game, *page, u"SheepBushCursorFound", 595.0f, 296.0f);
    for (int i = 0; i < 2; ++i)
    {
        // The same centring as in BuildTwoRowPage: (160 + 120 + 340 - 30) / 2 = 295 for the first
        // arrow and 475 for the second.
        const float x = (xs[static_cast<std::size_t>(i)] + kPictureWidth +
                         xs[static_cast<std::size_t>(i) + 1] - kArrowWidth) /
                        2.0f;
        AddShared(game, *page, x, kUpperArrowY, IMAGE_BRIEF_ARROW);
    }

    const StringTable& strings = game->strings;
    AddText(*page, strings.GetHelp(801), FRect(41.0, 182.0, 714.0, 88.0), kLayoutCentred, headingFont);
    AddText(*page, strings.GetHelp(802), FRect(41.0, 200.0, 714.0, 70.0), kLayoutWrapped, bodyFont);
    static const double kColumnX[] = {28.0, 281.0, 537.0};
    for (int i = 0; i < 3; ++i)
    {
        // Texts 803 to 808 in pairs of heading and body; both rectangles of a pair end at y = 508.
        AddText(*page, strings.GetHelp(803 + 2 * i), FRect(kColumnX[i], 380.0, 236.0, 128.0), kLayoutCentred,
                headingFont);
        AddText(*page, strings.GetHelp(804 + 2 * i), FRect(kColumnX[i], 398.0, 236.0, 110.0), kLayoutWrapped,
                bodyFont);
    }

    // The captions the bonus game shows, each in a font of its own.
    gc<Font*> seconds = game->fontGame->CloneWithColor(32.0f, Color(1.0f, 0.25f, 0.25f, 1.0f));
    // Added after the pictures so that the caption lies over the middle one, which spans 339 to
    // 459.
    AddText(*page, strings.Get(u"15 SECONDS"), FRect(400.0, 290.0, 0.0, 0.0), kLayoutCentred, seconds);
    // Reaches the caption through the font it shares with the item, as with the title of the first
    // page.
    seconds->letterSpacing *= 1.25f;
    gc<Font*> combo = game->fontGame->CloneWithColor(50.0f, Color(1.0f, 1.0f, 0.0f, 1.0f));
    AddText(*page, strings.Get(u"COMBO"), FRect(652.0, 290.0, 0.0, 0.0), kLayoutCentred, combo);
    pages.Add(page);
}

// Fills a grid of two rows by three columns, each cell a heading with its body below, on the small
// paper.
void Help::BuildCreditsPage()
{
    gc<HelpPage*> page(new HelpPage());
    page->largePaper = false;
    const StringTable& strings = game->strings;
    static const double kColumnX[] = {6.0, 262.0, 518.0};
    static const double kHeadingY[] = {117.0, 354.0};
    static const double kBodyY[] = {160.0, 395.0};
    // The texts wrap within their card's paper, not across the whole column it stands in.
    constexpr double kCardInset = 22.0;
    // Columns start 256 apart, so at this width they overlap by 10 pixels. The inset on both sides
    // keeps the texts apart: the first runs from 28 to 250 and the second starts at 284.
    constexpr double kColumnWidth = 266.0;
    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            // Two numbers a cell, six a row: headings 1001, 1003 and 1005, then 1007, 1009 and
            // 1011, each with its body one higher.
            const int number = 1001 + row * 6 + column * 2;
            AddText(*page, strings.GetHelp(number),
                    FRect(kColumnX[column] + kCardInset, kHeadingY[row], kColumnWidth - 2.0 * kCardInset, 0.0),
                    kLayoutCentred, headingFont);
            if (row == 0 && column == 1)
            {
                // The marker closes the middle text as its last line, in a narrower column with the
                // same centre.
                TextRecord text = strings.GetHelp(1004);
                // The record is a local copy, so the marker does not end up in the string table.
                text.text += u"\n-=*=-";
                // The centre is 312 + 83 = 395, the same as 284 + 111 for the heading above it.
                AddText(*page, text, FRect(312.0, kBodyY[row], 166.0, 0.0), kLayoutWrappedCentred, bodyFont);
            }
            else
            {
                AddText(*page, strings.GetHelp(number + 1),
                        FRect(kColumnX[column] + kCardInset, kBodyY[row], kColumnWidth - 2.0 * kCardInset, 0.0),
                        kLayoutWrappedCentred, bodyFont);
            }
        }
    }
    pages.Add(page);
}
