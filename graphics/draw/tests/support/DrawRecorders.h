// Helpers of the drawing tests: an image that records the drawing calls it receives as short
// texts, and a font of fixed-width characters that records the strings it is asked to draw.
#pragma once

#include "graphics/fonts/Font.h"
#include "graphics/images/Image.h"

#include <string>
#include <vector>

namespace Testing
{

inline std::string RectText(const Vesk::Rect<int>& r)
{
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
}

// Records "fill x y w h", "outline x y w h", "line x1 y1 x2 y2", "blit x y from sx sy sw sh",
// "stretch x y w h from sx sy sw sh" and "triangles n"; the colour and draw mode of each call
// go to their own lists.
class RecordingImage : public Vesk::Image
{
public:
    RecordingImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }

    void FillRect(const Vesk::Rect<int>& rect, const Vesk::Color& color, int drawMode) override
    {
        Record("fill " + RectText(rect), color, drawMode);
    }
    void DrawRectOutline(const Vesk::Rect<int>& rect, const Vesk::Color& color, int drawMode) override
    {
        Record("outline " + RectText(rect), color, drawMode);
    }
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Vesk::Color& color,
                        int drawMode) override
    {
        Record("line " + Number(x1) + " " + Number(y1) + " " + Number(x2) + " " + Number(y2), color,
               drawMode);
    }
    void Blit(Vesk::Image*, int x, int y, const Vesk::Rect<int>& srcRect, const Vesk::Color& color,
              int drawMode) override
    {
        Record("blit " + std::to_string(x) + " " + std::to_string(y) + " from " + RectText(srcRect), color,
               drawMode);
    }
    void BlitStretched(Vesk::Image*, const Vesk::Rect<int>& destRect, const Vesk::Rect<int>& srcRect,
                       const Vesk::Rect<int>& clip, const Vesk::Color& color, int drawMode,
                       bool fastStretch) override
    {
        Record("stretch " + RectText(destRect) + " from " + RectText(srcRect), color, drawMode);
        lastClip = clip;
        lastFastStretch = fastStretch;
    }
    void BlitTriangles(Vesk::Image*, const Vesk::TriVertex*, int triangleCount, const Vesk::Rect<int>& clip,
                       const Vesk::Color& color, int drawMode, float translateX, float translateY,
                       int textureFilter, int) override
    {
        Record("triangles " + std::to_string(triangleCount) + " at " + Number(translateX) + " " +
                   Number(translateY) + " filter " + std::to_string(textureFilter),
               color, drawMode);
        lastClip = clip;
    }

    void Clear()
    {
        calls.clear();
        colors.clear();
        modes.clear();
    }

    std::vector<std::string> calls;
    std::vector<Vesk::Color> colors;
    std::vector<int> modes;
    Vesk::Rect<int> lastClip;
    bool lastFastStretch = false;

private:
    static std::string Number(double value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }

    void Record(const std::string& call, const Vesk::Color& color, int drawMode)
    {
        calls.push_back(call);
        colors.push_back(color);
        modes.push_back(drawMode);
    }
};

// Every character is charWidth pixels wide (a wider width for 'W'); ascent 8, height 10, line
// spacing 12. Records each string drawn, with its pen position and colour.
class FixedWidthFont : public Vesk::Font
{
public:
    struct Drawn
    {
        Vesk::WString text;
        int x;
        int y;
        Vesk::Color color;
    };

    static constexpr int kWideCharWidth = 40;

    explicit FixedWidthFont(int charWidth = 6) : mCharWidth(charWidth)
    {
        mAscent = 8;
        mHeight = 10;
        mLineSpacingOffset = 2;
    }

    int StringWidth(const Vesk::WString& text) override
    {
        int width = 0;
        for (char16_t c : text)
            width += c == u'W' ? kWideCharWidth : mCharWidth;
        return width;
    }
    void DrawString(Vesk::Graphics*, int x, int y, const Vesk::WString& text, const Vesk::Color& color,
                    const Vesk::Rect<int>&) override
    {
        drawn.push_back({text, x, y, color});
    }
    Vesk::Font* Duplicate() override { return new FixedWidthFont(*this); }

    std::vector<Drawn> drawn;

private:
    int mCharWidth;
};

} // namespace Testing
