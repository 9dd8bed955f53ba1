// The records screen.
#include "profiles/scores/Scores.h"

#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "game/ui/ImageDrawing.h"
#include "platform/window/VirtualKeys.h"
#include "screens/mainmenu/MainMenu.h"

namespace
{

// The layout of the 800 x 600 screen.
constexpr float kOkX = 334.0f;
constexpr float kOkY = 535.0f;
constexpr float kArrowY = 540.0f;
constexpr float kNextX = 581.0f;
constexpr float kPreviousX = 149.0f;
constexpr float kPaperX = 15.0f;
constexpr float kPaperTopY = 43.0f;
constexpr float kPaperBottomY = 286.0f;
constexpr float kTabX = 16.0f;
constexpr float kTabY = 236.0f;
constexpr float kTitleX = 400.0f;
// The title's top: the content set's button font has its letters high in their line, and at 17
// pixels above the window's top edge they were cut.
constexpr float kTitleY = -4.0f;
constexpr float kTitleSize = 70.0f;
constexpr float kCaptionY = 60.0f;
constexpr float kTableFontSize = 35.0f;
constexpr float kLineX = 87.0f;
constexpr float kLineY = 134.0f;
constexpr float kRowY = 110.0f;
constexpr float kRowStep = 40.0f;
// The text of a row stands a little above its line.
constexpr float kRowTextRise = 5.0f;
constexpr float kRankX = 85.0f;
constexpr float kNameX = 115.0f;
constexpr float kScoreRight = 720.0f;
// The name keeps clear of the score: the widest name ends well left of the widest score.
constexpr float kScoreWidth = 150.0f;
// The upper paper turned upside down makes the lower half of the sheet.
constexpr FRect kUpsideDown{0.0, 1.0, 1.0, -1.0};
const Color kTableColour(50.0f / 255.0f, 103.0f / 255.0f, 160.0f / 255.0f, 1.0f);

} // namespace

Scores::Scores(Game* game) : GameWidget(game)
{
    gc<Button*> ok(new Button(this, kOkX, kOkY, IMAGE_GUI_BUY_BUTTON_NORMAL, IMAGE_GUI_BUY_BUTTON_OVER,
                              IMAGE_GUI_BUY_BUTTON_PUSH, nullptr));
    ok->label = game->strings.Get(u"OK");
    ok->handlers.Add(this, &Scores::OnBackButton);
    controls.Add(ok);

    // The arrows do not move while pressed.
    nextButton = gc<Button*>(new Button(this, kNextX, kArrowY, IMAGE_HELP_ARROW_NORMAL, IMAGE_HELP_ARROW_OVER,
                                        IMAGE_HELP_ARROW_PUSH, nullptr));
    nextButton->pressShiftX = 0.0f;
    nextButton->pressShiftY = 0.0f;
    nextButton->handlers.Add(this, &Scores::NextPage);
    controls.Add(nextButton);

    previousButton = gc<Button*>(new Button(this, kPreviousX, kArrowY, IMAGE_HELP_ARROW_NORMAL,
                                            IMAGE_HELP_ARROW_OVER, IMAGE_HELP_ARROW_PUSH, nullptr));
    previousButton->flipX = true;
    previousButton->pressShiftX = 0.0f;
    previousButton->pressShiftY = 0.0f;
    previousButton->handlers.Add(this, &Scores::PreviousPage);
    controls.Add(previousButton);

    page = 0;
    if (game->fontText)
        tableFont = game->fontText->CloneWithColor(kTableFontSize, kTableColour);
}

Scores::~Scores() = default;

void Scores::Update()
{
    GameWidget::Update();
    MarkDirty();
    if (page == 0)
    {
        previousButton->enabled = false;
        nextButton->enabled = true;
    }
    else if (page == 1)
    {
        previousButton->enabled = true;
        nextButton->enabled = false;
    }
}

void Scores::KeyDown(int key)
{
    if (key == static_cast<int>(Platform::VK_ESCAPE))
        ReturnToMainMenu(game);
}

void Scores::OnBackButton(GUIObject*)
{
    ReturnToMainMenu(game);
}

void Scores::NextPage(GUIObject*)
{
    page = std::min(page + 1, kPageCount - 1);
}

void Scores::PreviousPage(GUIObject*)
{
    page = std::max(page - 1, 0);
}

void Scores::ReturnToMainMenu(Game* game)
{
    if (game != nullptr && game->mainMenu)
        game->SetScreen(game->mainMenu);
}

void Scores::DrawContent(Graphics& g)
{
    DrawImageAtOffset(g, IMAGE_HELP_BACK, 0.0f, 0.0f, kWholeImage);
    DrawImageAtOffset(g, IMAGE_HELP_PAPER_LARGE, kPaperX, kPaperTopY, kWholeImage);
    DrawImageAtOffset(g, IMAGE_HELP_PAPER_LARGE, kPaperX, kPaperBottomY, kUpsideDown);
    DrawImageAtOffset(g, IMAGE_SCORES_ADD_TAB, kTabX, kTabY, kWholeImage);

    // The title's font is made for this draw only.
    if (game->fontButton)
    {
        gc<Font> titleFont = game->fontButton->CloneWithColor(kTitleSize, Color::White);
        game->strings.Get(u"RECORDS")
            .DrawInRect(g, kTextCentreX, Matrix::Identity, FRect(kTitleX, kTitleY, 0.0, 0.0), titleFont);
    }
    game->strings.Get(page == 0 ? u"ARCADE" : u"CASUAL")
        .DrawInRect(g, kTextCentreX, Matrix::Identity, FRect(kTitleX, kCaptionY, 0.0, 0.0), tableFont);

    for (int k = 0; k < kMaxEntries; ++k)
        DrawImageAtOffset(g, IMAGE_SCORES_LINE, kLineX, kLineY + kRowStep * static_cast<float>(k),
                          kWholeImage);

    const List<Item>& table = tables[page == 0 ? kArcade : kCasual];
    for (int i = 0; i < table.Count(); ++i)
    {
        const Item& item = table.At(i);
        const double y = kRowY + kRowStep * static_cast<float>(i) - kRowTextRise;
        g.DrawText(IntToString(i + 1) + u".", FRect(kRankX, y, 0.0, 0.0), 0, Matrix::Identity, tableFont);
        // The name and the score each in their part of the row's line.
        g.DrawText(item.name, FRect(kNameX, y, kScoreRight - kScoreWidth - kNameX, 0.0), 0, Matrix::Identity,
                   tableFont);
        g.DrawText(IntToString(item.score), FRect(kScoreRight - kScoreWidth, y, kScoreWidth, 0.0),
                   kTextAlignRight, Matrix::Identity, tableFont);
    }

    for (const gc<GUIObject*>& control : controls)
        control->Draw(g);
}
