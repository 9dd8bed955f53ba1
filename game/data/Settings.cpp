// The settings file.
#include "game/data/Settings.h"

#include "engine/core/FileSystem.h"
#include "engine/core/TextFile.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Common.h"
#include "framework/util/Debug.h"
#include "game/data/FileProblems.h"
#include "game/data/Player.h"
#include "platform/files/DamagedFiles.h"
#include "platform/files/Files.h"

// Keeps the last player's name in a small XML file between runs. Load comes first, because it
// fills the path without which Save refuses to write. It reads the name from the Player element,
// and any trouble with an existing file leads to SetAside, which moves the file away and reports
// it. Save rewrites the whole file from playerName, and SaveForPlayer refreshes that name
// beforehand.
bool Settings::Load()
{
    path = Vesk::GetAppDataFolder() + kFolderName;
    if (!FolderExists(MakePathPair(WidenString(path))))
        Vesk::CreateFolderPath(NarrowString(MakePathPair(WidenString(path)).path));
    // The path is complete before the existence test, so a first start without a file can still
    // save later.
    path += kFileName;
    // A first start has no file yet: nothing to read, nothing to tell.
    if (!EntryExists(WidenString(path)))
        return false;

    const std::string native = Platform::ResolvePath(path);
    // An empty problem means all is well so far; the loop and the final result both depend on it.
    std::string problem = Platform::WhyNotReadable(native);
    if (problem.empty())
    {
        Vesk::XMLParser parser;
        // Save writes no XML declaration, so the encoding is given here.
        parser.SetUTF8Encoding();
        if (!parser.OpenFile(path))
            problem = "it cannot be opened";
        bool isSettingsFile = false;
        Vesk::XMLElement element;
        while (problem.empty() && parser.NextElement(&element))
        {
            if (element.mType != Vesk::XMLElement::TYPE_START)
                continue;
            // Only the root has an empty section; finding it named "settings" proves the file is
            // of the right kind.
            if (element.mSection.empty() && ToLower(element.mValue) == u"settings")
                isSettingsFile = true;
            if (ToLower(element.mSection) != u"settings")
                continue;
            bool isPlayer = ToLower(element.mValue) == u"player";
            for (const auto& [attribute, value] : element.mAttributes)
            {
                if (isPlayer && ToLower(attribute) == u"value")
                    playerName = value;
            }
        }
        // The parser's own error comes first, since it carries a line number and replaces the
        // plainer text. A well-formed file with another root gets the last message.
        if (parser.HasFailed())
            problem =
                NarrowString(parser.GetErrorText()) + ", line " + std::to_string(parser.GetCurrentLineNum());
        else if (problem.empty() && !isSettingsFile)
            problem = "it holds no settings";
        if (problem.empty())
            return true;
    }
    // The parser was destroyed with the block above, before the file is moved.
    SetAside(native, problem);
    return false;
}

void Settings::SetAside(const std::string& native, const std::string& problem)
{
    // Its next save would replace it unread: it goes aside first, where nothing is lost.
    std::string text = "The settings file " + native + " could not be read (" + problem + ")";
    std::error_code error;
    const std::string aside = Platform::SetAsideDamagedFile(native, error);
    if (error)
        text += "; it could not be set aside (" + error.message() + ")";
    else
        text += "; it was set aside as " + aside;
    text += ", and the game does not know who played last.";
    TellFileProblem(native, text);
}

bool Settings::Save() const
{
    if (path.empty())
        return false;
    const bool written = WriteTextFile(WidenString(path), u"settings file", [this](Platform::HANDLE file) {
        WriteFileLine(file, u"<Settings>");
        WriteFileLine(file, u"\t<Player Value=\"" + AttributeText(playerName) + u"\"/>");
        WriteFileLine(file, u"</Settings>");
    });
    if (!written)
        TellFileProblem(kSaveProblem, SaveProblemText(LastErrorReason(), Platform::ResolvePath(path)));
    return written;
}

bool Settings::SaveForPlayer(const Player* current)
{
    // Without a current player the name from Load is written back unchanged.
    if (current != nullptr)
        playerName = current->name;
    return Save();
}
