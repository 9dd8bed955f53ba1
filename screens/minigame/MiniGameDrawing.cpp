// The bonus game's drawing: the scene, the things and their flights into the slots, the bottom
// row of group slots, the effects, the clock and the hint window.
#include "screens/minigame/MiniGame.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressIndicator.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/ui/GUIObject.h"
#include "gameplay/GameObject.h"
#include "gameplay/HintManager.h"
#include "graphics/images/MemoryImage.h"
#include "screens/briefing/Briefing.h"

namespace
{

// Just under four turns, as the thing spins into its slot.
constexpr float kFullSpin = 25.12f;
constexpr float kFinalScale = 0.33f;
constexpr float kIconCentreY = 560.0f;
constexpr float kCounterOffsetX = 30.0f;
constexpr float kCounterSize = 50.0f;

} // namespace

void MiniGame::Item::Draw(Graphics& g)
{
    const float t = foundTime;
    if (smoke)
        smoke->Render(g, 0.0f, 0.0f);
    // The scene picture stays for the first half second of a find, so the clean frame fades in
    // over it and not over a gap. foundTime starts at 0, which also keeps a thing not yet found in
    // the scene.
    if (t < kFadeInTime)
    {
        if (auto* image = dynamic_cast<Vesk::MemoryImage*>(picture.Get()))
            DrawImageAt(g, image, x, y);
    }
    // Load leaves frame null for an entry without an animation or with a frame number below 1;
    // once its scene picture goes, such a thing has only its smoke left to draw.
    if (!found || !frame || frame->width == 0.0f)
        return;

    const float alpha = t < kFadeInTime ? 2.0f * t : 1.0f;
    // The flight fills the two seconds from kFadeInTime to kArrivalTime: at 1.5 s u is 0.5, at 2.5
    // s it is 1. The factor 0.5 has to change with either constant.
    const float u = (t - kFadeInTime) * 0.5f;
    float angle = 0.0f;
    Vector3 offset;
    float scale = 1.0f;
    if (u > 0.0f)
    {
        angle = InterpolateSine(0.0f, kFullSpin, u);
        const Vector3 delta(static_cast<float>(targetX) - centre.x, static_cast<float>(targetY) - centre.y,
                            0.0f - centre.z);
        // Slow at first and fastest on arrival.
        offset = SineInterpolate3(delta, Vector3(0.0f, 0.0f, 0.0f), 1.0f - u);
        scale = InterpolateSine(kFinalScale, 1.0f, 1.0f - u);
    }
    if (smoke)
    {
        smoke->MoveTo(centre.x + offset.x, centre.y + offset.y, false);
        smoke->preset.direction = angle;
    }

    // The colour is state of the shared Graphics, so the fade must be undone below or it would
    // carry over to whatever is drawn next.
    const Color savedColour = g.currentColor;
    g.currentColor.a *= alpha;
    // Spin and shrink come first, both about the centre, and the translation last; otherwise the
    // offset itself would be turned and scaled and the thing would miss its slot.
    const Matrix local = Matrix::Transform2D(centre, Matrix::RotationZ(angle)) *
                         Matrix::Transform2D(centre, Matrix::Scaling(scale, scale, 1.0f)) *
                         Matrix::Translation(offset);
    g.PushTransform(local * g.GetWorldTransform());
    frame->Draw(g, ax, ay);
    g.PopTransform();
    g.currentColor = savedColour;
}

bool MiniGame::PanelHidden() const
{
    if (game == nullptr || !game->briefing)
        return false;
    // Behind the map's briefing the game shows its scene only.
    return Game::IsSameScreen(game->GetCurrentScreen().Get(), game->briefing) &&
           game->briefing->playScreen.Get() == static_cast<const GameWidget*>(this);
}

void MiniGame::DrawContent(Graphics& g)
{
    const bool hidden = PanelHidden();
    g.filterOverride = -1;
    g.SetFilter(1);
    if (auto* image = dynamic_cast<Vesk::MemoryImage*>(background.Get()))
        DrawImageAt(g, image, 0.0f, 0.0f);
    for (gc<Item*>& item : items)
        item->Draw(g);
    for (gc<Ruv::ruvParticleSystem*>& system : particles)
    {
        if (system->userTag == 1)
            system->Render(g, 0.0f, 0.0f);
    }

    // An open child, such as the statistics, takes away the buttons, slots, clock and hints; the
    // scene, the effects and the trail sparks are drawn regardless.
    const bool panel = children.Count() == 0 && !hidden;
    if (panel)
    {
        for (gc<GUIObject*>& control : controls)
            control->Draw(g);
        for (const auto& [group, count] : groupCounts)
        {
            // A completed group is no longer drawn but its place stays empty: GetGroupSlot goes by
            // the groups' totals, not by what is left to find, so the other slots do not shift.
            if (count <= 0 || groupFound[group] >= count)
                continue;
            const FPoint slot = GetGroupSlot(group);
            // The constructor fills the first 12 of the 50 entries and the rest stay null. A null
            // icon fails the cast below, which skips the picture but still draws the counter.
            Vesk::Image* icon =
                group >= 0 && group < kIconSlots ? animalIcons[static_cast<std::size_t>(group)] : nullptr;
            if (auto* image = dynamic_cast<Vesk::MemoryImage*>(icon))
                DrawImageAt(g, image, slot.x, kIconCentreY - image->mHeight * 0.5f);
            if (game != nullptr && game->fontGame)
            {
                game->fontGame->size = kCounterSize;
                g.DrawWithTransform(IntToString(groupFound[group]) + u"/" + IntToString(count),
                                    slot.x + kCounterOffsetX, slot.y, Matrix::Identity, game->fontGame);
            }
            if (slotSparks)
                slotSparks->Render(g, 0.0f, 0.0f);
        }
    }

    for (gc<GameObject*>& effect : effects)
        effect->Draw(&g);

    if (panel)
    {
        if (clock)
            clock->Draw(g);
        if (game != nullptr && game->hints)
            game->hints->Draw(g);
    }

    for (gc<Ruv::ruvParticleSystem*>& sparks : trailSparks)
        sparks->Render(g, 0.0f, 0.0f);
}
