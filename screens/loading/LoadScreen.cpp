// The loading screen: the logos with their skip, the start of the loading thread, and the
// homestead picture that fills with colour as the resources load.
#include "screens/loading/LoadScreen.h"

#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "graphics/images/DDImage.h"

#include <string>

namespace
{

// Milliseconds per tick of the logo clock, and logo units per tick: one unit is 2/3 s.
constexpr int kLogoTickMs = 10;
constexpr float kLogoUnitsPerTick = 0.015f;
// The logo's course in logo units.
constexpr float kLogoFadedIn = 1.0f;
constexpr float kLogoFadeOut = 3.0f;
constexpr float kLogoOver = 4.0f;
// Logos keep the 32-bit texture format under hardware drawing.
constexpr int kLogoTextureHint = 8;
// The white flash that opens the loading phase fades out in half a second.
constexpr float kFlashFadePerSecond = 2.0f;
constexpr float kMsPerSecond = 1000.0f;
constexpr float kCloudSpacing = 100.0f;

float Eased(float t)
{
    return SmoothStep(0.0f, 1.0f, t);
}

Vesk::MemoryImage* Memory(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

} // namespace

LoadScreen::LoadScreen(Game* game) : GameWidget(game)
{
    // This screen starts the loading thread itself, once the logos are over.
    game->autoStartLoadingThread = false;

    if (Vesk::MemoryImage* barImage = Memory(IMAGE_INTRO_BAR))
        bar.TakeMask(barImage->GetBits(), barImage->mWidth, barImage->mHeight);

    for (int i = 0; i < kCloudCount; ++i)
    {
        Cloud cloud = Cloud::Random();
        cloud.x = (static_cast<float>(i) + 0.5f) * kCloudSpacing;
        clouds.Add(cloud);
    }

    flashLevel = 1.0f;
    phaseUpdates = 0;
    skipOffset = 0.0f;
    // The first logo fades in from the first frame: a start that waited out a blank period first
    // showed a black window for almost three seconds. Only a set without logos waits it out.
    if (FindLogo())
        logoTime = 0.0f;
}

LoadScreen::~LoadScreen() = default;

void LoadScreen::Update()
{
    MarkDirty();
    ++phaseUpdates;
    if (InLoadingPhase())
        return;

    const int ticks = phaseUpdates * game->updatePeriod / kLogoTickMs;
    logoTime = static_cast<float>(ticks) * kLogoUnitsPerTick + skipOffset;
    if (logoTime >= kLogoOver)
        NextLogo();
}

void LoadScreen::NextLogo()
{
    logoTime = 0.0f;
    logoImage.reset();
    if (!FindLogo())
    {
        logoIndex = kLoadingPhaseIndex;
        phaseUpdates = 0;
        game->StartLoadingThread();
    }
}

bool LoadScreen::FindLogo()
{
    while (logoIndex < kLogoCount)
    {
        std::unique_ptr<Vesk::DDImage> image(game->GetImage("logo\\logo" + std::to_string(logoIndex++), true));
        if (!image)
            continue;
        skipOffset = 0.0f;
        phaseUpdates = 0;
        // The time the picture took to load is not caught up in a burst of updates.
        game->timeBank = 0.0;
        image->mTextureFormatFlags = kLogoTextureHint;
        logoImage = std::move(image);
        return true;
    }
    ++logoIndex;
    return false;
}

void LoadScreen::Skip()
{
    if (InLoadingPhase())
        return;
    // A second skip of the same logo does not restart its clock.
    if (skipOffset == 0.0f)
        phaseUpdates = 0;
    // Fading in: continue as a fade-out from the brightness reached (the fade is symmetric).
    if (logoTime < kLogoFadedIn)
        skipOffset = kLogoOver - logoTime;
    else if (logoTime < kLogoFadeOut)
        skipOffset = kLogoFadeOut;
}

void LoadScreen::KeyDown(int /*key*/)
{
    Skip();
}

void LoadScreen::MouseDown(int /*x*/, int /*y*/, int /*clickCode*/)
{
    Skip();
}

void LoadScreen::DrawContent(Graphics& g)
{
    if (InLoadingPhase())
        DrawLoading(g);
    else
        DrawLogo(g);
}

void LoadScreen::DrawLogo(Graphics& g)
{
    if (!logoImage)
        return;
    float brightness = 1.0f;
    if (logoTime < kLogoFadedIn)
        brightness = Eased(logoTime);
    else if (logoTime > kLogoFadeOut)
        brightness = 1.0f - Eased(logoTime - kLogoFadeOut);
    const int left = width / 2 - logoImage->mWidth / 2;
    const int top = height / 2 - logoImage->mHeight / 2;
    const FRect dest(left, top, logoImage->mWidth, logoImage->mHeight);
    DrawImageRect(g, logoImage.get(), dest, Matrix::Identity,
                  Color{brightness, brightness, brightness, 1.0f});
}

void LoadScreen::DrawLoading(Graphics& g)
{
    DrawImageAt(g, Memory(IMAGE_INTRO_MAIN), 0.0f, 0.0f);
    for (int i = 0; i < clouds.Count(); ++i)
        clouds.At(i).Draw(&g);
    DrawImageAt(g, Memory(IMAGE_INTRO_PROPELLER), kIntroPropellerX, kIntroPropellerY);

    const float progress = static_cast<float>(game->GetLoadingThreadProgress());
    const float filled = Eased(progress);

    DrawImageAt(g, Memory(IMAGE_INTRO_PICTURE_EMPTY), kIntroPictureEmptyX, kIntroPictureEmptyY);
    Vesk::MemoryImage* picture = Memory(IMAGE_INTRO_PICTURE);
    if (picture != nullptr)
    {
        const float w = static_cast<float>(picture->mWidth);
        const float h = static_cast<float>(picture->mHeight);
        DrawImagePart(g, picture, FRect(kIntroPictureX, kIntroPictureY + h * (1.0f - filled), w, h * filled),
                      FRect(0.0, 1.0f - filled, 1.0, filled), Color::White);

        // A bar that is not less tall than the picture, or that had no pixels to take its mask
        // from, would read rows outside the picture: the screen is then drawn without the glow.
        Vesk::MemoryImage* barImage = Memory(IMAGE_INTRO_BAR);
        if (barImage != nullptr && bar.FitsPicture(picture->mHeight))
        {
            const int top = bar.RowFor(filled, picture->mHeight);
            if (bar.Rebuild(barImage->GetBits(), barImage->mWidth, barImage->mHeight, picture->GetBits(),
                            picture->mWidth, picture->mHeight, top))
                barImage->BitsChanged();
            g.SetDrawMode(true);
            DrawImageAt(g, barImage, kIntroPictureX, kIntroPictureY + static_cast<float>(top));
            g.SetDrawMode(false);
        }
    }

    if (game->fontButton)
    {
        const Color yellow{1.0f, 1.0f, 0.0f, 1.0f};
        game->strings.Get(u"LOADING")
            .DrawInRect(g, kTextCentreX | kTextCentreY, Matrix::Identity,
                        FRect(kLoadingCaptionX, kLoadingCaptionY, 0.0, 0.0),
                        game->fontButton->CloneWithColor(kLoadingCaptionSize, yellow));
    }
    g.Flush();

    const int elapsed = phaseUpdates * game->updatePeriod;
    flashLevel = 1.0f - kFlashFadePerSecond * static_cast<float>(elapsed) / kMsPerSecond;
    if (flashLevel > 0.0f)
    {
        const float v = flashLevel;
        g.FillRect(FRect(0.0, 0.0, width, height), Color{v, v, v, v});
    }
}
