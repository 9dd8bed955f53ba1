// The layout check's rules over one frame's texts and dialogs, each broken once by a text or a
// control as the screens once drew them (a title over the window's top, a label past its button,
// a prompt on a row of the statistics, "GO" landing on "READY", a button outside its panel), and
// kept by what the rules let pass (a falling caption, a faded one, a text drawn in two passes).
#include "tools/contentlib/LayoutRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using TextProbe::DrawnText;

int gDialog = 0;
const void* const kDialog = &gDialog;

DrawnText Text(const char16_t* text, FRect ink, FRect box = FRect(), const void* screen = nullptr)
{
    DrawnText t;
    t.text = text;
    t.ink = ink;
    t.bounds = ink;
    t.box = box;
    t.screen = screen;
    return t;
}

DrawnText Caption(const char16_t* text, FRect ink, float alpha = 1.0f, bool moving = false)
{
    DrawnText t = Text(text, ink);
    t.caption = true;
    t.alpha = alpha;
    t.moving = moving;
    return t;
}

const Content::LayoutDialog kPanel{kDialog, FRect(122, 124, 556, 352), {}};

struct Case
{
    const char* what;
    std::vector<DrawnText> texts;
    std::vector<Content::LayoutDialog> dialogs;
    const char* fault; // a part of the one fault expected; null for none
};

TEST(LayoutRulesTest, EachRuleFindsWhatBreaksItAndLetsThePassingThrough)
{
    Content::LayoutDialog crowded = kPanel;
    crowded.controls = {FRect(333, 400, 160, 46), FRect(563, 368, 34, 34), FRect(480, 360, 40, 46)};
    // The profile's panel, and its DELETE button of the Part's width.
    const Content::LayoutDialog wide{kDialog, FRect(149, 129, 502, 342), {FRect(142, 379, 172, 46)}};
    const Case cases[] = {
        {"a title whose letters the window's top cuts", {Text(u"Page 1/10", FRect(300, -0.3, 202, 44))}, {},
         "\"Page 1/10\" at (300, -0.3, 202 x 44) leaves the window"},
        {"a name running off the right edge", {Text(u"WWWWWWWWW", FRect(546, 6, 327, 30))}, {}, "leaves the window"},
        {"a label wider than its button", {Text(u"Records", FRect(593, 388, 169, 31), FRect(599, 383, 156, 46))},
         {}, "is wider than its box (599, 383, 156 x 46)"},
        {"a label in its button, its line taller than the button",
         {Text(u"OK", FRect(348, 528, 62, 43), FRect(331, 532, 96, 36))}, {}, nullptr},
        {"a title wider than its dialog", {Text(u"Enter your name:", FRect(105, 187, 590, 60), FRect(), kDialog)},
         {kPanel}, "leaves the panel (122, 124, 556 x 352)"},
        {"the statistics' prompt on their last row",
         {Text(u"Total money", FRect(190, 375, 210, 30), FRect(), kDialog),
          Text(u"Press any key", FRect(278, 395, 244, 31), FRect(), kDialog)},
         {kPanel}, "\"Total money\" and \"Press any key\" lie over each other"},
        {"the same text drawn twice, shadow pass and letters",
         {Text(u"Yes", FRect(290, 360, 50, 30), FRect(), kDialog), Text(u"Yes", FRect(290.5, 360, 50, 30), FRect(), kDialog)},
         {kPanel}, nullptr},
        {"overlapping texts of a screen that is no dialog",
         {Text(u"x3", FRect(394, 559, 39, 26)), Text(u"x-21", FRect(419, 559, 80, 26))}, {}, nullptr},
        {"GO landing on READY", {Caption(u"Ready?", FRect(282, 233, 236, 65)), Caption(u"Go!", FRect(340, 231, 120, 67))},
         {}, "\"Ready?\" and \"Go!\" lie over each other"},
        {"GO landing where READY has almost faded",
         {Caption(u"Ready?", FRect(282, 233, 236, 65), 0.13f), Caption(u"Go!", FRect(340, 231, 120, 67))}, {}, nullptr},
        {"a caption waiting above the window over one that shows",
         {Caption(u"Expert!", FRect(282, -16, 236, 171), 1.0f, true),
          Caption(u"Level complete!", FRect(145, -65, 509, 65), 1.0f, true)},
         {}, nullptr},
        {"a caption's letters falling in from above the window",
         {Caption(u"Level complete!", FRect(145, -56, 509, 92), 1.0f, true)}, {}, nullptr},
        {"a text faded out of sight", {Caption(u"Loading...", FRect(-20, 326, 375, 67), 0.05f)}, {}, nullptr},
        {"a button outside its dialog's panel", {}, {wide}, "a control at (142, 379, 172 x 46) leaves the panel"},
        {"OK over a check box", {}, {crowded}, "lie over each other"},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> faults = Content::CheckLayoutFrame(c.texts, c.dialogs);
        if (c.fault == nullptr)
        {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults[0]);
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << c.what << ": " << (faults.empty() ? "nothing" : faults[0]);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    }
}

} // namespace
