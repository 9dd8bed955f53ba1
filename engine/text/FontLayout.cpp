// Text laid out in a rectangle: line breaking at blanks, new lines and East Asian characters,
// and the alignment of the lines by the layout flags.
#include "engine/text/Font.h"

#include "engine/render/Graphics.h"
#include "engine/text/TextProbe.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr char16_t kBlank = u' ';
constexpr char16_t kNewLine = u'\n';

// Marks that stay with the character before them: a line never begins with one.
bool StaysWithPrevious(char16_t c)
{
    return c == 0x3002 || c == 0xFF01 || c == 0xFF1F || c == 0x3001;
}

// The wide white space of the C runtime: the ASCII controls, the Ogham and the typographic
// spaces, the line and paragraph separators and the ideographic space (not the no-break ones).
bool IsWhiteSpace(char16_t c)
{
    return c == kBlank || (c >= 0x09 && c <= 0x0D) || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
           (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

bool IsAllWhiteSpace(const String& text)
{
    return std::all_of(text.begin(), text.end(), IsWhiteSpace);
}

} // namespace

List<String> Font::BreakLines(const String& text, float width)
{
    List<String> lines;
    String rest = text;
    while (!rest.empty())
    {
        String line;
        float lineWidth = 0.0f;
        bool needBlank = false;
        for (;;)
        {
            std::size_t pos = std::min(rest.find(kBlank), rest.size());
            std::size_t newLineAt = rest.find(kNewLine);
            bool newLine = false;
            if (newLineAt != String::npos && newLineAt < pos)
            {
                pos = newLineAt;
                newLine = true;
            }
            // Every East Asian character may begin a line, except the marks that close a phrase.
            for (std::size_t k = 1; k < rest.size(); ++k)
            {
                if (rest[k] > kLastMainFontChar && !StaysWithPrevious(rest[k]))
                {
                    if (k < pos)
                    {
                        pos = k;
                        newLine = false;
                    }
                    break;
                }
            }
            String word = rest.substr(0, pos);
            if (needBlank)
                word = u" " + word;
            needBlank = false;

            bool fits = !(static_cast<float>(DrawAt(line + word, 0.0f, 0.0f).width) > width);
            // A full line ends before the word; the word then begins the next line. A word that
            // fits no line at all gets one of its own.
            if (!fits && lineWidth != 0.0f)
                break;
            line += word;
            lineWidth = static_cast<float>(DrawAt(line, 0.0f, 0.0f).width);
            if (newLine)
            {
                ++pos;
            }
            else
            {
                std::size_t next = pos;
                while (next < rest.size() && rest[next] == kBlank)
                {
                    needBlank = true;
                    ++next;
                }
                if (next < rest.size())
                    pos = next;
            }
            rest.erase(0, pos);
            if (IsAllWhiteSpace(rest))
            {
                rest.clear();
                break;
            }
            if (newLine || !fits)
                break;
        }
        lines.Add(line);
    }
    return lines;
}

namespace
{

struct PlacedLine
{
    String text;
    float x;
    float y;
};

// Where each line of the text goes in the rectangle by the flags: each line i lies i of its own
// heights below the top; the lines move together, a single line by its own height, several as
// one block from the top of the first to the lowest bottom.
std::vector<PlacedLine> PlaceLines(Font& font, const String& text, int flags, const FRect& rect)
{
    auto left = static_cast<float>(rect.x);
    auto top = static_cast<float>(rect.y);
    auto width = static_cast<float>(rect.width);
    auto height = static_cast<float>(rect.height);
    FRect whole = font.DrawAt(text, 0.0f, 0.0f);
    List<String> lines;
    if ((flags & kTextWrap) != 0)
        lines = font.BreakLines(text, width);
    else
        lines.Add(text);

    std::vector<PlacedLine> placed;
    float blockBottom = 0.0f;
    for (int i = 0; i < lines.Count(); ++i)
    {
        FRect b = lines.Count() > 1 ? font.DrawAt(lines[i], 0.0f, 0.0f) : whole;
        auto lineWidth = static_cast<float>(b.width);
        auto lineHeight = static_cast<float>(b.height);
        float x = left;
        if ((flags & kTextCentreX) != 0)
            x = left + (width - lineWidth) * 0.5f;
        else if ((flags & kTextAlignRight) != 0)
            x = (left + width) - lineWidth;
        float y = static_cast<float>(i) * lineHeight;
        placed.push_back(PlacedLine{lines[i], x, y});
        blockBottom = std::max(blockBottom, y + lineHeight);
    }
    float offset = top;
    if ((flags & kTextCentreY) != 0)
        offset = top + (height - blockBottom) * 0.5f;
    else if ((flags & kTextAlignBottom) != 0)
        offset = (top + height) - blockBottom;
    for (PlacedLine& line : placed)
        line.y += offset;
    return placed;
}

} // namespace

FRect Font::DrawWrappedText(Graphics& g, const String& text, int flags, const FRect& rect, const Matrix& m)
{
    int savedOverride = g.filterOverride;
    g.filterOverride = -1;
    g.PushFilter(kFilterLinear);
    g.PushTransform(g.GetWorldTransform() * m);

    FRect result;
    const bool tell = TextProbe::Telling() && mainPass;
    if (tell)
        TextProbe::StartInk();
    {
        // The layout is told as one text in its box, not line by line.
        TextProbe::Whole whole;
        if (flags == 0)
        {
            result = Draw(&g, text, static_cast<float>(rect.x), static_cast<float>(rect.y), true);
        }
        else
        {
            const std::vector<PlacedLine> placed = PlaceLines(*this, text, flags, rect);
            for (std::size_t i = 0; i < placed.size(); ++i)
            {
                FRect r = Draw(&g, placed[i].text, placed[i].x, placed[i].y, true);
                result = i == 0 ? r : FRect::Union(result, r);
            }
        }
    }
    if (tell)
    {
        TextProbe::DrawnText how;
        how.alpha = color.a * g.currentColor.a;
        TextProbe::Tell(text, result, rect, g.GetWorldTransform() * g.GetViewTransform(), how);
    }

    g.PopTransform();
    g.filterOverride = savedOverride;
    g.PopFilter();
    return result;
}

FRect Font::MeasureWrappedText(const String& text, int flags, const FRect& rect)
{
    if (flags == 0)
        return DrawAt(text, static_cast<float>(rect.x), static_cast<float>(rect.y));
    FRect result;
    const std::vector<PlacedLine> placed = PlaceLines(*this, text, flags, rect);
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        FRect r = DrawAt(placed[i].text, placed[i].x, placed[i].y);
        result = i == 0 ? r : FRect::Union(result, r);
    }
    return result;
}
