// The help screen: its buttons, page turning, closing and drawing. The pages themselves are
// built in HelpPages.cpp.
#include "screens/help/Help.h"

#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "graphics/images/MemoryImage.h"
#include "screens/help/HelpItem.h"
#include "screens/help/HelpPage.h"

namespace
{

// The page caption's top: the content set's caption font has its letters high in their line,
// and at 7 pixels above the window's top edge they were cut.
constexpr double kCaptionY = -4.0;

constexpr int kEscape = 27;

} // namespace

Help::Help(Game* owner) : GameWidget(owner)
{
    gc<Button*> ok(new Button(this, 334.0f, 535.0f, IMAGE_GUI_BUY_BUTTON_NORMAL, IMAGE_GUI_BUY_BUTTON_OVER,
                              IMAGE_GUI_BUY_BUTTON_PUSH, nullptr));
    ok->label = game->strings.Get(u"OK");
    ok->handlers.Add(this, &Help::Close);
    controls.Add(ok);

    // The arrows' pictures already show the press; they do not shift.
    nextButton = gc<Button*>(new Button(this, 581.0f, 540.0f, IMAGE_HELP_ARROW_NORMAL, IMAGE_HELP_ARROW_OVER,
                                        IMAGE_HELP_ARROW_PUSH, nullptr));
    nextButton->handlers.Add(this, &Help::NextPage);
    nextButton->pressShiftX = 0.0f;
    nextButton->pressShiftY = 0.0f;
    controls.Add(nextButton);

    previousButton = gc<Button*>(new Button(this, 149.0f, 540.0f, IMAGE_HELP_ARROW_NORMAL,
                                            IMAGE_HELP_ARROW_OVER, IMAGE_HELP_ARROW_PUSH, nullptr));
    previousButton->flipX = true;
    previousButton->handlers.Add(this, &Help::PreviousPage);
    previousButton->pressShiftX = 0.0f;
    previousButton->pressShiftY = 0.0f;
    controls.Add(previousButton);

    headingFont = game->fontText->CloneWithColor(18.0f, Color(39, 51, 132));
    bodyFont = game->fontText->CloneWithColor(18.0f, Color(0, 0, 0));

    BuildPages();
    currentPage = 0;
    pages.At(0)->LoadImages();
}

Help::~Help()
{
    returnScreen = gc<GameWidget*>();
    bodyFont = gc<Font*>();
    headingFont = gc<Font*>();
    pages.Clear();
    previousButton = gc<Button*>();
    nextButton = gc<Button*>();
}

void Help::Close(GUIObject* /*sender*/)
{
    if (returnScreen)
        game->SetScreen(returnScreen);
}

void Help::TurnTo(int index)
{
    const int old = currentPage;
    if (index > pages.Count() - 1)
        index = pages.Count() - 1;
    if (index < 0)
        index = 0;
    currentPage = index;
    if (currentPage == old)
        return;
    // The old page's pictures go before the new page's are read.
    pages.At(old)->UnloadImages();
    pages.At(currentPage)->LoadImages();
}

void Help::NextPage(GUIObject* /*sender*/)
{
    TurnTo(currentPage + 1);
}

void Help::PreviousPage(GUIObject* /*sender*/)
{
    TurnTo(currentPage - 1);
}

void Help::KeyDown(int key)
{
    if (key == kEscape)
        Close(nullptr);
}

void Help::Update()
{
    GameWidget::Update();
    MarkDirty();
    nextButton->enabled = true;
    previousButton->enabled = true;
    if (currentPage == 0)
        previousButton->enabled = false;
    if (currentPage == pages.Count() - 1)
        nextButton->enabled = false;
}

void Help::DrawContent(Graphics& g)
{
    if (auto* back = dynamic_cast<Vesk::MemoryImage*>(IMAGE_HELP_BACK))
        DrawImageAt(g, back, 0.0f, 0.0f);

    gc<Font*> captionFont = game->fontGameThin->CloneWithColor(50.0f, Color(53, 106, 160));
    TextRecord caption = game->strings.Get(u"PAGE");
    caption.text += WidenString(std::to_string(currentPage + 1) + "/" + std::to_string(pages.Count()));
    caption.DrawInRect(g, kTextCentreX, Matrix::Identity, FRect(400.0, kCaptionY, 0.0, 0.0), captionFont);

    pages.At(currentPage)->Draw(g);

    for (gc<GUIObject*>& control : controls)
        control->Draw(g);
}

gc<HelpItem*> Help::AddText(HelpPage& page, const TextRecord& text, const FRect& rect, int layout,
                            const gc<Font*>& font)
{
    // The nested font draws the characters above U+2000 at half the spacing. The copy is made
    // and halved once per font: every further item of that font shares it as it is.
    if (font && font->alternativeFont && mSpacedFonts.insert(font.Get()).second)
    {
        font->alternativeFont = font->alternativeFont->Clone();
        font->alternativeFont->letterSpacing *= 0.5f;
    }
    gc<HelpItem*> item(new HelpItem(game, text, rect, layout, font));
    page.items.Add(item);
    return item;
}
