// Help items: reading a file picture by its name, and drawing a picture and a text.
#include "screens/help/HelpItem.h"

#include "engine/animation/AnimationData.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "framework/files/PakInterface.h"
#include "game/app/Game.h"
#include "game/ui/ImageDrawing.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"

// Turns a picture's name into a path inside the data root, reads the file through the game and
// draws it, mirrored if asked, before any text. LoadImage gets its path from HelpPicturePath and
// its first-frame size from FindSheet, then sets image, rect and source together, so Draw needs
// only those three, however the picture arrived. An empty name marks a borrowed picture or a text,
// which loading and unloading both pass over.
bool HelpPicturePath(const String& name, std::string& path)
{
    path.clear();
    const std::string narrow = NarrowString(name);
    if (narrow.empty() || narrow[0] == '\\' || narrow[0] == '/' || narrow.find(':') != std::string::npos)
        return false;
    // Walk the folders from the data root: a ".." step that would go above it is refused.
    const std::string full = kHelpPictureFolder + narrow;
    // Depth counts the folders below the data root. "..\Pig\PigIdle_Left" runs 1, 2, 3 for the
    // help folder, back to 2, then 3 and 4, and is accepted; a name with four ".." steps reaches
    // -1 and is refused.
    int depth = 0;
    std::size_t start = 0;
    while (start <= full.size())
    {
        std::size_t end = full.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = full.size();
        const std::string component = full.substr(start, end - start);
        if (component == "..")
        {
            if (--depth < 0)
                return false;
        }
        else if (!component.empty() && component != ".")
        {
            ++depth;
        }
        start = end + 1;
    }
    // Three ".." steps and nothing more end at 0, the root itself, which is no picture.
    if (depth <= 0)
        return false;
    path = full;
    return true;
}

namespace
{

// The animation whose sheet is the picture at the path, if any.
gc<AnimationData> FindSheet(const AnimationRegistry& registry, const std::string& path)
{
    std::string wanted;
    if (!NormalizePakName(path, wanted))
        return gc<AnimationData>();
    for (const auto& [key, data] : registry.animations)
    {
        // Both names are compared in their normalised form; an entry without data or with a name
        // that cannot be normalised is passed over.
        std::string sheet;
        if (data && NormalizePakName(NarrowString(data->spriteImageName), sheet) && sheet == wanted)
            return data;
    }
    return gc<AnimationData>();
}

} // namespace

HelpItem::HelpItem(Game* owner, const String& pictureName, float x, float y)
    : game(owner), name(pictureName), rect(x, y, 0.0, 0.0)
{
}

HelpItem::HelpItem(Game* owner, float x, float y, Vesk::Image* shared)
    : game(owner), image(shared),
      rect(x, y, shared != nullptr ? shared->GetWidth() : 0, shared != nullptr ? shared->GetHeight() : 0)
{
}

HelpItem::HelpItem(Game* owner, const TextRecord& record, const FRect& area, int flags, gc<Font*> textFont)
    : game(owner), rect(area), font(std::move(textFont)), text(record), layout(flags)
{
}

HelpItem::~HelpItem()
{
    UnloadImage();
}

void HelpItem::LoadImage()
{
    if (image != nullptr || name.empty() || game == nullptr)
        return;
    std::string path;
    if (!HelpPicturePath(name, path))
        return;
    Vesk::DDImage* loaded = game->GetImage(path, true);
    if (loaded == nullptr)
        return;
    image = loaded;
    rect.width = loaded->GetWidth();
    rect.height = loaded->GetHeight();
    // Back to the whole picture first, since an earlier load may have left a frame here.
    source = kWholeImage;
    const gc<AnimationData> sheet = FindSheet(game->animationRegistry, path);
    if (sheet && sheet->frames.Count() > 0 && rect.width > 0 && rect.height > 0)
    {
        const FRect frame = sheet->frames.At(0);
        // The frame becomes a fraction of the sheet, so this must come before rect takes the
        // frame's size: a 120 x 100 frame at the corner of a 480 x 200 sheet gives 0, 0, 0.25,
        // 0.5.
        source = FRect(frame.x / rect.width, frame.y / rect.height, frame.width / rect.width,
                       frame.height / rect.height);
        rect.width = frame.width;
        rect.height = frame.height;
    }
}

void HelpItem::UnloadImage()
{
    if (name.empty() || image == nullptr)
        return;
    // Only a picture read by name gets here; deleting a borrowed one would break its other users.
    delete image;
    image = nullptr;
}

void HelpItem::Draw(Graphics& g)
{
    if (image != nullptr)
    {
        FRect part = source;
        if (flipX != 0.0f)
        {
            // Starting at the far edge with a negative width reads the part backwards: 0 and 1
            // become 1 and -1.
            part.x += part.width;
            part.width = -part.width;
        }
        if (flipY != 0.0f)
        {
            part.y += part.height;
            part.height = -part.height;
        }
        if (auto* memoryImage = dynamic_cast<Vesk::MemoryImage*>(image))
            DrawImagePart(g, memoryImage, rect, part, Color::White);
    }
    if (font)
        text.DrawInRect(g, layout, Matrix::Identity, rect, font);
}
