#include "animals/DirectionSet.h"

#include "engine/core/MathHelpers.h"

namespace
{

// The fill order: each pair is (empty direction, partner it is mirrored from).
constexpr int kMirrorFill[][2] = {{7, 1}, {6, 2}, {5, 3}, {1, 7}, {2, 6}, {3, 5}};

} // namespace

DirectionSet::DirectionSet(float x, float y) : offsetX(x), offsetY(y) {}

void DirectionSet::Complete(const int* refWidths, const int* refHeights, int alignMode)
{
    for (const auto& pair : kMirrorFill)
    {
        if (!dir[pair[0]] && dir[pair[1]])
            dir[pair[0]] = dir[pair[1]]->CopyMirrored();
    }
    for (int d = 0; d < kFacings; ++d)
    {
        Animation* a = dir[d].Get();
        if (a == nullptr)
            continue;
        a->x += offsetX;
        a->y += offsetY;
        if (refWidths != nullptr)
        {
            const int extra = static_cast<int>(a->GetFrameWidth()) - refWidths[d];
            if (alignMode == 1)
            {
                a->x += CeilF(static_cast<float>(extra) * 0.5f);
            }
            else if (alignMode == 0)
            {
                // A mirrored frame is drawn from its right edge: an odd extra width would put
                // it half a pixel off.
                if (a->mirror != 0.0f && extra % 2 != 0)
                    a->x += 1.0f;
                a->x += static_cast<float>(extra) * 0.5f;
            }
        }
        if (refHeights != nullptr)
            a->y += a->GetFrameHeight() - static_cast<float>(refHeights[d]);
    }
}
