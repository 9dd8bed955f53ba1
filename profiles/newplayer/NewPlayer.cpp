// The name-entry screen: its field and button, the check of the name and the new player.
#include "profiles/newplayer/NewPlayer.h"

#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>

namespace
{

constexpr int kFieldX = 202;
constexpr int kFieldY = 268;
constexpr int kFieldWidth = 394;
constexpr int kFieldHeight = 53;
constexpr float kOkY = 369.0f;
constexpr float kScreenCentreX = 400.0f;
constexpr float kWindowX = 122.0f;
constexpr float kWindowY = 124.0f;
constexpr float kPanelX = 197.0f;
constexpr float kPanelY = 263.0f;
constexpr float kCaptionSize = 71.0f;
constexpr double kCaptionY = 180.0;
// The texts keep this far inside the window's picture on either side.
constexpr double kWindowMargin = 24.0;
// The field shows its name at this share of the game font's size, so that nine of its widest
// letters fit the field: the content set's font is made at 71 pixels for the large captions.
constexpr double kFieldFontScale = 0.65;
constexpr int kEditColourCount = 5;
constexpr int kFullAlpha = 255;
// The refusal: a line between the field and the button, shown for a few seconds.
constexpr float kProblemSize = 30.0f;
constexpr double kProblemY = 340.0;
constexpr float kProblemSeconds = 4.0f;
constexpr float kProblemFadeSeconds = 0.5f;
constexpr Color kProblemColour{1.0f, 0.85f, 0.2f, 1.0f};

Vesk::MemoryImage* Memory(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

} // namespace

NewPlayer::NewPlayer(Game* game) : GameWidget(game)
{
    editBox = gc<OwnedEditWidget<NewPlayer>*>(new OwnedEditWidget<NewPlayer>(&listener, this));

    // The field writes in a copy of the game's text font; a face of another kind leaves the
    // field its own default font.
    if (FONT_GAMEFONT != nullptr)
    {
        editFont.reset(FONT_GAMEFONT->Duplicate());
        if (auto* imageFont = dynamic_cast<Vesk::ImageFont*>(editFont.get()))
            imageFont->SetScale(kFieldFontScale);
        else
            editFont.reset();
    }
    if (editFont)
        editBox->SetFont(editFont.get());

    editBox->SetColor(Vesk::kEditColorBackground, Vesk::Color(255, 255, 255, 0));
    editBox->SetColor(Vesk::kEditColorOutline, Vesk::Color(255, 255, 255, 0));
    editBox->SetColor(Vesk::kEditColorText, Vesk::Color(255, 255, 255, 255));
    editBox->maxChars = kPlayerNameMaxLength;
    editBox->Resize(kFieldX, kFieldY, kFieldWidth, kFieldHeight);

    okButton =
        gc<Button*>(new Button(this, 0.0f, kOkY, IMAGE_GUI_MAIN_MENU_BUTTON_NORMAL,
                               IMAGE_GUI_MAIN_MENU_BUTTON_OVER, IMAGE_GUI_MAIN_MENU_BUTTON_PUSH, nullptr));
    okButton->label = game->strings.Get(u"OK");
    okButton->handlers.Add(this, &NewPlayer::OnOkButton);
    okButton->rect.x = kScreenCentreX - okButton->rect.width / 2;
    controls.Add(okButton);

    fadeTime = 0.0f;
}

NewPlayer::~NewPlayer()
{
    // The field may still be in a manager when the screen goes with the game.
    if (editBox && editBox->widgetManager != nullptr)
        editBox->widgetManager->RemoveWidget(editBox.Get());
}

void NewPlayer::AddedToManager(Vesk::WidgetManager* manager)
{
    GameWidget::AddedToManager(manager);
    manager->AddWidget(editBox.Get());
}

void NewPlayer::RemovedFromManager(Vesk::WidgetManager* manager)
{
    GameWidget::RemovedFromManager(manager);
    manager->RemoveWidget(editBox.Get());
}

void NewPlayer::Update()
{
    GameWidget::Update();
    MarkDirty();
    // Typing always goes into the field.
    if (game->widgetManager != nullptr && game->widgetManager->focusWidget != editBox.Get())
        game->widgetManager->SetFocus(editBox.Get());
    okButton->visible = !editBox->text.empty();
    fadeTime += 0.01f;
    if (problemTime > 0.0f)
        problemTime = std::max(0.0f, problemTime - 0.01f);
    // The refusal goes when its time is over or the name is edited.
    if (problem != PlayerNameProblem::kNone && (problemTime <= 0.0f || editBox->text != refusedText))
        problem = PlayerNameProblem::kNone;
}

void NewPlayer::OnOkButton(GUIObject* /*sender*/)
{
    if (!okButton->visible)
        return;

    const String name = CleanPlayerName(editBox->text);
    List<gc<Player*>> players;
    game->LoadPlayers(players);
    problem = CheckNewPlayerName(name, players);
    if (problem != PlayerNameProblem::kNone)
    {
        problemTime = kProblemSeconds;
        // The field shows the name as it would be kept, so the player sees what was wrong.
        editBox->SetText(name, false);
        editBox->cursorPos = static_cast<int>(name.size());
        editBox->hilitePos = -1;
        refusedText = editBox->text;
        return;
    }

    // The volumes in effect stay: the new player's settings are applied elsewhere.
    if (gc<Player*> created = game->CreatePlayer(name))
        game->player = created;
    closeRequested = true;
}

FRect NewPlayer::PanelRect() const
{
    const Vesk::Image* window = IMAGE_STAT_WINDOW;
    return FRect(kWindowX, kWindowY, window != nullptr ? window->mWidth : 0, window != nullptr ? window->mHeight : 0);
}

void NewPlayer::DrawContent(Graphics& g)
{
    const float fade = SmoothStep(0.0f, 1.0f, std::min(fadeTime, 1.0f));
    const int alpha = static_cast<int>(fade * kFullAlpha);
    for (int i = 0; i < kEditColourCount; ++i)
    {
        Vesk::Color colour = editBox->GetColor(i);
        colour.mAlpha = alpha;
        editBox->SetColor(i, colour);
    }

    const Color saved = g.currentColor;
    g.currentColor = Color{1.0f, 1.0f, 1.0f, fade};

    DrawImageAt(g, Memory(IMAGE_STAT_WINDOW), kWindowX, kWindowY);
    DrawImageAt(g, Memory(IMAGE_NEW_PLAYER), kPanelX, kPanelY);

    if (game->fontGame)
    {
        game->fontGame->size = kCaptionSize;
        const FRect window = PanelRect();
        const FRect across(window.x + kWindowMargin, kCaptionY, window.width - 2.0 * kWindowMargin, 0.0);
        game->strings.Get(u"ENTER NAME").DrawInRect(g, kTextCentreX, Matrix::Identity, across, game->fontGame);

        if (problem != PlayerNameProblem::kNone)
        {
            const float shown = std::min(1.0f, problemTime / kProblemFadeSeconds);
            const TextRecord& why =
                game->strings.Get(problem == PlayerNameProblem::kTaken ? u"NAME TAKEN" : u"NAME EMPTY");
            Color colour = kProblemColour;
            colour.a *= shown;
            why.DrawInRect(g, kTextCentreX | kTextCentreY, Matrix::Identity,
                           FRect(across.x, kProblemY, across.width, 0.0),
                           game->fontGame->CloneWithColor(kProblemSize, colour));
        }
    }

    for (int i = 0; i < controls.Count(); ++i)
        controls.At(i)->Draw(g);

    g.currentColor = saved;
}
