// The player files: listing, creating and deleting with renumbering.
#include "game/data/PlayerFiles.h"

#include "engine/core/FileSystem.h"
#include "framework/util/Common.h"
#include "framework/util/Debug.h"
#include "game/data/FileProblems.h"
#include "game/data/Player.h"
#include "game/data/StringTable.h"
#include "platform/files/DamagedFiles.h"
#include "platform/files/Files.h"

#include <algorithm>

String SaveFolderName(const String& text)
{
    if (text.empty() || text == u"." || text == u"..")
        return PlayerFiles::kDefaultSaveFolderName;
    for (char16_t c : text)
    {
        if (c < u' ' || c == u'\\' || c == u'/' || c == u':')
            return PlayerFiles::kDefaultSaveFolderName;
    }
    return text;
}

PlayerFiles::PlayerFiles(PlayerHost* game, const StringTable& strings) : mGame(game), mStrings(strings) {}

PlayerFiles::~PlayerFiles()
{
    for (Player* player : mBound)
        player->mFiles = nullptr;
}

String PlayerFiles::GetSaveFolder() const
{
    // An entry the table lacks comes back as the fallback record, which has no id.
    const TextRecord& entry = mStrings.Get(u"SAVE DIR");
    String folderName = entry.id.empty() ? String(kDefaultSaveFolderName) : SaveFolderName(entry.text);
    return WidenString(Vesk::GetAppDataFolder()) + folderName + u"\\";
}

String PlayerFiles::GetPlayerFile(int number) const
{
    return GetSaveFolder() + u"player" + IntToString(number) + u".xml";
}

void PlayerFiles::EnsureSaveFolder() const
{
    String folder = GetSaveFolder();
    if (FolderExists(MakePathPair(folder)))
        return;
    // The application-data folder itself may not exist yet on a first start.
    Vesk::CreateFolderPath(NarrowString(MakePathPair(folder).path));
}

void PlayerFiles::Bind(Player& player, int number)
{
    player.fileNumber = number;
    player.filePath = GetPlayerFile(number);
    if (player.mFiles != this)
    {
        if (player.mFiles != nullptr)
            player.mFiles->Forget(&player);
        player.mFiles = this;
        mBound.push_back(&player);
    }
}

void PlayerFiles::Unbind(Player& player)
{
    player.fileNumber = 0;
    player.filePath.clear();
    Forget(&player);
    player.mFiles = nullptr;
}

void PlayerFiles::Forget(Player* player)
{
    mBound.erase(std::remove(mBound.begin(), mBound.end(), player), mBound.end());
}

void PlayerFiles::LoadPlayers(List<gc<Player*>>& out)
{
    EnsureSaveFolder();
    // A number is taken by whatever its name holds: a folder or a link to nothing there does not
    // end the list, or every later player would be hidden and a new one written over a name.
    for (int number = 1; EntryExists(GetPlayerFile(number)); ++number)
    {
        const String path = GetPlayerFile(number);
        const std::string native = Platform::ResolvePath(NarrowString(path));
        const std::string unreadable = Platform::WhyNotReadable(native);
        if (!unreadable.empty())
        {
            TellFileProblem(native, "The player file " + native + " cannot be read: " + unreadable +
                                        ". It is left as it is, and its profile is not listed.");
            continue;
        }
        gc<Player*> player(new Player(mGame));
        std::string problem;
        if (player->Load(path, &problem))
        {
            Bind(*player, number);
            out.Add(player);
            continue;
        }
        // A damaged file is never written over: it goes aside, and the later files move down so
        // that the numbers stay without a gap.
        std::string text = "The player file " + native;
        if (!player->name.empty())
            text += " of the profile \"" + NarrowString(player->name) + "\"";
        text += " is damaged (" + problem + ")";
        std::error_code error;
        const std::string aside = Platform::SetAsideDamagedFile(native, error);
        if (error)
        {
            TellFileProblem(native, text + "; it could not be set aside (" + error.message() +
                                        ") and is left as it is. Its profile is not listed.");
            continue;
        }
        // Told under the copy's name: the next file, moved down into this name, may be damaged too.
        TellFileProblem(aside, text + "; it was set aside as " + aside + ", and its profile is not listed.");
        if (CloseGap(number))
            --number; // the next file has this number now
    }
}

gc<Player*> PlayerFiles::CreatePlayer(const String& name, bool* saved)
{
    EnsureSaveFolder();
    int number = 1;
    while (EntryExists(GetPlayerFile(number)))
        ++number;
    gc<Player*> player(new Player(mGame));
    player->name = name;
    Bind(*player, number);
    bool written = player->Save();
    if (!written)
        Unbind(*player);
    if (saved != nullptr)
        *saved = written;
    return player;
}

bool PlayerFiles::DeletePlayer(const gc<Player*>& player)
{
    if (!player || player->fileNumber <= 0)
    {
        Vesk::OutputDebug(u"Player \"%s\" has no player file to delete\n",
                          player ? player->name.c_str() : u"");
        return false;
    }
    int deleted = player->fileNumber;
    String path = player->filePath;
    if (FileExists(path) && !DeleteFileAt(path))
    {
        Vesk::OutputDebug(u"Could not delete the player file %s\n", path.c_str());
        return false;
    }
    // Every record of the deleted player loses its file, so that none can write it again.
    std::vector<Player*> gone;
    for (Player* bound : mBound)
    {
        if (bound->fileNumber == deleted)
            gone.push_back(bound);
    }
    for (Player* record : gone)
        Unbind(*record);

    EnsureSaveFolder();
    return CloseGap(deleted);
}

bool PlayerFiles::CloseGap(int number)
{
    for (int later = number + 1; EntryExists(GetPlayerFile(later)); ++later)
    {
        String from = GetPlayerFile(later);
        String to = GetPlayerFile(later - 1);
        if (!MoveFileTo(from, to))
        {
            Vesk::OutputDebug(u"Could not move the player file %s to %s\n", from.c_str(), to.c_str());
            return false;
        }
        for (Player* bound : mBound)
        {
            if (bound->fileNumber == later)
            {
                bound->fileNumber = later - 1;
                bound->filePath = to;
            }
        }
    }
    return true;
}
