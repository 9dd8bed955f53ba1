// The glow bar's mask, its row and its rebuilding.
#include "screens/loading/GlowBar.h"

#include "engine/core/MathHelpers.h"

#include <algorithm>

namespace
{

// A row is softened over five neighbours; narrower rows are left as they are.
constexpr int kSmoothingReach = 2;
constexpr int kSmoothingWidth = 2 * kSmoothingReach + 1;

} // namespace

void GlowBar::TakeMask(const std::uint32_t* barBits, int barWidth, int barHeight)
{
    // Emptied before the checks, so a call without usable pixels also drops an earlier mask and
    // HasMask() turns false.
    mask.clear();
    width = 0;
    height = 0;
    if (barBits == nullptr || barWidth <= 0 || barHeight <= 0)
        return;
    width = barWidth;
    height = barHeight;
    mask.resize(static_cast<std::size_t>(barWidth) * static_cast<std::size_t>(barHeight));
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = static_cast<std::uint8_t>(barBits[i] >> 24);
}

bool GlowBar::FitsPicture(int pictureHeight) const
{
    // Strictly less, because at equal height RowFor's upper limit would already be negative.
    return HasMask() && height < pictureHeight;
}

int GlowBar::RowFor(float filled, int pictureHeight) const
{
    // The filled share grows from the bottom up. With a picture 200 high, a bar 20 high and filled
    // 0.25, the boundary is 150 and the row 140; filled 0 gives 190, clamped to 179.
    const float boundary = static_cast<float>(pictureHeight) * (1.0f - filled);
    const int row = static_cast<int>(RoundHalfDown(boundary - static_cast<float>(height) * 0.5f));
    return std::clamp(row, 0, std::max(0, pictureHeight - height - 1));
}

bool GlowBar::Rebuild(std::uint32_t* barBits, int barWidth, int barHeight, const std::uint32_t* pictureBits,
                      int pictureWidth, int pictureHeight, int top) const
{
    if (barBits == nullptr || pictureBits == nullptr || !HasMask() || barWidth != width ||
        barHeight != height || pictureWidth <= 0 || top < 0 || top + barHeight > pictureHeight)
        return false;

    const int columns = std::min(barWidth, pictureWidth);
    for (int r = 0; r < barHeight; ++r)
    {
        std::uint32_t* row = barBits + static_cast<std::size_t>(r) * barWidth;
        const std::uint8_t* maskRow = mask.data() + static_cast<std::size_t>(r) * barWidth;
        const std::uint32_t* pictureRow = pictureBits + static_cast<std::size_t>(top + r) * pictureWidth;
        for (int x = 0; x < columns; ++x)
        {
            // Starts from the stored mask, since the bar's own alpha was overwritten by the
            // previous call and would fade further with each one. The shift makes 255 x 255 come
            // out as 254.
            const std::uint32_t alpha = (static_cast<std::uint32_t>(maskRow[x]) * (pictureRow[x] >> 24)) >> 8;
            row[x] = (row[x] & 0x00FFFFFFu) | (alpha << 24);
        }
        if (columns < kSmoothingWidth)
            continue;
        // In place, left to right: the two left neighbours already hold this pass's values.
        for (int pass = 0; pass < kSmoothingPasses; ++pass)
        {
            // The two columns at either end keep their product but still feed their neighbours'
            // sums. For alphas 0, 0, 0, 100, 100, 100, x = 2 becomes 40, then x = 3 reads that 40
            // and becomes 68.
            for (int x = kSmoothingReach; x <= columns - 1 - kSmoothingReach; ++x)
            {
                std::uint32_t sum = 0;
                for (int k = -kSmoothingReach; k <= kSmoothingReach; ++k)
                    sum += row[x + k] >> 24;
                row[x] = (row[x] & 0x00FFFFFFu) | ((sum / kSmoothingWidth) << 24);
            }
        }
    }
    return true;
}
