// Reading an animation from its pack, the still-picture form, and the lazy load of the sheet
// with its corner clearing.
#include "engine/animation/AnimationData.h"

#include "framework/app/VeskAppBase.h"
#include "framework/files/XMLParser.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"
#include "platform/window/MessageBox.h"

#include <cstdint>
#include <string>

namespace
{

const String kSpriteElement = u"Sprite";

// The attribute's value, or null when the element does not carry it.
const String* FindAttribute(const Vesk::XMLElement& element, const char16_t* name)
{
    auto it = element.mAttributes.find(name);
    return it == element.mAttributes.end() ? nullptr : &it->second;
}

// A frame coordinate: the text as a number, kept in single precision.
double ReadCoordinate(const Vesk::XMLElement& element, const char16_t* name)
{
    const String* value = FindAttribute(element, name);
    if (value == nullptr)
        return 0.0;
    return static_cast<double>(StringToFloat(*value));
}

} // namespace

AnimationData::AnimationData(Vesk::Image* picture) : Filter(false), image(gc<Vesk::Image>::Weak(picture))
{
    // Without a picture there is nothing to load later either.
    imageFailed = picture == nullptr;
    double width = picture != nullptr ? picture->GetWidth() : 0;
    double height = picture != nullptr ? picture->GetHeight() : 0;
    frames.Add(FRect(0.0, 0.0, width, height));
}

AnimationData::~AnimationData() = default;

gc<AnimationData> AnimationData::LoadXml(const String& spriteImageName, Vesk::XMLParser& parser,
                                         const Vesk::XMLElement& start)
{
    gc<AnimationData> data(new AnimationData());
    data->spriteImageName = spriteImageName;
    data->ReadAttributes(start);
    data->ReadFrames(parser, start.mValue);
    return data;
}

void AnimationData::ReadAttributes(const Vesk::XMLElement& start)
{
    // A value that its conversion refuses leaves the field as it was; the other attributes
    // are still read.
    for (const auto& [name, value] : start.mAttributes)
    {
        try
        {
            if (name == u"Name")
            {
                Name = value;
            }
            else if (name == u"Delay")
            {
                // Milliseconds to update steps, truncating; a negative duration would run the
                // animation backwards through time, so it counts as no duration at all.
                auto steps = static_cast<int>(StringToInt(value)) / kMillisecondsPerUpdateStep;
                Delay = steps < 0 ? 0 : steps;
            }
            else if (name == u"Type")
            {
                if (value == u"Forward")
                    Type = kAnimationForward;
                else if (value == u"PingPong")
                    Type = kAnimationPingPong;
                else if (value == u"PongPing")
                    Type = kAnimationPongPing;
            }
            else if (name == u"Filter")
            {
                Filter = StringToBool(value);
            }
            else if (name == u"X")
            {
                X = static_cast<int>(StringToInt(value));
            }
            else if (name == u"Y")
            {
                Y = static_cast<int>(StringToInt(value));
            }
        }
        catch (int)
        {
        }
    }
}

void AnimationData::ReadFrames(Vesk::XMLParser& parser, const String& endName)
{
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        if (element.mType == Vesk::XMLElement::TYPE_END && element.mValue == endName)
            return;
        if (element.mType == Vesk::XMLElement::TYPE_START && element.mValue == kSpriteElement)
        {
            frames.Add(FRect(ReadCoordinate(element, u"Left"), ReadCoordinate(element, u"Top"),
                             ReadCoordinate(element, u"Width"), ReadCoordinate(element, u"Height")));
        }
    }
}

bool AnimationData::FitsSheet(const FRect& r) const
{
    if (!image)
        return false;
    double width = image->GetWidth();
    double height = image->GetHeight();
    return r.x >= 0.0 && r.y >= 0.0 && r.width > 0.0 && r.height > 0.0 && r.x + r.width <= width &&
           r.y + r.height <= height;
}

void AnimationData::EnsureImage()
{
    if (image || imageFailed)
        return;
    Vesk::VeskAppBase* app = Vesk::gVeskApp;
    std::string path = NarrowString(spriteImageName);
    Vesk::Image* loaded = app != nullptr ? app->GetImage(path, true) : nullptr;
    if (loaded == nullptr)
    {
        // Asked for again at every draw, a missing sheet would stop the game with a box per
        // frame: it is reported once and the animation stays empty.
        imageFailed = true;
        std::string text = NarrowString(u"Ошибка загрузки анимации ") + path;
        std::string caption = NarrowString(u"Ошибка");
        Platform::MessageBoxA(app != nullptr ? app->mainWindow : nullptr, text.c_str(), caption.c_str(),
                              Platform::MB_OK | Platform::MB_ICONERROR);
        return;
    }
    image = gc<Vesk::Image>(loaded);
    ClearFrameCorners();
}

void AnimationData::ClearFrameCorners()
{
    auto* sheet = dynamic_cast<Vesk::MemoryImage*>(image.Get());
    if (sheet == nullptr)
        return;
    std::uint32_t* bits = sheet->GetBits();
    if (bits == nullptr)
        return;
    int width = sheet->GetWidth();
    int height = sheet->GetHeight();
    for (int i = 0; i < frames.Count(); ++i)
    {
        const FRect& r = frames.At(i);
        if (!FitsSheet(r))
            continue;
        auto left = static_cast<float>(r.x);
        auto top = static_cast<float>(r.y);
        // The far corners are the last column and row inside the frame, each sum formed in
        // single precision and truncated to a whole pixel.
        auto right = static_cast<int>(left + static_cast<float>(r.width) - 1.0f);
        auto bottom = static_cast<int>(top + static_cast<float>(r.height) - 1.0f);
        auto x = static_cast<int>(left);
        auto y = static_cast<int>(top);
        const int corners[4][2] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}};
        for (const auto& corner : corners)
        {
            // A frame narrower than a pixel could still reach one column or row outside.
            if (corner[0] < 0 || corner[0] >= width || corner[1] < 0 || corner[1] >= height)
                continue;
            std::uint32_t& pixel = bits[static_cast<std::size_t>(corner[1]) * width + corner[0]];
            pixel &= 0x00FFFFFFu;
        }
    }
    sheet->BitsChanged();
}
