// A memory context drawing into a top-down 32-bit bitmap of one colour, for tests that look at
// what GDI draws: the pixels as 0x00RRGGBB words, and text written in a font and colour.
#pragma once

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Testing
{

class GdiCanvas
{
public:
    GdiCanvas(int w, int h, Platform::COLORREF fill = Platform::RGB(0, 0, 0)) : width(w), height(h)
    {
        Platform::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(Platform::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = Platform::BI_RGB;
        dc = Platform::CreateCompatibleDC(nullptr);
        void* data = nullptr;
        bitmap = Platform::CreateDIBSection(dc, &info, Platform::DIB_RGB_COLORS, &data, nullptr, 0);
        bits = static_cast<std::uint32_t*>(data);
        Platform::SelectObject(dc, bitmap);
        Platform::HBRUSH brush = Platform::CreateSolidBrush(fill);
        Platform::RECT all{0, 0, w, h};
        Platform::FillRect(dc, &all, brush);
        Platform::DeleteObject(brush);
    }
    ~GdiCanvas()
    {
        Platform::DeleteDC(dc);
        Platform::DeleteObject(bitmap);
    }
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    // The text with its cell's top-left corner at (x, y), on a transparent background.
    void Text(Platform::HFONT font, int x, int y, const std::u16string& text, Platform::COLORREF color)
    {
        Platform::SelectObject(dc, font);
        Platform::SetBkMode(dc, Platform::TRANSPARENT);
        Platform::SetTextColor(dc, color);
        Platform::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    }

    std::uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }

    // Every pixel as an opaque ARGB word, row by row.
    std::vector<std::uint32_t> Opaque() const
    {
        std::vector<std::uint32_t> pixels(bits, bits + width * height);
        for (std::uint32_t& p : pixels)
            p |= 0xFF000000;
        return pixels;
    }

    // The smallest rectangle holding every pixel that is not the colour.
    Platform::RECT Changed(std::uint32_t background) const
    {
        Platform::RECT box{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != background)
                {
                    box.left = std::min<Platform::LONG>(box.left, x);
                    box.top = std::min<Platform::LONG>(box.top, y);
                    box.right = std::max<Platform::LONG>(box.right, x + 1);
                    box.bottom = std::max<Platform::LONG>(box.bottom, y + 1);
                }
        return box;
    }

    int width;
    int height;
    Platform::HDC dc = nullptr;
    Platform::HBITMAP bitmap = nullptr;
    std::uint32_t* bits = nullptr;
};

} // namespace Testing
