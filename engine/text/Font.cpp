// The engine's text renderer: stacks, clones, the shadow pass, the runs of the alternative font
// and the glyph quads.
#include "engine/text/Font.h"

#include "engine/core/MathHelpers.h"
#include "engine/effects/Gradient.h"
#include "engine/render/Graphics.h"
#include "engine/text/TextProbe.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/images/MemoryImage.h"

namespace
{

// What a font without a face answers for any run.
const FRect kFacelessRun(0.0, 0.0, 10.0, 10.0);
// The clones' texture flags.
constexpr int kCloneTextureFlags = 2;
constexpr char16_t kBlank = u' ';

// The alternative font's size as a share of the main font's: East Asian glyphs fill their box
// more than Latin ones, so they are drawn smaller, the more so the larger the text.
float AlternateSizeFactor(float mainSize)
{
    static const Gradient<float> factor = [] {
        Gradient<float> g;
        g.AddKey(0.75f, 40.0f);
        g.AddKey(0.65f, 60.0f);
        return g;
    }();
    return factor.GetValue(mainSize);
}

int AdvanceOf(const Vesk::FontLayer& layer, int code)
{
    const Vesk::FontLayer::CharData* record = layer.GetCharData(code);
    return record != nullptr ? record->mWidth : 0;
}

// The code whose glyph draws the character: its own, else its upper-case form, else its
// lower-case form. The case forms may lie outside the font's tables (an 8-bit font's letter
// whose other case is not 8-bit); those have no glyph and are passed over.
int GlyphCode(const Vesk::FontLayer& layer, int code)
{
    if (AdvanceOf(layer, code) != 0 || code < 0 || code > 0xFFFF)
        return code;
    int upper = CharToUpper(static_cast<char16_t>(code));
    if (AdvanceOf(layer, upper) != 0)
        return upper;
    int lower = CharToLower(static_cast<char16_t>(code));
    if (AdvanceOf(layer, lower) != 0)
        return lower;
    return code;
}

} // namespace

Font::Font(Vesk::Font* face, int textureFlags)
{
    if (face == nullptr)
        return;
    faces.Add(gc<Vesk::Font>::Weak(face));
    ascent = static_cast<float>(face->GetAscent());
    height = static_cast<float>(face->GetHeight());
    size = height;
    if (auto* imageFont = dynamic_cast<Vesk::ImageFont*>(face))
    {
        for (Vesk::FontLayer& layer : imageFont->mFontData->mFontLayerList)
        {
            if (auto* image = dynamic_cast<Vesk::MemoryImage*>(layer.mImage.GetImage()))
                image->SetTextureFlags(textureFlags);
        }
    }
}

Font::~Font()
{
    alternativeFont.Release();
    colorStack.Clear();
    sizeStack.Clear();
    faces.Clear();
}

gc<Font> Font::Clone()
{
    gc<Font> copy(new Font(nullptr, kCloneTextureFlags));
    copy->faces = faces;
    copy->shadow = shadow;
    copy->shadowAlphaFactor = shadowAlphaFactor;
    copy->color = color;
    copy->size = size;
    copy->squeeze = squeeze;
    copy->letterSpacing = letterSpacing;
    copy->ascent = ascent;
    copy->height = height;
    copy->alternativeFont = alternativeFont;
    return copy;
}

gc<Font> Font::CloneWithScale(float newSize)
{
    gc<Font> copy = Clone();
    copy->size = newSize;
    return copy;
}

gc<Font> Font::CloneWithColor(float newSize, const Color& newColor)
{
    gc<Font> copy = Clone();
    copy->size = newSize;
    copy->color = newColor;
    return copy;
}

float Font::PushSize(float newSize)
{
    sizeStack.Add(size);
    size = newSize;
    return size;
}

float Font::PopSize()
{
    if (sizeStack.Count() != 0)
        size = TakeLast(sizeStack);
    return size;
}

Color Font::PushColor(const Color& newColor)
{
    colorStack.Add(color);
    color = newColor;
    return color;
}

Color Font::PopColor()
{
    if (colorStack.Count() != 0)
        color = TakeLast(colorStack);
    return color;
}

FRect Font::DrawAt(const String& text, float x, float y)
{
    return Draw(nullptr, text, x, y, false);
}

FRect Font::Draw(Graphics* g, const String& text, float x, float y, bool draw)
{
    draw = draw && g != nullptr;
    if (shadow && draw)
    {
        // The shadow is soft anyway: under a smoothing filter its glyphs may sit between pixels.
        bool snapX = g->snapX;
        bool snapY = g->snapY;
        g->snapX = false;
        g->snapY = false;
        Color shade = shadowColor;
        shade.a = (color.a * shadowAlphaFactor) * shadowColor.a;
        PushColor(shade);
        {
            TextProbe::NoInk shadowPass;
            DrawRuns(g, text, x + shadowOffsetX, y + shadowOffsetY, true);
        }
        PopColor();
        g->snapX = snapX;
        g->snapY = snapY;
    }
    const bool tell = draw && mainPass && TextProbe::Telling();
    if (tell)
        TextProbe::StartInk();
    const FRect drawn = DrawRuns(g, text, x, y, draw && mainPass);
    if (tell)
    {
        TextProbe::DrawnText how;
        how.alpha = color.a * g->currentColor.a;
        TextProbe::Tell(text, drawn, FRect(x, y, 0.0, 0.0), g->GetWorldTransform() * g->GetViewTransform(), how);
    }
    return drawn;
}

FRect Font::DrawRuns(Graphics* g, const String& text, float x, float y, bool draw)
{
    if (!alternativeFont)
        return DrawRun(g, text, x, y, draw);
    // Each run starts where the bounds of the one before end.
    double penX = x;
    double bottom = 0.0;
    std::size_t start = 0;
    while (start < text.size())
    {
        bool alternate = text[start] > kLastMainFontChar;
        std::size_t end = start + 1;
        while (end < text.size() && (text[end] > kLastMainFontChar) == alternate)
            ++end;
        String run = text.substr(start, end - start);
        auto penAt = static_cast<float>(penX);
        FRect r = alternate ? DrawAlternateRun(g, run, penAt, y, draw) : DrawRun(g, run, penAt, y, draw);
        penX = r.x + r.width;
        bottom = r.y + r.height;
        start = end;
    }
    return FRect(x, y, penX - x, bottom - y);
}

FRect Font::DrawAlternateRun(Graphics* g, const String& run, float x, float y, bool draw)
{
    Font& alternate = *alternativeFont;
    float factor = AlternateSizeFactor(size);
    alternate.size = factor * size;
    float middleY = y + (1.0f - factor) * size * 0.5f;
    FRect result;
    if (draw && g->GetAdditiveColor())
    {
        // The glyphs once plainly in white, then once more added in the text colour.
        g->SetAdditiveColor(false);
        Color saved = g->currentColor;
        g->currentColor = Color::White;
        alternate.color = Color::White;
        result = alternate.DrawRun(g, run, x, middleY, true);
        g->currentColor = saved;
        g->PushAdditiveDrawMode();
        alternate.color = color;
        alternate.DrawRun(g, run, x, middleY, true);
        g->PopDrawMode();
        if (!g->GetAdditiveColor())
            g->SetAdditiveColor(true);
    }
    else
    {
        alternate.color = color;
        result = alternate.DrawRun(g, run, x, middleY, draw);
    }
    result.height = size;
    return result;
}

FRect Font::DrawRun(Graphics* g, const String& run, float x, float y, bool draw)
{
    if (faces.Count() == 0)
        return kFacelessRun;
    auto* face = dynamic_cast<Vesk::ImageFont*>(faces.At(0).Get());
    if (face == nullptr)
        return FRect(x, y, 0.0, 0.0);
    return DrawGlyphs(g, *face, run, x, y, draw);
}

FRect Font::DrawGlyphs(Graphics* g, Vesk::ImageFont& face, const String& run, float x, float y, bool draw)
{
    FRect result(x, y, 0.0, 0.0);
    face.PrepareLayers();
    // A font without layers (a description that failed to load) has nothing to draw with.
    if (face.mActiveLayerList.empty() || face.GetHeight() <= 0)
        return result;
    const Vesk::ActiveFontLayer& active = face.mActiveLayerList.front();
    const Vesk::FontLayer& base = *active.mBaseFontLayer;
    auto* image = dynamic_cast<Vesk::MemoryImage*>(active.mScaledImage);
    bool canDraw = draw && image != nullptr && image->GetWidth() > 0 && image->GetHeight() > 0;
    auto imageWidth = canDraw ? static_cast<float>(image->GetWidth()) : 1.0f;
    auto imageHeight = canDraw ? static_cast<float>(image->GetHeight()) : 1.0f;

    float scale = size / static_cast<float>(face.GetHeight()) * squeeze;
    y += (size - size * squeeze) * 0.5f;
    float advanceScale = static_cast<float>(face.mScale) * scale;

    for (char16_t c : run)
    {
        int code = GlyphCode(base, face.CharCode(c));
        const Vesk::Rect<int>* scaled = active.GetScaledRect(code);
        Vesk::Rect<int> r = scaled != nullptr ? *scaled : Vesk::Rect<int>();
        const Vesk::FontLayer::CharData* found = base.GetCharData(code);
        Vesk::FontLayer::CharData d = found != nullptr ? *found : Vesk::FontLayer::CharData();

        float boxWidth = CeilF(static_cast<float>(r.width) * scale);
        float boxHeight = CeilF(static_cast<float>(r.height) * scale);
        float left = RoundHalfDown(static_cast<float>(d.mOffsetX) * advanceScale + x);
        float top = RoundHalfDown(static_cast<float>(d.mOffsetY) * advanceScale + y);
        bool hasImage = r.width > 0 && r.height > 0;
        // A glyph without a picture (a blank) still spans its advance.
        if (!hasImage)
            boxWidth = static_cast<float>(d.mWidth) * advanceScale;
        FRect box(left, top, boxWidth, boxHeight);
        result = result.height == 0.0 ? box : FRect::Union(result, box);

        if (canDraw && hasImage && TextProbe::GatheringInk())
            TextProbe::AddInk(box, image->GetBits(), image->GetWidth(), r.x, r.y, r.width, r.height);
        if (canDraw && hasImage)
        {
            FRect source(static_cast<float>(r.x) / imageWidth, static_cast<float>(r.y) / imageHeight,
                         static_cast<float>(r.width) / imageWidth,
                         static_cast<float>(r.height) / imageHeight);
            g->DrawImage(image, box, source, Matrix::Identity, FPoint(boxWidth * 0.5f, boxHeight * 0.5f),
                         color);
        }
        x += static_cast<float>(d.mWidth) * advanceScale;
        if (code != kBlank && d.mWidth > 0)
            x += advanceScale * letterSpacing;
    }
    return result;
}
