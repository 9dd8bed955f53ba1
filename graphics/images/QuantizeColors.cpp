// The palette builder of memory images: an exact palette of at most 256 ARGB values, never an
// approximation.
#include "graphics/images/MemoryImage.h"

#include <vector>

namespace Vesk
{

namespace
{

constexpr int kMaxColors = 256;

struct ListedColor
{
    std::uint32_t mColor;
    std::uint8_t mIndex;
};

} // namespace

bool QuantizeColors(const std::uint32_t* bits, std::uint8_t* indices, int width, int height,
                    std::uint32_t* colorTable)
{
    std::size_t count =
        static_cast<std::size_t>(width > 0 ? width : 0) * static_cast<std::size_t>(height > 0 ? height : 0);
    if (count == 0)
        return true;

    // The colours found so far, sorted by their 32-bit value; table indices follow the order
    // of first appearance.
    std::vector<ListedColor> sorted;
    sorted.reserve(kMaxColors);
    sorted.push_back({bits[0], 0});
    colorTable[0] = bits[0];
    indices[0] = 0;

    // Pictures come in runs of one colour: the pixel before is asked first.
    std::uint32_t lastColor = bits[0];
    std::uint8_t lastIndex = 0;
    for (std::size_t i = 1; i < count; ++i)
    {
        std::uint32_t color = bits[i];
        if (color == lastColor)
        {
            indices[i] = lastIndex;
            continue;
        }
        lastColor = color;
        int low = 0;
        int high = static_cast<int>(sorted.size()) - 1;
        bool found = false;
        while (low <= high)
        {
            int mid = (low + high) / 2;
            if (sorted[mid].mColor == color)
            {
                indices[i] = sorted[mid].mIndex;
                lastIndex = indices[i];
                found = true;
                break;
            }
            if (sorted[mid].mColor < color)
                low = mid + 1;
            else
                high = mid - 1;
        }
        if (found)
            continue;
        if (sorted.size() == kMaxColors)
            return false;
        auto index = static_cast<std::uint8_t>(sorted.size());
        sorted.insert(sorted.begin() + low, {color, index});
        colorTable[index] = color;
        indices[i] = index;
        lastIndex = index;
    }
    return true;
}

} // namespace Vesk
