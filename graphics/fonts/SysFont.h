// A system font: a face the system has installed, chosen by name through fontconfig (a name it
// lacks gives its nearest match) and drawn with FreeType. Text is rendered into an image whose
// alpha is the glyphs' coverage and drawn through the drawing context, so its translation,
// clip, colourising and draw mode apply.
#pragma once

#include "graphics/fonts/Font.h"

#include <memory>
#include <string>

namespace Vesk
{

class VeskAppBase;

class SysFont : public Font
{
public:
    // The widget form: point size at 96 pixels per inch, character set ignored (faces cover
    // what they cover), bold, italic and underline off.
    SysFont(VeskAppBase* app, const std::string& faceName, int pointSize, int charSet);
    SysFont(const SysFont& other);
    ~SysFont() override;

    int StringWidth(const WString& text) override;
    void DrawString(Graphics* g, int x, int y, const WString& text, const Color& color,
                    const Rect<int>& clip) override;
    Font* Duplicate() override;

    VeskAppBase* mApp = nullptr;
    bool mDrawShadow = false;
    bool mSimulateBold = false;

private:
    struct Face;
    std::shared_ptr<Face> mFace; // shared by duplicates; null when no face could be opened
    std::string mFaceName;
    int mPointSize = 0;
};

} // namespace Vesk
