// The price tab of a field.
#include "homestead/FieldTab.h"

#include "engine/animation/Animation.h"
#include "engine/core/Matrix.h"
#include "engine/core/String.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "gameplay/Level.h"

#include <algorithm>

namespace
{

// Taken off the opacity on each active update, so a fully opaque tab is gone after about 100 of
// them.
constexpr float kFadeStep = 0.01f;
constexpr float kPriceSize = 35.0f;
// The price's centre from the tab's top centre.
constexpr float kPriceDx = -5.0f;
constexpr float kPriceDy = -10.0f;
// Centred across and down on the point.
constexpr int kCentred = 10;

} // namespace

FieldTab::FieldTab(Level* level, float x, float y, gc<Animation> picture) : LiveObject(level, x, y)
{
    // Anchored at the top left, so Position.x is the picture's left edge, from which Draw measures
    // the price's centre.
    Anchor = PointF(0.0f, 0.0f);
    Current = picture;
    SetLayer(0, picture);
    UpdateRect();
}

FieldTab::~FieldTab() = default;

void FieldTab::Update()
{
    LiveObject::Update();
    if (Current)
    {
        // Resetting on every update while for sale holds the first frame and lets a purchase start
        // the picture from its beginning.
        if (!active)
            Current->Reset();
        else if (Current->loops >= 1)
            Current->SetFrame(0);
    }
    if (active)
        fade = std::max(0.0f, fade - kFadeStep);
}

void FieldTab::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    // The Graphics outlives this call, so its colour is put back at the end; otherwise whatever is
    // drawn next would be faded too.
    const Color saved = g->currentColor;
    g->currentColor.a *= fade;
    Game* game = Owner != nullptr ? Owner->game : nullptr;
    if (game != nullptr && game->fontGame)
    {
        Font& font = *game->fontGame;
        font.PushSize(kPriceSize);
        font.PushColor(Color(1.0f, 1.0f, 0.0f, 1.0f));
        // Without a picture the width is 0 and the price is centred near the tab's left edge.
        const float w = Current ? Current->GetFrameWidth() : 0.0f;
        g->DrawText(IntToString(price),
                    FRect(Position.x + w / 2.0f + kPriceDx, Position.y + kPriceDy, 0.0, 0.0), kCentred,
                    Matrix::Identity, game->fontGame);
        font.PopSize();
        font.PopColor();
    }
    LiveObject::Draw(g);
    g->currentColor = saved;
}
