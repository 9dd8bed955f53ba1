// Helpers of the stock widget tests: a font of fixed metrics that records what it is asked to
// draw, listeners that keep what they are told, and a sheet on which widgets are drawn side by
// side for the golden pictures.
#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetFlags.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/Font.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Testing
{

// Every character is `advance` pixels wide unless the table says otherwise; the metrics are the
// fields'. Each draw is kept, at its place in the destination (the context's translation
// added), shared by the font's duplicates.
class RecordingFont : public Vesk::Font
{
public:
    struct DrawCall
    {
        int x;
        int y;
        Vesk::WString text;
        Vesk::Color color;
        Vesk::Rect<int> clip;
    };

    explicit RecordingFont(int charAdvance = 7, int ascent = 12, int height = 16)
        : advance(charAdvance), calls(std::make_shared<std::vector<DrawCall>>())
    {
        mAscent = ascent;
        mHeight = height;
    }

    int StringWidth(const Vesk::WString& text) override
    {
        int width = 0;
        for (char16_t c : text)
        {
            auto special = widths.find(c);
            width += special != widths.end() ? special->second : advance;
        }
        return width;
    }
    void DrawString(Vesk::Graphics* g, int x, int y, const Vesk::WString& text, const Vesk::Color& color,
                    const Vesk::Rect<int>& clip) override
    {
        calls->push_back(
            {x + static_cast<int>(g->mTransX), y + static_cast<int>(g->mTransY), text, color, clip});
    }
    Vesk::Font* Duplicate() override { return new RecordingFont(*this); }

    int advance;
    std::map<char16_t, int> widths;
    std::shared_ptr<std::vector<DrawCall>> calls;
};

// Keeps every button event as "press 5 1", "depress 5", ...
class ButtonLog : public Vesk::ButtonListener
{
public:
    void ButtonPress(int id, int clickCount) override
    {
        Add("press " + std::to_string(id) + " " + std::to_string(clickCount));
    }
    void ButtonDepress(int id) override { Add("depress " + std::to_string(id)); }
    void ButtonDownTick(int id) override { Add("tick " + std::to_string(id)); }
    void ButtonMouseEnter(int id) override { Add("enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { Add("leave " + std::to_string(id)); }
    void ButtonMouseMove(int id, int x, int y) override
    {
        Add("move " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }

    int Count(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& event : events)
            count += event.rfind(prefix, 0) == 0;
        return count;
    }

    std::vector<std::string> events;

private:
    void Add(const std::string& event) { events.push_back(event); }
};

// An image on which widgets are drawn at chosen places, as the widget manager draws a tree.
class PictureSheet
{
public:
    PictureSheet(int width, int height, std::uint32_t backdrop = 0xFF2E4A62)
        : image(MakeFilled(width, height, backdrop))
    {
    }

    void Draw(Vesk::Widget& widget, int atX, int atY)
    {
        Vesk::ModalFlags flags;
        flags.overFlags = Vesk::kRootWidgetFlags;
        flags.underFlags = Vesk::kRootWidgetFlags;
        Vesk::Graphics g(image.get());
        g.Translate(atX, atY);
        widget.DrawAll(flags, &g);
    }

    std::unique_ptr<Vesk::MemoryImage> image;
};

} // namespace Testing
