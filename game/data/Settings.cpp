// The settings file.
#include "game/data/Settings.h"

#include "engine/core/FileSystem.h"
#include "engine/core/TextFile.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Common.h"
#include "framework/util/Debug.h"
#include "game/data/Player.h"

bool Settings::Load()
{
    path = Vesk::GetAppDataFolder() + kFolderName;
    if (!FolderExists(MakePathPair(WidenString(path))))
        Vesk::CreateFolderPath(NarrowString(MakePathPair(WidenString(path)).path));
    path += kFileName;

    Vesk::XMLParser parser;
    parser.SetUTF8Encoding();
    if (!parser.OpenFile(path))
        return false;
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        if (element.mType != Vesk::XMLElement::TYPE_START || ToLower(element.mSection) != u"settings")
            continue;
        bool isPlayer = ToLower(element.mValue) == u"player";
        for (const auto& [attribute, value] : element.mAttributes)
        {
            if (isPlayer && ToLower(attribute) == u"value")
                playerName = value;
        }
    }
    if (parser.HasFailed())
    {
        Vesk::OutputDebug(u"The settings file %s is damaged (%s, line %d)\n", WidenString(path).c_str(),
                          parser.GetErrorText().c_str(), parser.GetCurrentLineNum());
        return false;
    }
    return true;
}

bool Settings::Save() const
{
    if (path.empty())
        return false;
    return WriteTextFile(WidenString(path), u"settings file", [this](Platform::HANDLE file) {
        WriteFileLine(file, u"<Settings>");
        WriteFileLine(file, u"\t<Player Value=\"" + AttributeText(playerName) + u"\"/>");
        WriteFileLine(file, u"</Settings>");
    });
}

bool Settings::SaveForPlayer(const Player* current)
{
    if (current != nullptr)
        playerName = current->name;
    return Save();
}
