// hm-validate: checks a built content set the way the game will read it.
//   hm-validate CONTENT_FOLDER GAME_FOLDER [--lists FOLDER] [--tables FOLDER]
// GAME_FOLDER is the folder the game runs in: main.pak, data.pak and the loose files of
// "properties". The archives are added to the pak layer as the game adds them, and every file is
// read through it. Checked: the manifest reads in the game's own resource manager, which then
// loads every picture and font it lists as the game would (sounds are found as the sound manager
// finds them, ".wav" then ".ogg" then ".au", and decoded by its file loaders, which leave no
// decoded copies behind); every id of the program's binding tables resolves to
// a resource of its kind in its group whose file exists and has the right form; every row of the
// program's animation table finds its pack, with an animation under the name the lookups use
// (registered by the program's own animation registry), frames inside the sheet and a delay of
// at least one update step; the string table names its locale first and holds every key the
// game looks up; the price table reads; every song of the program's music list is a loose file
// (the music players read the disk, not the archives) that decodes; the homestead's recipe
// table, vehicle speeds, prices and their margins, spline tracks, particle presets, hints and the
// frames of the packs hold what the program relies on (HomesteadChecks.h). --lists names a
// folder of cross-check lists (the species' sprite names) whose names must all be registered.
// --tables checks a partial set against tables of its own instead of the program's:
// intro-ids.txt and game-ids.txt (one id a line), animation-table.tsv (row, pack file opened,
// key, Name, registered name) and music-tracks.tsv (song id, file) in that folder. It prints how
// many stand-ins remain, and exits 1 on a fault. Last, unless --tables is given, the game itself
// runs headless for the layout check (LayoutTour.h), in a process of its own:
// "hm-validate --layout GAME_FOLDER".
#include "engine/animation/AnimationRegistry.h"
#include "framework/app/VeskAppBase.h"
#include "framework/files/PakInterface.h"
#include "framework/files/XMLParser.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/DSoundManager.h"
#include "framework/util/Common.h"
#include "platform/audio/Mixer.h"
#include "platform/files/Files.h"

#include "game/resources/AnimationTable.h"
#include "game/resources/MusicTracks.h"
#include "game/resources/ResourceBinding.h"
#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/PngInfo.h"
#include "tools/hm-validate/HomesteadChecks.h"
#include "tools/hm-validate/LayoutTour.h"
#include "tools/hm-validate/LevelFileChecks.h"
#include "tools/hm-validate/PakRead.h"
#include "tools/hm-validate/ScreenChecks.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr int kMaxReported = 40;

int gFaults = 0;

void Fault(const std::string& message)
{
    if (++gFaults <= kMaxReported)
        std::fprintf(stderr, "hm-validate: %s\n", message.c_str());
}

std::string Narrow(const Vesk::WString& text)
{
    return Vesk::WStringToString(text);
}

using Validate::ReadWhole;

struct Counts
{
    int pictures = 0;
    int placeholderPictures = 0;
    int sounds = 0;
    int placeholderSounds = 0;
    int songs = 0;
    int placeholderSongs = 0;
    int loadedImages = 0; // through the resource manager
    int loadedFonts = 0;
};

// The stand-in mark the generator writes into an Ogg stream's comments.
constexpr const char* kPlaceholderMark = "COMMENT=placeholder";
// Every sound is decoded into this id of the validator's own sound manager, and let go again.
constexpr unsigned int kCheckId = 0;

// A sound manager that decodes without an audio device: the mixer is pulled by nobody.
struct PulledDecoder
{
    PulledDecoder() : pulled((Platform::SetAudioPullMode(true), true)) {}
    bool pulled;
    // The sound stand-in only keeps the window it is given; the validator shows none.
    Vesk::DSoundManager manager{reinterpret_cast<Platform::HWND>(std::uintptr_t(1)), false};
};

Vesk::DSoundManager& Decoder()
{
    static PulledDecoder decoder;
    return decoder.manager;
}

// The application the resource manager loads through: no window, no display; what the font
// reader would show in a message box is a fault.
class ValidatorApp : public Vesk::VeskAppBase
{
public:
    void Popup(const std::string& text) override { Fault(text); }
    void PopupW(const Vesk::WString& text) override { Fault(Narrow(text)); }
};

using Manager = Vesk::ResourceManager;

void CheckPicture(const std::string& id, const std::string& path, Counts& counts)
{
    std::string bytes;
    // The image loader tries its formats in turn; the content set makes PNG files.
    if (!ReadWhole(path + ".png", bytes))
    {
        Fault(id + ": no picture at " + path);
        return;
    }
    Content::PngInfo info;
    if (!Content::ReadPngInfo(bytes, info))
    {
        Fault(id + ": " + path + ".png is not a PNG file");
        return;
    }
    ++counts.pictures;
    if (info.placeholder)
        ++counts.placeholderPictures;
}

// Finds the sound's file as the sound manager does (the first of ".wav", ".ogg" and ".au" that
// is there; a decoded copy in the cache is the game's own business) and decodes it.
void CheckSound(const std::string& id, const std::string& path, Counts& counts)
{
    using Loader = bool (Vesk::DSoundManager::*)(unsigned int, const std::string&);
    const std::pair<const char*, Loader> kinds[] = {{".wav", &Vesk::DSoundManager::LoadWAVSound},
                                                    {".ogg", &Vesk::DSoundManager::LoadOGGSound},
                                                    {".au", &Vesk::DSoundManager::LoadAUSound}};
    for (const auto& [extension, load] : kinds)
    {
        std::string bytes;
        if (!ReadWhole(path + extension, bytes))
            continue;
        Vesk::DSoundManager& decoder = Decoder();
        const bool decoded = (decoder.*load)(kCheckId, path + extension);
        decoder.ReleaseSound(kCheckId);
        if (!decoded)
        {
            Fault(id + ": " + path + extension + " does not decode");
            return;
        }
        ++counts.sounds;
        if (bytes.find(kPlaceholderMark) != std::string::npos)
            ++counts.placeholderSounds;
        return;
    }
    Fault(id + ": no sound at " + path);
}

// A song must be a loose file beside the programs and decode as Ogg Vorbis.
void CheckSong(const Content::TrackEntry& track, PakInterface* paks, Counts& counts)
{
    const std::string what = "song " + std::to_string(track.id) + " (" + track.file + ")";
    std::FILE* loose = Platform::OpenFile(track.file, "rb");
    if (loose == nullptr)
    {
        std::string archivedBytes;
        const bool archived = paks != nullptr && ReadWhole(track.file, archivedBytes);
        Fault(what +
              (archived ? " is only in an archive; the music players read loose files" : " is missing"));
        return;
    }
    std::string bytes;
    char chunk[8192];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), loose)) > 0)
        bytes.append(chunk, got);
    std::fclose(loose);
    Vesk::DSoundManager& decoder = Decoder();
    const bool decoded = decoder.LoadOGGSound(kCheckId, track.file);
    decoder.ReleaseSound(kCheckId);
    if (!decoded)
    {
        Fault(what + " does not decode as Ogg Vorbis");
        return;
    }
    ++counts.songs;
    if (bytes.find(kPlaceholderMark) != std::string::npos)
        ++counts.placeholderSongs;
}

void CheckBinding(const std::vector<std::string>& ids, const std::string& group, Manager& manager,
                  Counts& counts)
{
    for (const std::string& id : ids)
    {
        const int kind = id.rfind("FONT_", 0) == 0 ? 2 : id.rfind("SOUND_", 0) == 0 ? 1 : 0;
        Manager::ResMap& map = kind == 2   ? manager.mFontMap
                               : kind == 1 ? manager.mSoundMap
                                           : manager.mImageMap;
        const auto it = map.find(id);
        if (it == map.end())
        {
            Fault("binding id " + id + " is not in the manifest");
            continue;
        }
        const Manager::BaseRes& res = *it->second;
        if (res.mResGroup != group)
            Fault("binding id " + id + " is in group " + res.mResGroup + ", not " + group);
        if (kind == 0)
            CheckPicture(id, res.mPath, counts);
        else if (kind == 1)
            CheckSound(id, res.mPath, counts);
    }
}

// Loads every picture and font of the manifest through the manager, group by group in manifest
// order, and reports each one that does not load; each picture is let go once it loaded, fonts
// stay for the copies that refer to them.
void LoadEveryResource(ValidatorApp& app, Manager& manager, Counts& counts)
{
    for (auto& [group, records] : manager.mResGroupMap)
    {
        for (Manager::BaseRes* res : records)
        {
            if (res->mFromProgram)
                continue;
            manager.mHasFailed = false;
            manager.mError.clear();
            bool loaded = true;
            if (res->mType == Manager::ResType_Image)
                loaded = manager.DoLoadImage(static_cast<Manager::ImageRes*>(res));
            else if (res->mType == Manager::ResType_Font)
                loaded = manager.DoLoadFont(static_cast<Manager::FontRes*>(res));
            if (!loaded)
                Fault(group + ": " + manager.GetErrorText());
            else if (res->mType == Manager::ResType_Image)
                ++counts.loadedImages;
            else if (res->mType == Manager::ResType_Font)
                ++counts.loadedFonts;
            if (res->mType == Manager::ResType_Image)
            {
                res->Unload();
                app.RemoveUnusedSharedImages();
            }
        }
    }
}

// Registers every pack of the animation table with the program's animation registry, as the
// loading step does, then checks each row's lookup: the animation exists, has frames inside its
// sheet and lasts at least one update step a frame.
std::set<std::string> CheckAnimations(const std::vector<std::vector<std::string>>& table, Counts& counts,
                                      AnimationRegistry& registry)
{
    for (const auto& row : table)
    {
        if (row.size() < 5)
            continue;
        const std::string& file = row[1];
        PakFile* pack = PakFOpen(file.c_str(), "rb");
        if (pack != nullptr)
            PakFClose(pack);
        if (pack == nullptr)
        {
            Fault("row " + row[0] + ": no pack " + file);
            continue;
        }
        registry.Load(WidenString(row[2]), WidenString(file.substr(0, file.size() - 4)));
    }
    for (const String& error : registry.GetLoadErrors())
        Fault("a pack is refused: " + NarrowString(error));

    std::map<std::string, Content::PngInfo> sheets;
    for (const auto& [name, data] : registry.animations)
    {
        const std::string sheet = NarrowString(data->spriteImageName) + ".png";
        if (sheets.count(sheet) != 0)
            continue;
        std::string bytes;
        Content::PngInfo info;
        if (!ReadWhole(sheet, bytes) || !Content::ReadPngInfo(bytes, info))
        {
            Fault(NarrowString(name) + ": no sheet " + sheet);
            info = Content::PngInfo();
        }
        else
        {
            ++counts.pictures;
            if (info.placeholder)
                ++counts.placeholderPictures;
        }
        sheets[sheet] = info;
    }
    for (const auto& row : table)
    {
        if (row.size() < 5)
            continue;
        const auto it = registry.animations.find(WidenString(row[4]));
        if (it == registry.animations.end())
        {
            Fault("row " + row[0] + ": " + row[1] + " registers no " + row[4]);
            continue;
        }
        const AnimationData& data = *it->second;
        if (data.GetFrameCount() == 0)
            Fault("row " + row[0] + ": " + row[4] + " has no frames");
        if (data.Delay < 1)
            Fault("row " + row[0] + ": " + row[4] + " has a delay below one update step");
        const Content::PngInfo& sheet = sheets[NarrowString(data.spriteImageName) + ".png"];
        for (int f = 0; f < data.GetFrameCount() && sheet.width > 0; ++f)
        {
            const FRect& r = data.frames[f];
            if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > sheet.width ||
                r.y + r.height > sheet.height)
            {
                Fault("row " + row[0] + ": a frame of " + row[4] + " lies outside its sheet");
                break;
            }
        }
    }
    std::set<std::string> registered;
    for (const auto& entry : registry.animations)
        registered.insert(NarrowString(entry.first));
    return registered;
}

// True when the table names its locale first, as the game's string table insists.
bool CheckStrings(const std::vector<std::string>& keys)
{
    Vesk::XMLParser parser;
    parser.SetUTF8Encoding();
    if (!parser.OpenFile("properties\\strings.xml"))
    {
        Fault("properties\\strings.xml cannot be opened");
        return false;
    }
    std::set<std::string> ids;
    bool first = true;
    bool languageFirst = false;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        if (e.mType != Vesk::XMLElement::TYPE_START || Content::ToLower(Narrow(e.mValue)) != "string")
            continue;
        std::string id = Narrow(e.mAttributes[u"id"]);
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
        if (first && id != "LANGUAGE")
            Fault("the string table's first entry is " + id + ", not LANGUAGE");
        languageFirst = languageFirst || (first && id == "LANGUAGE");
        first = false;
        ids.insert(id);
    }
    if (parser.HasFailed())
        Fault("properties\\strings.xml does not parse: " + Narrow(parser.GetErrorText()));
    for (const std::string& key : keys)
        if (ids.count(key) == 0)
            Fault("the string table has no \"" + key + "\"");
    return languageFirst;
}

void CheckPrices()
{
    Vesk::XMLParser parser;
    if (!parser.OpenFile("properties\\prices.xml"))
    {
        Fault("properties\\prices.xml cannot be opened");
        return;
    }
    Vesk::XMLElement e;
    int entries = 0;
    while (parser.NextElement(&e))
        if (e.mType == Vesk::XMLElement::TYPE_START && Narrow(e.mSection) == "Prices")
            ++entries;
    if (parser.HasFailed() || entries == 0)
        Fault("properties\\prices.xml holds no prices");
}

// The program's own tables: the ids its two bindings set and the rows of its animation table,
// each row as the pack file the loading step opens, its key, the Name the pack must give and the
// name the registry keeps it under.
bool ProgramTables(std::vector<std::string>& introIds, std::vector<std::string>& gameIds,
                   std::vector<std::vector<std::string>>& table, std::vector<Content::TrackEntry>& tracks)
{
    for (const MusicTrack& track : kMusicTracks)
        tracks.push_back({track.id, track.file});
    for (const ResourceBinding& entry : GetResourceBindings(ResourceGroup::Intro))
        introIds.emplace_back(entry.id);
    for (const ResourceBinding& entry : GetResourceBindings(ResourceGroup::Game))
        gameIds.emplace_back(entry.id);
    int number = 0;
    for (const AnimationTableRow& row : kAnimationTable)
    {
        const String key = row.key;
        table.push_back({std::to_string(++number), NarrowString(ToLower(String(row.path)) + u".xml"),
                         NarrowString(key), NarrowString(String(row.name)),
                         NarrowString(ToLower(key + row.name))});
    }
    return true;
}

bool ReadTables(const std::string& folder, std::vector<std::string>& introIds,
                std::vector<std::string>& gameIds, std::vector<std::vector<std::string>>& table,
                std::vector<Content::TrackEntry>& tracks, std::string& error)
{
    return Content::ReadList(folder + "/intro-ids.txt", introIds, error) &&
           Content::ReadList(folder + "/game-ids.txt", gameIds, error) &&
           Content::ReadTable(folder + "/animation-table.tsv", table, error) &&
           Content::LoadTracks(folder + "/music-tracks.tsv", tracks, error);
}

// The layout check starts the game itself, headless, in a process of its own: the game is an
// application with its own archives, folders and settings, which must not mix with the
// validator's. The child's faults go to standard error like the others; it ends with their
// number (at most kMaxReported).
int RunLayoutChild(const std::string& gameFolder)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HM_HEADLESS", "1", 1);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/hm-validate-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
    {
        Fault("layout: no scratch folder for the game's user folders");
        return 1;
    }
    const std::filesystem::path scratch(pattern);
    // The game's own user folders, never the player's.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
    {
        const std::filesystem::path folder = scratch / variable;
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        setenv(variable, folder.c_str(), 1);
    }
    const std::vector<std::string> summary = Checks::RunLayoutTour(gameFolder, scratch.string(), Fault);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    for (const std::string& line : summary)
        std::printf("hm-validate: %s\n", line.c_str());
    return std::min(gFaults, kMaxReported);
}

// The layout check in its child process; the number of faults it found.
int LayoutFaults(const std::string& gameFolder)
{
    std::fflush(stdout);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const char* argv[] = {self.c_str(), "--layout", gameFolder.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    {
        Fault("layout: the check's process did not start");
        return 0;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
    {
        Fault("layout: the check's process ended abnormally");
        return 0;
    }
    return WEXITSTATUS(status);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--layout")
        return RunLayoutChild(std::filesystem::absolute(argv[2]).string());
    if (argc < 3)
    {
        std::fprintf(stderr,
                     "usage: hm-validate CONTENT_FOLDER GAME_FOLDER [--lists FOLDER] [--tables FOLDER]\n");
        return 2;
    }
    // Absolute, since the checks read the content folder from inside the game folder.
    const std::string contentFolder = std::filesystem::absolute(argv[1]).string();
    std::string listsFolder;
    std::string tablesFolder;
    for (int i = 3; i + 1 < argc; ++i)
    {
        if (std::string(argv[i]) == "--lists")
            listsFolder = argv[i + 1];
        else if (std::string(argv[i]) == "--tables")
            tablesFolder = argv[i + 1];
    }
    const Content::SourceFiles src(contentFolder);
    std::vector<std::string> introIds, gameIds, stringKeys;
    std::vector<std::vector<std::string>> table;
    std::vector<Content::TrackEntry> tracks;
    std::string error;
    if (!Content::ReadList(src.stringKeys, stringKeys, error) ||
        (tablesFolder.empty() ? !ProgramTables(introIds, gameIds, table, tracks)
                              : !ReadTables(tablesFolder, introIds, gameIds, table, tracks, error)))
    {
        std::fprintf(stderr, "hm-validate: %s\n", error.c_str());
        return 2;
    }
    if (chdir(argv[2]) != 0)
    {
        std::fprintf(stderr, "hm-validate: no folder %s\n", argv[2]);
        return 2;
    }

    // The loose files are read before any archive is added, as the game does.
    const bool stringsUsable = CheckStrings(stringKeys);
    CheckPrices();
    PakInterface* paks = GetPakPtr();
    for (const char* archive : {"main.pak", "data.pak"})
        if (paks == nullptr || !paks->AddPakFile(archive))
            Fault(std::string(archive) + ": " + (paks ? paks->GetErrorText() : "no pak layer"));

    Counts counts;
    ValidatorApp app;
    Manager& manager = *app.resourceManager;
    if (!manager.ParseResourcesFile("properties\\resources.xml"))
    {
        Fault("the manifest: " + manager.GetErrorText());
    }
    else
    {
        CheckBinding(introIds, "Intro", manager, counts);
        CheckBinding(gameIds, "Game", manager, counts);
        LoadEveryResource(app, manager, counts);
    }
    for (const Content::TrackEntry& track : tracks)
        CheckSong(track, paks, counts);
    AnimationRegistry registry(nullptr);
    const std::set<std::string> registered = CheckAnimations(table, counts, registry);
    Validate::CheckHomestead(contentFolder, registry, Fault);
    Validate::CheckLevels(contentFolder, manager, Fault);
    std::size_t crossChecked = 0;
    if (!listsFolder.empty())
    {
        std::vector<std::vector<std::string>> species;
        if (!Content::ReadTable(listsFolder + "/species-sprite-packs.tsv", species, error))
            Fault(error);
        for (std::size_t i = 1; i < species.size(); ++i)
        {
            if (species[i].size() < 5)
                continue;
            ++crossChecked;
            if (registered.count(Content::ToLower(species[i][4])) == 0)
                Fault("the species look up " + species[i][4] + ", which no pack registers");
        }
    }

    Checks::ScreenContext screenContext{app, manager, registry, stringsUsable,
                                        [](const std::string& message) { Fault(message); }};
    const std::vector<std::string> screens = Checks::CheckScreens(contentFolder, screenContext);
    // A partial set of its own tables cannot run the game, nor can a set that failed the checks
    // above (the game stops at a resource it lacks).
    const bool layoutRuns = tablesFolder.empty() && gFaults == 0;
    if (layoutRuns)
        gFaults += LayoutFaults(std::filesystem::current_path().string());

    const auto rows = std::count_if(table.begin(), table.end(), [](const auto& r) { return r.size() >= 5; });
    std::printf("hm-validate: %zu + %zu bound ids, %zu animation rows, %zu string keys, %zu songs",
                introIds.size(), gameIds.size(), static_cast<std::size_t>(rows), stringKeys.size(),
                tracks.size());
    if (crossChecked)
        std::printf(", %zu species names", crossChecked);
    std::printf("\nhm-validate: the resource manager loaded %d pictures and %d fonts", counts.loadedImages,
                counts.loadedFonts);
    for (const std::string& line : screens)
        std::printf("\nhm-validate: %s", line.c_str());
    if (!layoutRuns)
        std::printf("\nhm-validate: layout: not checked (%s)",
                    tablesFolder.empty() ? "the set has faults" : "a set of its own tables");
    std::printf(
        "\nhm-validate: stand-ins remaining: %d of %d pictures and sheets, %d of %d sounds, %d of %d songs\n",
        counts.placeholderPictures, counts.pictures, counts.placeholderSounds, counts.sounds,
        counts.placeholderSongs, counts.songs);
    if (gFaults > 0)
    {
        std::printf("hm-validate: %d faults\n", gFaults);
        return 1;
    }
    std::printf("hm-validate: the content set is complete\n");
    return 0;
}
