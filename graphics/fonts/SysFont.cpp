// System fonts through fontconfig and FreeType.
#include "graphics/fonts/SysFont.h"

#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace Vesk
{

namespace
{

constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;
constexpr int kFixedShift = 6; // FreeType's 26.6 fixed point
constexpr std::uint32_t kAlphaShift = 24;

// FreeType's library is shared by every face; fonts may be made on the loading thread.
std::mutex& FreeTypeMutex()
{
    static std::mutex mutex;
    return mutex;
}

FT_Library FreeType()
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

std::string FindFaceFile(const std::string& faceName)
{
    // fontconfig's configuration lives until the program ends, and is let go then.
    static const bool initialised = [] {
        if (FcInit() == FcFalse)
            return false;
        std::atexit(FcFini);
        return true;
    }();
    std::string path;
    if (!initialised)
        return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(faceName.c_str()));
    if (pattern == nullptr)
        return path;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result))
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

} // namespace

struct SysFont::Face
{
    FT_Face face = nullptr;
    ~Face()
    {
        std::lock_guard lock(FreeTypeMutex());
        if (face != nullptr)
            FT_Done_Face(face);
    }
};

SysFont::SysFont(VeskAppBase* app, const std::string& faceName, int pointSize, int /*charSet*/)
    : mApp(app), mFaceName(faceName), mPointSize(pointSize)
{
    const std::string file = FindFaceFile(faceName);
    std::lock_guard lock(FreeTypeMutex());
    FT_Library library = FreeType();
    if (library == nullptr || file.empty())
        return;
    auto face = std::make_shared<Face>();
    if (FT_New_Face(library, file.c_str(), 0, &face->face) != 0)
    {
        face->face = nullptr;
        return;
    }
    // The character height, not the cell height, is the point size at the resolution.
    const int pixels = (pointSize * kPixelsPerInch + kPointsPerInch / 2) / kPointsPerInch;
    FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixels));
    mAscent = static_cast<int>(face->face->size->metrics.ascender >> kFixedShift);
    mHeight = mAscent - static_cast<int>(face->face->size->metrics.descender >> kFixedShift);
    mFace = std::move(face);
}

SysFont::SysFont(const SysFont& other)
    : Font(other), mApp(other.mApp), mFace(other.mFace), mFaceName(other.mFaceName),
      mPointSize(other.mPointSize)
{
    mAscentPadding = 0;
    mLineSpacingOffset = 0;
}

SysFont::~SysFont() = default;

Font* SysFont::Duplicate()
{
    return new SysFont(*this);
}

int SysFont::StringWidth(const WString& text)
{
    if (!mFace)
        return 0;
    std::lock_guard lock(FreeTypeMutex());
    int width = 0;
    for (char16_t c : text)
    {
        if (FT_Load_Char(mFace->face, c, FT_LOAD_DEFAULT) == 0)
            width += static_cast<int>(mFace->face->glyph->advance.x >> kFixedShift);
    }
    return width;
}

void SysFont::DrawString(Graphics* g, int x, int y, const WString& text, const Color& color, const Rect<int>&)
{
    const int width = StringWidth(text);
    if (!mFace || width <= 0 || mHeight <= 0 || g == nullptr)
        return;
    MemoryImage image;
    image.Create(width, mHeight);
    std::uint32_t* bits = image.GetBits();
    const std::uint32_t rgb = (static_cast<std::uint32_t>(color.mRed) << 16) |
                              (static_cast<std::uint32_t>(color.mGreen) << 8) |
                              static_cast<std::uint32_t>(color.mBlue);
    {
        std::lock_guard lock(FreeTypeMutex());
        int penX = 0;
        for (char16_t c : text)
        {
            if (FT_Load_Char(mFace->face, c, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot glyph = mFace->face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row)
            {
                const int py = mAscent - glyph->bitmap_top + static_cast<int>(row);
                for (unsigned column = 0; column < bitmap.width; ++column)
                {
                    const int px = penX + glyph->bitmap_left + static_cast<int>(column);
                    if (px < 0 || py < 0 || px >= width || py >= mHeight)
                        continue;
                    const std::uint32_t coverage =
                        bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
                    std::uint32_t& pixel = bits[py * width + px];
                    const std::uint32_t alpha = std::max(pixel >> kAlphaShift, coverage);
                    pixel = (alpha << kAlphaShift) | rgb;
                }
            }
            penX += static_cast<int>(glyph->advance.x >> kFixedShift);
        }
    }
    image.BitsChanged();
    g->DrawImage(&image, x, y - mAscent);
}

} // namespace Vesk
