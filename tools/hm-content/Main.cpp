// hm-content: makes the game's content set from the sources in content/.
//   hm-content CONTENT_FOLDER OUT_FOLDER [--jobs N] [--force]
// OUT_FOLDER/main and OUT_FOLDER/data receive the trees that become main.pak and data.pak;
// OUT_FOLDER/loose the files the game reads before any archive is added. Only what changed
// since the last run is made again: every output keeps the fingerprint of its recipe and of
// the generator in OUT_FOLDER/stamps.txt. OUT_FOLDER/placeholders.txt lists the pictures and
// sounds that are still stand-ins. The homestead's recipe table, vehicle speeds, spline tracks
// and particle presets (made by hm-particles, which lives beside this program) go into
// data.pak. The songs go with the loose files: the music players read them from the disk, not
// from the archives.
#include "tools/contentlib/ContentTables.h"
#include "tools/hm-content/Art.h"
#include "tools/hm-content/FileOut.h"
#include "tools/hm-content/FontBuilder.h"
#include "tools/hm-content/HomesteadData.h"
#include "tools/hm-content/LevelFiles.h"
#include "tools/hm-content/PngWrite.h"
#include "tools/hm-content/ScreenContent.h"
#include "tools/hm-content/SongBuilder.h"
#include "tools/hm-content/SoundBuilder.h"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int kSheetMaxWidth = 2048;
constexpr int kFramePad = 1; // transparent border of every frame: the engine clears frame corners
constexpr const char* kIntroGroup = "Intro";

struct Job
{
    std::string output; // relative to OUT_FOLDER, '/' between folders
    std::string recipe; // everything the output depends on
    std::function<bool(const std::string& path, bool& placeholder, std::string& error)> make;
    std::string label; // for the placeholder list
    bool slow = false; // made first, so that the long jobs do not end the run alone
};

// An FNV-1a style hash: each byte is XORed in, then the 64-bit product wraps. Passing an earlier
// result as h continues that hash over more text, which is how main mixes the generator's
// fingerprint into every recipe. Empty text returns h unchanged.
std::uint64_t Fnv(const std::string& text, std::uint64_t h = 1469598103934665603ull)
{
    for (unsigned char c : text)
    {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string HexOf(std::uint64_t v)
{
    // Sixteen digits and the terminating zero. Leading zeros keep the width fixed, so 255 gives
    // 00000000000000ff. The result is never empty, which lets main use an empty fingerprint to
    // mark a failed job.
    char buffer[17];
    std::snprintf(buffer, sizeof(buffer), "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

// The generator's own fingerprint: a changed drawing code makes everything again.
std::string SelfFingerprint()
{
    // On Linux this path is the running program's own executable. All its bytes are hashed, so a
    // rebuild that changes the binary outdates every stamp.
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return HexOf(Fnv(bytes.str()));
}

// Works in one pass, so the ampersand of an entity just added is not escaped again. A line break
// becomes a character reference because an XML parser turns a raw one inside an attribute into a
// space. Apostrophes pass through, so the result suits attributes in double quotes only.
std::string XmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "&#xA;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool WriteText(const std::string& path, const std::string& text, std::string& error)
{
    return Generator::WriteFileAtomically(path, text, error);
}

// Draws one picture: the recipe, or a labelled stand-in when no drawer knows it.
bool MakePicture(const std::string& path, int w, int h, const std::string& recipe, const std::string& label,
                 bool& placeholder, std::string& error)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    placeholder = !Art::Draw(cr, w, h, recipe, Art::Frame{});
    if (placeholder)
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface);
        Art::DrawPlaceholder(cr, w, h, label);
    }
    // The surface holds its own reference and outlives the context. The result is kept in ok so
    // that the surface is released after a failed write too.
    cairo_destroy(cr);
    const bool ok = Generator::WritePng(path, surface, placeholder, error);
    cairo_surface_destroy(surface);
    return ok;
}

struct SheetLayout
{
    int cols = 1, rows = 1, width = 0, height = 0;
};

// Frames fill the grid row by row, each in a cell with a border on all sides. For 40 frames 62
// wide, a cell is 64, so 2048 / 64 = 32 columns fit, (40 + 31) / 32 = 2 rows are needed, and the
// sheet is 2048 wide. MakeSheet and PackXml both rely on this layout; if they placed frames
// differently, the XML would point at the wrong pixels.
SheetLayout LayoutSheet(const Content::PackEntry& pack)
{
    SheetLayout s;
    const int cell = pack.width + 2 * kFramePad;
    // A cell wider than the limit would give 0 columns and a division by zero below, so at least
    // one is kept; such a sheet is wider than the limit. A pack with few frames gets only as many
    // columns as it has frames.
    s.cols = std::max(1, std::min(pack.frames, kSheetMaxWidth / cell));
    s.rows = (pack.frames + s.cols - 1) / s.cols;
    s.width = s.cols * cell;
    s.height = s.rows * (pack.height + 2 * kFramePad);
    return s;
}

bool MakeSheet(const std::string& path, const Content::PackEntry& pack, bool& placeholder, std::string& error)
{
    const SheetLayout s = LayoutSheet(pack);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.width, s.height);
    cairo_t* cr = cairo_create(surface);
    placeholder = false;
    for (int i = 0; i < pack.frames && !placeholder; ++i)
    {
        // With 32 columns of 64 pixels, frame 33 lies in column 1, row 1, so x = 1 * 64 + 1 = 65,
        // the last 1 being the cell's left border.
        const int x = (i % s.cols) * (pack.width + 2 * kFramePad) + kFramePad;
        const int y = (i / s.cols) * (pack.height + 2 * kFramePad) + kFramePad;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // The clip keeps a drawing that runs over its frame out of the transparent border and the
        // neighbouring cells. The save and restore around it undo both clip and translation before
        // the next frame.
        cairo_rectangle(cr, 0, 0, pack.width, pack.height);
        cairo_clip(cr);
        // The last value is the frame's share of the cycle. It stays below 1, so four frames get
        // 0, 0.25, 0.5 and 0.75, and the end of a loop does not repeat its start.
        Art::Frame frame{i, pack.frames, static_cast<double>(i) / pack.frames};
        placeholder = !Art::Draw(cr, pack.width, pack.height, pack.drawing, frame);
        cairo_restore(cr);
    }
    if (placeholder)
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.width, s.height);
        cr = cairo_create(surface);
        for (int i = 0; i < pack.frames; ++i)
        {
            cairo_save(cr);
            cairo_translate(cr, (i % s.cols) * (pack.width + 2 * kFramePad) + kFramePad,
                            (i / s.cols) * (pack.height + 2 * kFramePad) + kFramePad);
            Art::DrawPlaceholder(cr, pack.width, pack.height, pack.name + " " + std::to_string(i + 1));
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    const bool ok = Generator::WritePng(path, surface, placeholder, error);
    cairo_surface_destroy(surface);
    return ok;
}

// Describes the sheet that MakeSheet draws, one sprite rectangle per frame without the border.
// main also uses this text in the sheet's recipe.
std::string PackXml(const Content::PackEntry& pack)
{
    const SheetLayout s = LayoutSheet(pack);
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Animations>\r\n";
    x << "\t<Animation Name=\"" << XmlEscape(pack.name) << "\" Delay=\"" << pack.delayMs << "\" Type=\""
      << pack.type << "\" Filter=\"true\" X=\"0\" Y=\"0\">\r\n";
    for (int i = 0; i < pack.frames; ++i)
    {
        // The same arithmetic as in MakeSheet; change both together.
        const int fx = (i % s.cols) * (pack.width + 2 * kFramePad) + kFramePad;
        const int fy = (i / s.cols) * (pack.height + 2 * kFramePad) + kFramePad;
        x << "\t\t<Sprite Left=\"" << fx << "\" Top=\"" << fy << "\" Width=\"" << pack.width << "\" Height=\""
          << pack.height << "\"/>\r\n";
    }
    x << "\t</Animation>\r\n</Animations>\r\n";
    return x.str();
}

// The pak tree a resource goes to: the start-up group with the manifest in main.pak, the rest
// in data.pak.
std::string TreeOf(const std::string& group)
{
    return group == kIntroGroup || group == "Extended" ? "main" : "data";
}

// Lists the resources by group. Groups appear in the order they are first met, fonts before
// images, and one shared by both is written once. Sounds carry no group here and all go into
// "Game", which is added if no font or image named it.
std::string ManifestXml(const std::vector<Content::FontEntry>& fonts,
                        const std::vector<Content::ImageEntry>& images,
                        const std::vector<Content::SoundEntry>& sounds)
{
    std::vector<std::string> groups;
    auto note = [&](const std::string& g) {
        if (std::find(groups.begin(), groups.end(), g) == groups.end())
            groups.push_back(g);
    };
    for (const auto& f : fonts)
        note(f.group);
    for (const auto& i : images)
        note(i.group);
    if (!sounds.empty())
        note("Game");
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ResourceManifest>\r\n";
    for (const std::string& g : groups)
    {
        x << "\t<Resources id=\"" << g << "\">\r\n";
        for (const auto& f : fonts)
            if (f.group == g)
                x << "\t\t<Font id=\"" << f.id << "\" path=\"" << XmlEscape(f.path) << "\"/>\r\n";
        for (const auto& i : images)
            if (i.group == g)
            {
                x << "\t\t<Image id=\"" << i.id << "\" path=\"" << XmlEscape(i.path) << "\"";
                // A picture that is a single cell gets no grid attributes.
                if (i.cols > 1 || i.rows > 1)
                    x << " cols=\"" << i.cols << "\" rows=\"" << i.rows << "\"";
                x << "/>\r\n";
            }
        if (g == "Game")
            for (const auto& s : sounds)
                x << "\t\t<Sound id=\"" << s.id << "\" path=\"" << XmlEscape(s.path) << "\"/>\r\n";
        x << "\t</Resources>\r\n";
    }
    x << "</ResourceManifest>\r\n";
    return x.str();
}

std::string StringsXml(const std::vector<Content::StringEntry>& strings)
{
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Strings>\r\n";
    for (const Content::StringEntry& entry : strings)
    {
        const std::string& key = entry.key;
        const std::string& text = entry.text;
        // Inside the text a '*' stands for a double quote, and "\n" for a new line.
        std::string t;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            // Turns the two characters backslash and n into one line break, which XmlEscape then
            // writes as a character reference. A backslash before anything else, or at the end of
            // the text, stays as it is, and so does '*'.
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
            {
                t += '\n';
                ++i;
            }
            else
            {
                t += text[i];
            }
        }
        x << "\t<String id=\"" << XmlEscape(key) << "\" text=\"" << XmlEscape(t) << "\"";
        // Size and position are optional: a value of 0 counts as not given and is left out.
        for (const auto& [name, value] : {std::pair{"size", entry.size}, {"x", entry.x}, {"y", entry.y}})
            if (value != 0)
                x << " " << name << "=\"" << value << "\"";
        x << "/>\r\n";
    }
    x << "</Strings>\r\n";
    return x.str();
}

// Returns an empty string only on failure, since even an empty price list yields the head and the
// root element. main relies on this to detect errors.
std::string PricesXml(const std::vector<std::pair<std::string, std::string>>& prices, std::string& error)
{
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Prices>\r\n";
    for (const auto& [id, value] : prices)
    {
        const auto parts = Content::SplitWords(value, ' ');
        // The value must split into exactly two words, so "10 5" gives buy 10 and sell 5.
        if (parts.size() != 2)
        {
            error = "prices: \"" + id + "\" needs a buy and a sell price";
            return {};
        }
        x << "\t<" << id << " buy=\"" << parts[0] << "\" sell=\"" << parts[1] << "\"/>\r\n";
    }
    x << "</Prices>\r\n";
    return x.str();
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "hm-content: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: hm-content CONTENT_FOLDER OUT_FOLDER [--jobs N] [--force]\n");
        return 2;
    }
    const std::string contentFolder = argv[1];
    const std::string out = argv[2];
    unsigned jobsWanted = 4;
    bool force = false;
    for (int i = 3; i < argc; ++i)
    {
        const std::string a = argv[i];
        // As the last argument, "--jobs" has no number and falls through to the unknown option
        // message. A number that cannot be read, zero or a negative one becomes a single thread.
        if (a == "--jobs" && i + 1 < argc)
            jobsWanted = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (a == "--force")
            force = true;
        else
            return Fail("unknown option " + a);
    }

    const Content::SourceFiles src(contentFolder);
    std::vector<Content::ImageEntry> images;
    std::vector<Content::PackEntry> packs;
    std::vector<Content::FontEntry> fonts;
    std::vector<Content::SoundEntry> sounds;
    std::vector<Content::StringEntry> strings;
    std::vector<std::pair<std::string, std::string>> prices, songs;
    std::string error;
    if (!Content::LoadImages(src.images, images, error) || !Content::LoadPacks(src.packs, packs, error) ||
        !Content::LoadFonts(src.fonts, fonts, error) || !Content::LoadSounds(src.sounds, sounds, error) ||
        !Content::LoadSourceFolder(src.songs, ".song", songs, error) ||
        !Content::LoadStrings(src.strings, strings, error) || !Content::LoadPairs(src.prices, prices, error))
        return Fail(error);
    const std::string pricesXml = PricesXml(prices, error);
    if (pricesXml.empty())
        return Fail(error);
    Screens::ScreenSet screens;
    if (!Screens::LoadScreenSet(contentFolder, screens, error))
        return Fail(error);
    std::vector<Generator::LevelFile> levelFiles;
    std::vector<std::pair<std::string, std::string>> hintTexts;
    if (!Generator::LevelFiles(contentFolder, levelFiles, hintTexts, error))
        return Fail(error);
    // Must run before StringsXml below, or the added hint texts would miss the string table. Added
    // entries are searched too, so two hints with one id must also agree in their text.
    for (const auto& hint : hintTexts)
    {
        // A hint's text is kept beside the hint; the string table may repeat it, but not change it.
        const auto same = std::find_if(strings.begin(), strings.end(),
                                       [&](const auto& s) { return s.key == hint.first; });
        if (same == strings.end())
            strings.push_back(Content::StringEntry{hint.first, hint.second});
        else if (same->text != hint.second)
            return Fail(src.strings + ": \"" + hint.first +
                        "\" differs from the hint's text in levels/hints.tsv");
    }

    const std::string self = SelfFingerprint();
    const std::string faceFolder = Generator::FindFaceFolder();
    std::vector<Job> jobs;
    // The text serves as its own recipe: the file is written again when its content changes. The
    // lambda holds a copy, since it runs long after the argument is gone.
    auto textJob = [&](const std::string& output, const std::string& text) {
        jobs.push_back({output, text,
                        [text](const std::string& path, bool& ph, std::string& err) {
                            ph = false;
                            return WriteText(path, text, err);
                        },
                        output});
    };
    auto lower = [](const std::string& p) { return Content::ToLower(p); };
    // Puts a name under its tree and turns '\' into '/', but keeps its case; callers lower it
    // where they need to.
    auto rel = [&](const std::string& tree, const std::string& name) {
        std::string r = tree + "/";
        for (char c : name)
            r += c == '\\' ? '/' : c;
        return r;
    };

    textJob(rel("main", "properties\\resources.xml"), ManifestXml(fonts, images, sounds));
    textJob(rel("loose", "properties\\strings.xml"), StringsXml(strings));
    textJob(rel("loose", "properties\\prices.xml"), pricesXml);
    for (const auto& f : levelFiles)
    {
        textJob(rel("data", lower(f.name)), f.text);
        // The loose copy keeps the case of its name, while the one for the archive is lowered.
        if (f.loose)
            textJob(rel("loose", f.name), f.text);
    }
    std::vector<Generator::DataFile> dataFiles;
    if (!Generator::HomesteadDataFiles(contentFolder, dataFiles, error))
        return Fail(error);
    for (const auto& d : dataFiles)
        jobs.push_back({rel("data", lower(d.name)), d.recipe,
                        [make = d.make](const std::string& path, bool& ph, std::string& err) {
                            ph = false;
                            return make(path, err);
                        },
                        d.name});
    for (const auto& f : fonts)
    {
        // Everything that shapes the font goes in, with separators so that neighbouring fields
        // cannot run together unnoticed.
        const std::string recipe = f.face + "|" + std::to_string(f.lineHeight) + "|" + f.style + "|" +
                                   f.chars + "|" + std::to_string(f.sideRoom) + "|" + f.id;
        jobs.push_back({rel(TreeOf(f.group), lower(f.path)), recipe,
                        [f, faceFolder](const std::string& path, bool& ph, std::string& err) {
                            ph = false;
                            return Generator::BuildFont(f, faceFolder, path, err);
                        },
                        f.id});
    }
    // Has to come before the recipes are built: they then hold the expanded drawing, and a change
    // in what it expands to makes the picture again.
    for (auto& img : images)
        img.drawing = Screens::ExpandDrawing(screens, img.drawing);
    for (const auto& img : images)
    {
        const std::string recipe =
            img.drawing + "|" + std::to_string(img.width) + "x" + std::to_string(img.height);
        jobs.push_back({rel(TreeOf(img.group), lower(img.path) + ".png"), recipe,
                        [img](const std::string& path, bool& ph, std::string& err) {
                            return MakePicture(path, img.width, img.height, img.drawing, img.id, ph, err);
                        },
                        img.id});
    }
    for (const auto& pack : packs)
    {
        const std::string xml = PackXml(pack);
        textJob(rel("data", lower(pack.path) + ".xml"), xml);
        // With the XML in the recipe, a new frame size, count or delay remakes the sheet, not just
        // a new drawing.
        jobs.push_back({rel("data", lower(pack.path) + ".png"), xml + "|" + pack.drawing,
                        [pack](const std::string& path, bool& ph, std::string& err) {
                            return MakeSheet(path, pack, ph, err);
                        },
                        pack.key + pack.name});
    }
    for (const auto& s : sounds)
    {
        // A description no family makes becomes a stand-in tone, which is always Ogg.
        const std::string kind = Generator::NamesKnownFamilies(s.description) ? s.kind : "ogg";
        jobs.push_back({rel("data", lower(s.path) + "." + kind), kind + "|" + s.description,
                        [s, kind](const std::string& path, bool& ph, std::string& err) {
                            return Generator::BuildSound(s.description, kind, path, ph, err);
                        },
                        s.id});
    }
    for (const auto& [name, text] : songs)
    {
        std::string file;
        // The output's name comes from the song's text, not from the name of its source file, so
        // two songs can ask for the same file; the check for duplicate outputs below catches that.
        if (!Generator::SongFile(text, file, error))
            return Fail(src.songs + "/" + name + ".song: " + error);
        // Before C++20 a lambda cannot capture a structured binding such as text, so it captures
        // this copy.
        const std::string description = text;
        jobs.push_back({rel("loose", lower(file)), description,
                        [description](const std::string& path, bool& ph, std::string& err) {
                            ph = false;
                            return Generator::BuildSong(description, path, err);
                        },
                        name + ".song", true});
    }

    const auto addJob = [&](const std::string& output, const std::string& recipe, Screens::Make make,
                            const std::string& label) {
        jobs.push_back({output, recipe, std::move(make), label});
    };
    // Adds its outputs through addJob, so they pass the same duplicate check, stamps and clean-up
    // as the others. It must run before the vectors below are sized.
    if (!Screens::AddScreenJobs(
            screens, packs, [&](const std::string& name) { return rel("data", lower(name)); }, addJob, error))
        return Fail(error);

    // Stamps of the last run: output, fingerprint, placeholder flag.
    const std::string stampsPath = out + "/stamps.txt";
    // Without a stamps file the map stays empty and everything is made. A line that does not split
    // into three fields is skipped, which only means that its output is made again.
    std::map<std::string, std::pair<std::string, bool>> stamps;
    {
        std::ifstream in(stampsPath);
        std::string line;
        while (std::getline(in, line))
        {
            const auto parts = Content::SplitWords(line, '\t');
            if (parts.size() == 3)
                stamps[parts[0]] = {parts[1], parts[2] == "1"};
        }
    }

    std::vector<std::string> fingerprints(jobs.size());
    // Elements are char, not bool: vector<bool> packs its flags into shared bits, and workers
    // setting neighbouring ones at once would race.
    std::vector<char> placeholders(jobs.size(), 0);
    std::vector<char> todo(jobs.size(), 0);
    std::set<std::string> outputs;
    for (std::size_t i = 0; i < jobs.size(); ++i)
    {
        // A duplicate ends the run before any job has started; otherwise two threads could write
        // the same file. The set serves again below to tell stale files from current ones.
        if (!outputs.insert(jobs[i].output).second)
            return Fail("two sources make " + jobs[i].output);
        fingerprints[i] = HexOf(Fnv(jobs[i].recipe, Fnv(self)));
        const auto it = stamps.find(jobs[i].output);
        // An output is reused only if its file still exists as well, so deleting one by hand is
        // enough to have it made again.
        const bool fresh = !force && it != stamps.end() && it->second.first == fingerprints[i] &&
                           fs::exists(out + "/" + jobs[i].output);
        todo[i] = fresh ? 0 : 1;
        placeholders[i] = fresh && it->second.second ? 1 : 0;
    }

    std::vector<std::size_t> order;
    // The first pass takes the slow jobs, the second the rest, each in their original order: A, B
    // (slow), C become B, A, C. Only indices move, so the parallel vectors stay valid.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (jobs[i].slow == (pass == 0))
                order.push_back(i);
    std::atomic<std::size_t> next{0};
    std::atomic<int> made{0};
    std::mutex errorLock;
    std::string firstError;
    // Each worker draws positions until none are left. A failed job does not stop the others; only
    // the first error is kept for the end of the run.
    auto worker = [&]() {
        for (;;)
        {
            // The atomic increment hands each position to exactly one worker, so results can go
            // into element i without a lock.
            const std::size_t n = next++;
            if (n >= order.size())
                return;
            const std::size_t i = order[n];
            if (!todo[i])
                continue;
            bool ph = false;
            std::string err;
            if (!jobs[i].make(out + "/" + jobs[i].output, ph, err))
            {
                std::lock_guard<std::mutex> lock(errorLock);
                if (firstError.empty())
                    firstError = err;
                // Without a fingerprint the job gets no stamp, so the next run tries it again.
                fingerprints[i].clear();
                continue;
            }
            placeholders[i] = ph ? 1 : 0;
            ++made;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobsWanted; ++t)
        threads.emplace_back(worker);
    // Everything the workers wrote may be read only after all of them have ended.
    for (auto& t : threads)
        t.join();

    // Files of earlier runs that no source makes any more would end up in the archives.
    int removed = 0;
    for (const char* tree : {"main", "data", "loose"})
    {
        const fs::path root = fs::path(out) / tree;
        if (!fs::exists(root))
            continue;
        // Collected first and removed afterwards, because deleting files while the iterator walks
        // the folder could upset the walk.
        std::vector<fs::path> stale;
        for (const auto& entry : fs::recursive_directory_iterator(root))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string r = fs::relative(entry.path(), out).generic_string();
            // A font job names only its text file, but a picture of the same name may belong to
            // it: x.png stays as long as x.txt is an output.
            const bool sheetOfFont =
                entry.path().extension() == ".png" &&
                outputs.count(fs::path(r).replace_extension(".txt").generic_string()) != 0;
            // Outputs of failed jobs are in the set too, so a file they left from an earlier run
            // is not removed.
            if (outputs.count(r) == 0 && !sheetOfFont)
                stale.push_back(entry.path());
        }
        for (const auto& p : stale)
        {
            fs::remove(p);
            ++removed;
        }
    }

    std::ostringstream stampText, placeholderText;
    int placeholderPictures = 0, placeholderSounds = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i)
    {
        if (fingerprints[i].empty())
            continue;
        // The three fields that the reader above expects, the flag as 1 or 0. Reused outputs are
        // written again too, as this file replaces the old one.
        stampText << jobs[i].output << '\t' << fingerprints[i] << '\t' << (placeholders[i] ? 1 : 0) << '\n';
        if (placeholders[i])
        {
            placeholderText << jobs[i].label << '\t' << jobs[i].output << '\n';
            const std::string extension = fs::path(jobs[i].output).extension().string();
            (extension == ".ogg" || extension == ".wav" ? placeholderSounds : placeholderPictures)++;
        }
    }
    fs::create_directories(out);
    // Written before a job's error is reported, so that the outputs which did succeed are not made
    // again next time.
    if (!WriteText(stampsPath, stampText.str(), error) ||
        !WriteText(out + "/placeholders.txt", placeholderText.str(), error))
        return Fail(error);
    // Cairo's and fontconfig's caches of the label faces, let go so a leak check sees none.
    cairo_debug_reset_static_data();
    // Comes after cairo's reset, since cairo's cached fonts can still hold fontconfig objects.
    FcFini();
    if (!firstError.empty())
        return Fail(firstError);
    // The first number counts all outputs, reused ones included; "made" counts only those made in
    // this run.
    std::printf("hm-content: %zu outputs, %d made, %d removed; stand-ins left: %d pictures, %d sounds\n",
                jobs.size(), made.load(), removed, placeholderPictures, placeholderSounds);
    return 0;
}
