// The main menu: its construction, its intro and animations, its drawing and its buttons.
#include "screens/mainmenu/MainMenu.h"

#include "engine/animation/AnimationRegistry.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "engine/text/TextProbe.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "graphics/images/MemoryImage.h"
#include "profiles/newplayer/NewPlayer.h"
#include "profiles/profile/Profile.h"
#include "profiles/scores/Scores.h"
#include "screens/comic/Comix.h"
#include "screens/loading/LoadScreen.h"
#include "screens/map/Map.h"
#include "screens/menu/Menu.h"
#include "screens/message/Message.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

constexpr float kStep = 0.01f;
// The buttons stand in the middle of their 240 pixels wide board: the content set's buttons are
// 160 wide, narrower than 34 pixels in from the board's edge would centre.
constexpr float kButtonX = 40.0f;
constexpr float kButtonTop = 170.0f;
constexpr float kButtonSpacing = 54.0f;
constexpr float kPanelImageY = 146.0f;
// The upper texts are centred on this x.
constexpr float kRightColumnX = 656.0f;
constexpr float kScreenWidth = 800.0f;
constexpr float kChangeProfileY = 40.0f;
constexpr float kChangeProfileSize = 25.0f;
constexpr float kChangeProfileHoverSize = 26.0f;
constexpr float kShadowAlpha = 0.75f;
constexpr float kQuarter = 0.25f;
constexpr float kTitleX = 32.0f;
// A tilt below this (in radians) turns the title's far corner by well under a hundredth of a pixel.
constexpr float kTitleAtRest = 1e-4f;
constexpr float kWelcomeSize = 25.0f;
constexpr float kNameSize = 40.0f;
constexpr float kWelcomeY = 10.0f;
constexpr float kNameY = 1.0f;
constexpr float kWelcomeGap = 5.0f;
// The welcome line keeps this far from the window's right edge.
constexpr float kWelcomeMargin = 8.0f;
constexpr Color kOrange{1.0f, 123.0f / 255.0f, 0.0f, 1.0f};
constexpr FRect kModeTextRect{512.0, 506.0, 280.0, 90.0};
constexpr float kModeTextSize = 27.0f;
// Clouds drift right; new ones come in from the left, 150 apart.
constexpr float kCloudDrift = 0.1f;
constexpr float kCloudPhaseStep = 0.003f;
constexpr float kCloudGone = 800.0f;
constexpr float kCloudEntry = -75.0f;
constexpr float kCloudEntrySpacing = 150.0f;
constexpr const char* kSmokePreset = "Data\\Particles\\intro_smoke.psi";
constexpr FPoint kChimneys[] = {{125.0, 123.0}, {337.0, 101.0}, {404.0, 104.0}, {539.0, 167.0}};
// Where the animations stand on the picture.
constexpr FPoint kCowMouthAt{284.0, 334.0};
constexpr FPoint kCowBlinkAt{287.0, 240.0};
constexpr FPoint kGirlBlinkAt{390.0, 255.0};
constexpr FPoint kGrandBlinkAt{180.0, 252.0};
// Seconds between moos and between blinks.
constexpr float kMooLow = 20.0f;
constexpr float kMooHigh = 40.0f;
constexpr float kBlinkLow = 5.0f;
constexpr float kBlinkHigh = 10.0f;

Vesk::MemoryImage* Memory(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

gc<Animation*> MakeAnimation(Game* game, const char16_t* name)
{
    return gc<Animation*>(new Animation(0.0f, 0.0f, GetAnimation(game->animationRegistry, name)));
}

// Forward animations finish a cycle with one wrap; the two reflecting kinds with two turns.
bool CycleDone(const Animation& animation)
{
    const int needed = (animation.data && animation.data->Type != kAnimationForward) ? 2 : 1;
    return animation.loops >= needed;
}

// Out of line: g++ 12 takes the shared count's release in the menu's long constructor for a
// use after free when this is inlined there.
[[gnu::noinline]] gc<Button*> ButtonAt(List<gc<GUIObject*>>& controls, int index)
{
    return gc<Button*>::DynamicCast(controls.At(index));
}

float SpaceWidth(Font& font)
{
    return static_cast<float>(font.DrawAt(u" ", 0.0f, 0.0f).width);
}

double Address(const void* p)
{
    return static_cast<double>(reinterpret_cast<std::uintptr_t>(p));
}

// Appends numbers (flags, sizes, addresses as numbers) to a look.
template <typename Look, typename... Values> void AddNumbers(Look& look, Values... values)
{
    (look.numbers.push_back(static_cast<double>(values)), ...);
}

void AddColour(auto& look, const Color& colour)
{
    AddNumbers(look, colour.r, colour.g, colour.b, colour.a);
}

// The settings of a font that its drawing reads (its faces' pictures are checked apart).
void AddFontLook(auto& look, const Font* font)
{
    AddNumbers(look, Address(font));
    if (font == nullptr)
        return;
    AddNumbers(look, font->size, font->shadow, font->mainPass, font->shadowAlphaFactor, font->letterSpacing,
               font->squeeze, font->shadowOffsetX, font->shadowOffsetY, font->ascent, font->height);
    AddColour(look, font->color);
    AddColour(look, font->shadowColor);
    AddNumbers(look, font->faces.Count(), font->colorStack.Count(), font->sizeStack.Count(),
               Address(font->alternativeFont.Get()));
    if (const Font* other = font->alternativeFont.Get(); other != nullptr && other != font)
    {
        AddNumbers(look, other->size, other->squeeze, other->letterSpacing);
        AddColour(look, other->color);
    }
}

// A button's place, state, pictures, label and label font.
void AddButtonLook(auto& look, const Button* button)
{
    AddNumbers(look, Address(button));
    if (button == nullptr)
        return;
    const FRect& r = button->rect;
    AddNumbers(look, r.x, r.y, r.width, r.height, button->visible, button->enabled, button->hover,
               button->pressed, button->selected, button->hoverFade, button->flash,
               button->selected ? button->time : 0.0f);
    AddNumbers(look, button->labelOffsetX, button->labelOffsetY, button->pressShiftX, button->pressShiftY,
               button->flipX, button->flipY, button->glowLabel, button->colourStates, button->iconOffsetX,
               button->iconOffsetY, button->label.x, button->label.y, button->label.size);
    AddColour(look, button->pressedColour);
    AddColour(look, button->hoverColour);
    AddNumbers(look, Address(button->normalImage), Address(button->hoverImage), Address(button->pressedImage),
               Address(button->disabledImage), Address(button->cornerImage), Address(button->icon));
    look.texts.push_back(button->label.text);
    AddFontLook(look, button->font.Get());
    AddFontLook(look, button->hoverFont.Get());
}

} // namespace

MainMenu::MainMenu(Game* game) : GameWidget(game)
{
    struct Entry
    {
        const char16_t* key;
        void (MainMenu::*handler)(GUIObject*);
    };
    const Entry entries[kPanelButtonCount] = {
        {u"ARCADE", &MainMenu::OnArcade},   {u"CASUAL", &MainMenu::OnCasual},
        {u"OPTIONS", &MainMenu::OnOptions}, {u"HELP", &MainMenu::OnHelp},
        {u"RECORDS", &MainMenu::OnRecords}, {u"EXIT", &MainMenu::OnExit},
    };
    for (int i = 0; i < kPanelButtonCount; ++i)
    {
        auto* button = new Button(this, kButtonX, kButtonTop + kButtonSpacing * static_cast<float>(i),
                                  IMAGE_GUI_MAIN_MENU_BUTTON_NORMAL, IMAGE_GUI_MAIN_MENU_BUTTON_OVER,
                                  IMAGE_GUI_MAIN_MENU_BUTTON_PUSH, nullptr);
        button->label = game->strings.Get(entries[i].key);
        button->handlers.Add(this, entries[i].handler);
        controls.Add(gc<GUIObject*>(button));
    }
    arcadeButton = ButtonAt(controls, 0);
    casualButton = ButtonAt(controls, 1);

    gc<Font*> profileFont;
    if (game->fontText)
        profileFont = game->fontText->CloneWithColor(kChangeProfileSize, Color::Yellow);
    changeProfileButton = gc<Button*>(
        new Button(this, game->strings.Get(u"CHANGE PROFILE"), 0.0f, kChangeProfileY, profileFont));
    changeProfileButton->glowLabel = false;
    changeProfileButton->handlers.Add(this, &MainMenu::OnChangeProfile);
    if (profileFont)
    {
        profileFont->shadow = true;
        profileFont->shadowAlphaFactor = kShadowAlpha;
        profileFont->letterSpacing = -kQuarter * SpaceWidth(*profileFont);
    }
    changeProfileButton->rect.x = kRightColumnX - changeProfileButton->rect.width / 2;
    controls.Add(changeProfileButton);

    newPlayerRequest = false;
    if (game->loadScreen)
        clouds = game->loadScreen->clouds;

    propellerAngle = 0.0f;
    smoke = gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(kSmokePreset, 0.0f));
    const FPoint& chimney = kChimneys[RandomInt(0, 3)];
    smoke->FireAt(static_cast<float>(chimney.x), static_cast<float>(chimney.y), 0.0f);

    introTime = 0.0f;
    titleHeight.mode = titleTilt.mode = panelPosition.mode = kGradientSmooth;
    for (auto [value, position] : {std::pair{-150.0f, 0.0f}, {50.0f, 1.0f}, {0.0f, 2.0f}, {10.0f, 2.5f}})
        titleHeight.AddKey(value, position);
    for (auto [value, position] : {std::pair{0.0f, 0.0f},
                                   {0.3f, 0.75f},
                                   {-0.15f, 1.5f},
                                   {0.15f, 2.0f},
                                   {-0.1f, 2.5f},
                                   {0.05f, 3.0f},
                                   {-0.025f, 3.5f},
                                   {0.01f, 4.0f},
                                   {0.00001f, 5.0f}})
        titleTilt.AddKey(value, position);
    for (auto [value, position] : {std::pair{800.0f, 0.0f},
                                   {554.0f, 1.0f},
                                   {575.0f, 1.5f},
                                   {560.0f, 2.0f},
                                   {562.0f, 2.5f},
                                   {560.0f, 3.0f}})
        panelPosition.AddKey(value, position);

    cowBlink = MakeAnimation(game, u"Intro\\CowBlink");
    cowMouth = MakeAnimation(game, u"Intro\\CowMouth");
    girlBlink = MakeAnimation(game, u"Intro\\GirlBlink");
    grandBlink = MakeAnimation(game, u"Intro\\GrandBlink");

    cowMouthTimer = 1.0f;
    cowBlinkTimer = 1.8f;
    girlBlinkTimer = RandomFloat(kBlinkLow, kBlinkHigh);
    grandBlinkTimer = RandomFloat(kBlinkLow, kBlinkHigh);
}

MainMenu::~MainMenu() = default;

float MainMenu::PanelX(float t) const
{
    return panelPosition.GetValue(2.0f * t);
}

void MainMenu::PlacePanelButtons(float panelLeft)
{
    for (int i = 0; i < kPanelButtonCount; ++i)
        controls.At(i)->rect.x = panelLeft + kButtonX;
}

void MainMenu::StepAnimation(Animation* animation, float& timer, float low, float high)
{
    if (timer >= 0.0f || animation == nullptr)
        return;
    animation->Update(1.0f);
    if (CycleDone(*animation))
    {
        timer = RandomFloat(low, high);
        animation->Reset();
    }
}

void MainMenu::Update()
{
    GameWidget::Update();
    MarkDirty();

    if (newPlayerRequest && introTime > kNewPlayerDelay)
    {
        game->newPlayer = gc<NewPlayer*>(new NewPlayer(game));
        AddChild(game->newPlayer);
        newPlayerRequest = false;
    }

    if (Font* font = changeProfileButton->font.Get())
    {
        const bool over = changeProfileButton->hover;
        font->color = over ? Color::White : Color::Yellow;
        font->size = over ? kChangeProfileHoverSize : kChangeProfileSize;
    }

    for (int i = clouds.Count() - 1; i >= 0; --i)
    {
        Cloud& cloud = clouds.At(i);
        cloud.x += kCloudDrift;
        cloud.phase += kCloudPhaseStep;
        if (cloud.x > kCloudGone)
            clouds.RemoveAt(i);
    }
    for (int added = 0; clouds.Count() < kMinimumClouds; ++added)
    {
        Cloud cloud = Cloud::Random();
        cloud.x = kCloudEntry - kCloudEntrySpacing * static_cast<float>(added);
        clouds.Add(cloud);
    }

    introTime += kStep;
    // The buttons stand where the panel will be drawn, so a press lands on the button drawn
    // there also before the next frame.
    PlacePanelButtons(std::floor(PanelX(introTime)));
    propellerAngle += kStep;
    smoke->Update(kStep, false);

    // The moo sounds once, at the update where the timer first drops below zero.
    const float mouthBefore = cowMouthTimer;
    cowMouthTimer -= kStep;
    if (mouthBefore >= 0.0f && cowMouthTimer < 0.0f)
        game->PlaySharedSound(SOUND_COW, false, nullptr);
    StepAnimation(cowMouth.Get(), cowMouthTimer, kMooLow, kMooHigh);

    cowBlinkTimer -= kStep;
    StepAnimation(cowBlink.Get(), cowBlinkTimer, kBlinkLow, kBlinkHigh);
    girlBlinkTimer -= kStep;
    StepAnimation(girlBlink.Get(), girlBlinkTimer, kBlinkLow, kBlinkHigh);
    grandBlinkTimer -= kStep;
    StepAnimation(grandBlink.Get(), grandBlinkTimer, kBlinkLow, kBlinkHigh);
}

void MainMenu::MouseDown(int x, int y, int clickCode)
{
    // On a first start the name must be asked for before anything else can be chosen.
    if (newPlayerRequest && introTime < kNewPlayerDelay)
        return;
    GameWidget::MouseDown(x, y, clickCode);
}

void MainMenu::DrawContent(Graphics& g)
{
    const float t = introTime;

    g.SetFilter(kFilterLinear);
    DrawImageAt(g, Memory(IMAGE_INTRO_MAIN), 0.0f, 0.0f);
    for (int i = 0; i < clouds.Count(); ++i)
        clouds.At(i).Draw(&g);
    smoke->Render(g, 0.0f, 0.0f);

    if (Vesk::MemoryImage* propeller = Memory(IMAGE_INTRO_PROPELLER))
        DrawImageRect(g, propeller,
                      FRect(kIntroPropellerX, kIntroPropellerY, propeller->mWidth, propeller->mHeight),
                      Matrix::RotationZ(propellerAngle), Color::White);
    if (Vesk::MemoryImage* title = Memory(IMAGE_INTRO_TITLE))
    {
        // Once the title has swung to rest its tilt is far too small to move a pixel; drawn
        // straight it is the same picture, without turning every texel of it on each frame.
        const float tilt = titleTilt.GetValue(1.25f * t);
        DrawImageRect(g, title, FRect(kTitleX, titleHeight.GetValue(2.0f * t), title->mWidth, title->mHeight),
                      std::fabs(tilt) < kTitleAtRest ? Matrix::Identity : Matrix::RotationZ(tilt), Color::White);
    }

    DrawImageAt(g, Memory(IMAGE_INTRO_PICTURE_EMPTY), kIntroPictureEmptyX, kIntroPictureEmptyY);
    DrawImageAt(g, Memory(IMAGE_INTRO_PICTURE), kIntroPictureX, kIntroPictureY);

    const struct
    {
        Animation* animation;
        float timer;
        FPoint at;
    } animations[] = {{cowMouth.Get(), cowMouthTimer, kCowMouthAt},
                      {cowBlink.Get(), cowBlinkTimer, kCowBlinkAt},
                      {girlBlink.Get(), girlBlinkTimer, kGirlBlinkAt},
                      {grandBlink.Get(), grandBlinkTimer, kGrandBlinkAt}};
    for (const auto& entry : animations)
    {
        if (entry.animation != nullptr && entry.timer < 0.0f)
            entry.animation->Draw(g, static_cast<float>(entry.at.x), static_cast<float>(entry.at.y), false);
    }

    // The loading screen's caption fades out over the first second; faded, it would only cost
    // its layout and a clone of the font at every frame, to draw nothing.
    if (game->fontButton && t < 1.0f)
    {
        const Color caption{1.0f, 1.0f, 0.0f, 1.0f - std::min(t, 1.0f)};
        game->strings.Get(u"LOADING")
            .DrawInRect(g, kTextCentreX | kTextCentreY, Matrix::Identity,
                        FRect(kLoadingCaptionX, kLoadingCaptionY, 0.0, 0.0),
                        game->fontButton->CloneWithColor(kLoadingCaptionSize, caption));
    }

    // The upper texts fade in over the first second.
    const Color savedColour = g.currentColor;
    g.currentColor.a *= SmoothStep(0.0f, 1.0f, std::min(t, 1.0f));

    DrawKept(g, upperTexts, LookOfUpperTexts(), [this](Graphics& g) { DrawUpperTexts(g); });
    g.currentColor = savedColour;

    // The panel stands on whole pixels; the fraction goes into the transform, so the slide is
    // smooth while the buttons' hit areas follow the panel.
    const float panelX = PanelX(t);
    const float whole = std::floor(panelX);
    g.PushTransform(Matrix::Translation(panelX - whole, 0.0f, 0.0f) * g.GetWorldTransform());
    PlacePanelButtons(whole);
    DrawKept(g, panel, LookOfPanel(whole), [this, whole](Graphics& g) { DrawPanel(g, whole); });
    g.PopTransform();
}

void MainMenu::DrawKept(Graphics& g, KeptPart& part, Look look, const std::function<void(Graphics&)>& draw)
{
    const bool keep = g.IsRecording() && TextProbe::GetWatcher() == nullptr;
    if (!keep || !(look == part.look))
        part.drawing.Forget();
    if (!keep || !g.RecordKept(part.drawing))
    {
        if (keep)
            g.BeginKeeping(part.drawing);
        draw(g);
        if (keep)
            g.EndKeeping(part.drawing);
    }
    part.look = std::move(look);
}

MainMenu::Look MainMenu::LookOfPanel(float panelLeft) const
{
    Look look;
    AddNumbers(look, panelLeft);
    for (int i = 0; i < kPanelButtonCount; ++i)
        AddButtonLook(look, dynamic_cast<const Button*>(controls.At(i).Get()));
    return look;
}

void MainMenu::DrawPanel(Graphics& g, float panelLeft)
{
    DrawImageAt(g, Memory(IMAGE_INTRO_BUTTONS), panelLeft, kPanelImageY);
    for (int i = 0; i < kPanelButtonCount; ++i)
        controls.At(i)->Draw(g);
}

MainMenu::Look MainMenu::LookOfUpperTexts() const
{
    Look look;
    AddFontLook(look, game->fontText.Get());
    AddFontLook(look, game->fontGame.Get());
    const Player* player = game->player.Get();
    AddNumbers(look, player != nullptr);
    if (player != nullptr)
        look.texts.push_back(player->name);
    for (const char16_t* key : {u"WELCOME", u"ARCADE TEXT", u"CASUAL TEXT"})
    {
        const TextRecord& record = game->strings.Get(key);
        look.texts.push_back(record.text);
        AddNumbers(look, record.x, record.y, record.size);
    }
    AddButtonLook(look, arcadeButton.Get());
    AddButtonLook(look, casualButton.Get());
    AddButtonLook(look, dynamic_cast<const Button*>(controls.At(controls.Count() - 1).Get()));
    return look;
}

void MainMenu::DrawUpperTexts(Graphics& g)
{
    Font* text = game->fontText.Get();
    Font* name = game->fontGame.Get();
    if (text != nullptr && name != nullptr && game->player)
    {
        text->size = kWelcomeSize;
        text->color = kOrange;
        name->size = kNameSize;
        const TextRecord& welcome = game->strings.Get(u"WELCOME");
        const float welcomeWidth = static_cast<float>(welcome.Measure(game->fontText).width);
        float nameWidth = static_cast<float>(name->DrawAt(game->player->name, 0.0f, 0.0f).width);
        // A long name is drawn smaller, so that the line centred on the right column stays in
        // the window; a name that fits keeps its size.
        const float room = 2.0f * (kScreenWidth - kWelcomeMargin - kRightColumnX) - welcomeWidth - kWelcomeGap;
        if (nameWidth > room && nameWidth > 0.0f)
        {
            name->size = kNameSize * room / nameWidth;
            nameWidth = static_cast<float>(name->DrawAt(game->player->name, 0.0f, 0.0f).width);
        }
        const float left = kRightColumnX - (welcomeWidth + nameWidth + kWelcomeGap) / 2.0f;

        const bool textShadow = text->shadow;
        const float textShadowAlpha = text->shadowAlphaFactor;
        const float textSpacing = text->letterSpacing;
        text->shadow = true;
        text->shadowAlphaFactor = kShadowAlpha;
        text->letterSpacing = -kQuarter * SpaceWidth(*text);
        welcome.DrawAtPoint(g, left, kWelcomeY, Matrix::Identity, game->fontText);
        text->shadow = textShadow;
        text->shadowAlphaFactor = textShadowAlpha;
        text->letterSpacing = textSpacing;

        const bool nameShadow = name->shadow;
        const float nameShadowAlpha = name->shadowAlphaFactor;
        name->PushColor(Color::Yellow);
        name->shadow = true;
        name->shadowAlphaFactor = kShadowAlpha;
        g.DrawWithTransform(game->player->name, left + welcomeWidth + kWelcomeGap, kNameY, Matrix::Identity,
                            game->fontGame);
        name->size = kNameSize;

        // Both modes' texts wrap under the panel, in the window: the content set's font is wider
        // than a line centred on the right column, or a box reaching past the window, allows.
        if (arcadeButton->hover || casualButton->hover)
        {
            name->size = kModeTextSize;
            game->strings.Get(arcadeButton->hover ? u"ARCADE TEXT" : u"CASUAL TEXT")
                .DrawInRect(g, kTextCentreX | kTextWrap, Matrix::Identity, kModeTextRect, game->fontGame);
            name->size = kNameSize;
        }
        name->shadow = nameShadow;
        name->shadowAlphaFactor = nameShadowAlpha;
        name->PopColor();
    }

    controls.At(controls.Count() - 1)->Draw(g);
}

void MainMenu::StartMode(bool arcade)
{
    if (game->player)
        game->player->SetArcadeMode(arcade);
    // Each choice of mode builds the map and the shop afresh for that mode's progress; at the
    // story's turns a comic page comes first and leads on to it. The equipment is worked out
    // again from the new shop's market table.
    game->CreateMapAndShop();
    if (game->player)
        game->player->ApplyEquipment();
    const int part =
        Comix::PartForOpenLevels(game->player && game->player->current ? game->player->current->levels : 1);
    if (part >= 0)
        game->SetScreen(gc<GameWidget*>(new Comix(game, part)));
    else
        game->SetScreen(game->map);
}

void MainMenu::OnArcade(GUIObject* /*sender*/)
{
    StartMode(true);
}

void MainMenu::OnCasual(GUIObject* /*sender*/)
{
    StartMode(false);
}

void MainMenu::OnRecords(GUIObject* /*sender*/)
{
    if (game->scores)
        game->SetScreen(game->scores);
}

void MainMenu::OnOptions(GUIObject* /*sender*/)
{
    Menu::OpenOptions(game);
}

void MainMenu::OnHelp(GUIObject* /*sender*/)
{
    Menu::OpenHelp(game);
}

void MainMenu::OnExit(GUIObject* /*sender*/)
{
    exitBox = gc<Message*>(new Message(game, game->strings.Get(u"EXIT CONFIRM")));
    exitBox->backgroundImage = IMAGE_STAT_WINDOW;
    exitBox->AddAnswerHandler(this, &MainMenu::OnExitAnswer);
    AddChild(exitBox);
}

void MainMenu::OnExitAnswer(int answer)
{
    if (answer == Message::kAnswerYes)
        game->Shutdown();
}

void MainMenu::OnChangeProfile(GUIObject* /*sender*/)
{
    // A new screen each time: it lists the players as the files hold them now.
    AddChild(gc<Profile*>(new Profile(game)));
}
