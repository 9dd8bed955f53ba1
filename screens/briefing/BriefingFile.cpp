#include "screens/briefing/BriefingFile.h"

#include "framework/files/XMLParser.h"
#include "screens/help/HelpItem.h"

#include <cstdio>

namespace
{

const String kRoot = u"briefing";

} // namespace

std::string BriefingFileName(int levelNumber)
{
    char name[64];
    std::snprintf(name, sizeof name, "properties\\brief%02d.xml", levelNumber);
    return name;
}

bool IsSafeBriefingPicture(const String& name)
{
    // Any "..", even one that would stay inside the data root or is only part of a name: a
    // briefing only ever names pictures of the help folder itself and below.
    if (name.find(u"..") != String::npos)
        return false;
    std::string path;
    return HelpPicturePath(name, path);
}

std::vector<BriefingFileEntry> ReadBriefingFile(const std::string& path)
{
    std::vector<BriefingFileEntry> entries;
    Vesk::XMLParser parser;
    if (!parser.OpenFile(path))
        return entries;
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        if (element.mType != Vesk::XMLElement::TYPE_START || ToLower(element.mSection) != kRoot)
            continue;
        const String tag = ToLower(element.mValue);
        if (tag == u"image")
        {
            BriefingFileEntry entry;
            for (const auto& [name, value] : element.mAttributes)
                if (ToLower(name) == u"file")
                    entry.file = value;
            if (!IsSafeBriefingPicture(entry.file))
                entry.file.clear();
            entries.push_back(entry);
        }
        else if (tag == u"noarrow" && !entries.empty())
        {
            entries.back().arrowAfter = false;
        }
    }
    return entries;
}
