// The options screen: its controls, their handlers and its drawing.
#include "profiles/options/Options.h"

#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "gameplay/HintManager.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "game/ui/CheckBox.h"
#include "graphics/images/MemoryImage.h"
#include "profiles/options/Slider.h"

namespace
{

constexpr int kKeyEscape = 27;
constexpr int kKeyEnter = 13;
constexpr float kSliderLabelWidth = 156.0f;
constexpr float kBoxLabelWidth = 376.0f;
constexpr float kControlsX = 187.0f;
constexpr float kSoundY = 224.0f;
constexpr float kMusicY = 275.0f;
constexpr float kFullScreenY = 320.0f;
constexpr float kHintsY = 368.0f;
constexpr float kOkX = 333.0f;
// OK stands under the controls' panel, which holds the last row of check boxes whole.
constexpr float kOkY = 412.0f;
constexpr float kWindowX = 122.0f;
constexpr float kWindowY = 134.0f;
constexpr float kPanelX = 161.0f;
constexpr float kPanelY = 213.0f;
constexpr float kCaptionSize = 60.0f;
constexpr double kCaptionY = 190.0;
constexpr double kScreenWidth = 800.0;

Vesk::MemoryImage* Memory(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

} // namespace

Options::Options(Game* game) : GameWidget(game)
{
    soundSlider = gc<Slider*>(new Slider(this, game->strings.Get(u"SOUND"), 0.0f, 0.0f, kSliderLabelWidth));
    soundSlider->rect.x = kControlsX;
    soundSlider->rect.y = kSoundY;
    // The start value is set before the handler is added, so setting it changes nothing.
    soundSlider->SetValue(static_cast<float>(game->GetSfxVolume()));
    soundSlider->handlers.Add(this, &Options::OnSoundChanged);
    controls.Add(soundSlider);

    musicSlider = gc<Slider*>(new Slider(this, game->strings.Get(u"MUSIC"), 0.0f, 0.0f, kSliderLabelWidth));
    musicSlider->rect.x = kControlsX;
    musicSlider->rect.y = kMusicY;
    musicSlider->SetValue(static_cast<float>(game->GetMusicVolume()));
    musicSlider->handlers.Add(this, &Options::OnMusicChanged);
    controls.Add(musicSlider);

    fullScreenBox =
        gc<CheckBox*>(new CheckBox(this, game->strings.Get(u"FULL SCREEN"), 0.0f, 0.0f, kBoxLabelWidth));
    fullScreenBox->rect.x = kControlsX;
    fullScreenBox->rect.y = kFullScreenY;
    fullScreenBox->SetChecked(!game->isWindowed);
    fullScreenBox->handlers.Add(this, &Options::OnFullScreenChanged);
    controls.Add(fullScreenBox);

    hintsBox = gc<CheckBox*>(
        new CheckBox(this, game->strings.Get(u"SHOW HINTS OPTIONS"), 0.0f, 0.0f, kBoxLabelWidth));
    hintsBox->rect.x = kControlsX;
    hintsBox->rect.y = kHintsY;
    hintsBox->SetChecked(HintsShown());
    hintsBox->handlers.Add(this, &Options::OnHintsChanged);
    controls.Add(hintsBox);

    okButton =
        gc<Button*>(new Button(this, kOkX, kOkY, IMAGE_GUI_MAIN_MENU_BUTTON_NORMAL,
                               IMAGE_GUI_MAIN_MENU_BUTTON_OVER, IMAGE_GUI_MAIN_MENU_BUTTON_PUSH, nullptr));
    okButton->label = game->strings.Get(u"OK");
    okButton->handlers.Add(this, &Options::OnOkButton);
    controls.Add(okButton);
}

Options::~Options() = default;

bool Options::HintsShown() const
{
    // The hint manager's switch is the one in effect; the player's record follows the box.
    if (game->hints)
        return game->hints->HintsOn;
    return game->player ? game->player->showHints : true;
}

void Options::OnSoundChanged(GUIObject* sender)
{
    auto* slider = static_cast<Slider*>(sender);
    game->SetSfxVolume(slider->value);
    if (game->player)
        game->player->soundVolume = slider->value;
}

void Options::OnMusicChanged(GUIObject* sender)
{
    auto* slider = static_cast<Slider*>(sender);
    game->SetMusicVolume(slider->value);
    if (game->player)
        game->player->musicVolume = slider->value;
}

void Options::OnFullScreenChanged(GUIObject* sender)
{
    // The application does nothing when the display already runs in the wanted mode.
    game->SwitchScreenMode(!static_cast<CheckBox*>(sender)->checked, true, false);
}

void Options::OnHintsChanged(GUIObject* sender)
{
    const bool checked = static_cast<CheckBox*>(sender)->checked;
    game->ApplyShowHints(checked);
    if (game->player)
        game->player->showHints = checked;
}

void Options::OnOkButton(GUIObject* /*sender*/)
{
    closeRequested = true;
    // A player that has no file yet (no name was given) has nowhere to be written.
    if (game->player && !game->player->filePath.empty())
        game->player->Save();
}

void Options::KeyDown(int key)
{
    if (key == kKeyEscape || key == kKeyEnter)
        closeRequested = true;
}

void Options::Update()
{
    if (game->widgetManager != nullptr)
        game->widgetManager->SetFocus(this);

    // Back in line with the settings, through the setters, whose handlers write the same values
    // again: a display switch that failed shows in the box at once.
    fullScreenBox->SetChecked(!game->isWindowed);
    hintsBox->SetChecked(HintsShown());
    soundSlider->SetValue(static_cast<float>(game->GetSfxVolume()));
    musicSlider->SetValue(static_cast<float>(game->GetMusicVolume()));

    GameWidget::Update();
    MarkDirty();
}

FRect Options::PanelRect() const
{
    const Vesk::Image* window = IMAGE_STAT_WINDOW;
    return FRect(kWindowX, kWindowY, window != nullptr ? window->mWidth : 0, window != nullptr ? window->mHeight : 0);
}

void Options::DrawContent(Graphics& g)
{
    DrawImageAt(g, Memory(IMAGE_STAT_WINDOW), kWindowX, kWindowY);
    DrawImageAt(g, Memory(IMAGE_OPTIONS), kPanelX, kPanelY);
    if (game->fontGame)
    {
        game->fontGame->PushSize(kCaptionSize);
        game->strings.Get(u"OPTIONS OPTIONS")
            .DrawInRect(g, kTextCentreX | kTextCentreY, Matrix::Identity,
                        FRect(0.0, kCaptionY, kScreenWidth, 0.0), game->fontGame);
        game->fontGame->PopSize();
    }
    for (int i = 0; i < controls.Count(); ++i)
        controls.At(i)->Draw(g);
}
