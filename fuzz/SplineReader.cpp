// Fuzzes the spline file reader and the queries over what it read: the input is a spline file's
// bytes; a spline that loads is walked by arc length, searched near its samples, split, edited,
// drawn for debugging and saved again.
#include "engine/effects/NaturalCubicSpline.h"
#include "fuzz/FuzzInputFile.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteFuzzInput("-spline.xml", data, size);
    if (path.empty())
        return 0;

    NaturalCubicSpline spline;
    if (!spline.LoadFile(path))
        return 0;
    float length = spline.GetLength();
    for (int i = -1; i <= 8; ++i)
    {
        float d = length * static_cast<float>(i) / 7.0f;
        FPoint p = spline.GetPointAt(d);
        spline.GetTangentAt(d);
        auto x = static_cast<int>(p.x < -1e9 || p.x > 1e9 ? 0.0 : p.x);
        auto y = static_cast<int>(p.y < -1e9 || p.y > 1e9 ? 0.0 : p.y);
        spline.DistanceAlongAt(x, y + 3);
        spline.FindNearestSample(x, y);
        spline.FindNearestPoint(x, y);
    }
    for (int i = -1; i <= spline.GetSegmentCount() + 1 && i < 64; ++i)
        spline.GetSegmentLength(i);

    static Vesk::MemoryImage image(nullptr);
    if (image.GetWidth() == 0)
    {
        std::vector<std::uint32_t> pixels(64 * 48, 0xFF000000u);
        image.SetBits(pixels.data(), 64, 48);
    }
    Vesk::Graphics g(&image);
    spline.DebugDraw(&g);

    if (spline.GetPointCount() < 64)
    {
        spline.SplitSegment(spline.GetSegmentCount() - 1);
        spline.RemovePoint(0);
        spline.SetClosed(!spline.IsClosed());
    }
    spline.SaveFile(path);
    std::remove(path.c_str());
    return 0;
}
