// Registering animation packs and looking animations up by name.
#include "engine/animation/AnimationRegistry.h"

#include "engine/core/FindOrThrow.h"
#include "framework/app/VeskAppBase.h"
#include "framework/files/XMLParser.h"
#include "platform/system/Debug.h"
#include "platform/window/MessageBox.h"

#include <string>
#include <utility>

namespace
{

// Load parses a whole pack into a temporary list and moves its entries into the name table only
// once the parser reports no failure. Get searches that table with the same lower-casing, so a key
// built any other way would never be found.
const String kAnimationElement = u"Animation";

} // namespace

AnimationRegistry::AnimationRegistry(Vesk::VeskAppBase* app) : application(app) {}

bool AnimationRegistry::Load(const String& prefix, const String& path)
{
    // The lower-cased path serves twice: with ".xml" it names the pack, and without an extension
    // it goes to each animation as its sheet image.
    String lower = ToLower(path);
    String fileName = lower + u".xml";
    Vesk::XMLParser parser;
    if (!parser.OpenFile(NarrowString(fileName)))
        return false;

    // The pack's animations are collected first: a pack that turns out to be damaged half way
    // must not leave half of its names registered or replace good entries of another pack.
    std::vector<std::pair<String, gc<AnimationData>>> read;
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        if (element.mType != Vesk::XMLElement::TYPE_START || element.mValue != kAnimationElement)
            continue;
        // LoadXml consumes elements through the matching end tag, so this loop resumes after the
        // animation. If parsing breaks inside it, partial data still comes back and the check
        // after the loop rejects it.
        gc<AnimationData> data = AnimationData::LoadXml(lower, parser, element);
        // Prefix "Hen\" and name "Peck" give the key "hen\peck".
        String key = ToLower(prefix + data->Name);
        read.emplace_back(std::move(key), std::move(data));
    }
    if (parser.HasFailed())
    {
        String error =
            fileName + u", line " + IntToString(parser.GetCurrentLineNum()) + u": " + parser.GetErrorText();
        Platform::OutputDebugStringA(("Refused animation pack " + NarrowString(error) + "\n").c_str());
        loadErrors.push_back(std::move(error));
        return false;
    }
    // Entries are stored in file order, so the last of two equal keys wins.
    for (auto& [key, data] : read)
        animations[key] = data;
    return true;
}

gc<AnimationData> AnimationRegistry::Get(const String& name, bool warn)
{
    try
    {
        return FindOrThrow(animations, ToLower(name));
    }
    catch (int)
    {
        // Rethrows the int from FindOrThrow; with warn set, control falls through to the message
        // box.
        if (!warn)
            throw;
    }
    std::string text = NarrowString(u"Не найдена анимация:" + name);
    std::string caption = NarrowString(u"Ошибка");
    Platform::MessageBoxA(application != nullptr ? application->mainWindow : nullptr, text.c_str(),
                          caption.c_str(), Platform::MB_OK | Platform::MB_ICONERROR);
    return gc<AnimationData>();
}

gc<AnimationData> GetAnimation(AnimationRegistry& registry, const String& name)
{
    return registry.Get(name, true);
}
