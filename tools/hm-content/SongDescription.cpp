// Reading a song's description.
#include "tools/hm-content/SongDescription.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace Music
{

namespace
{

// Semitones above the tonic for each mode word the key statement accepts. The table is built on
// the first call and shared afterwards.
const std::map<std::string, std::vector<int>>& Modes()
{
    static const std::map<std::string, std::vector<int>> modes = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},    {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"dorian", {0, 2, 3, 5, 7, 9, 10}},   {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"harmonic", {0, 2, 3, 5, 7, 8, 11}},
    };
    return modes;
}

// Turns a letter and an optional accidental into 0 to 11. The letter may be in either case, but
// the flat sign must be a lower case b. Adding 12 before the remainder keeps flats in range: "Cb"
// is 0 - 1, which becomes 11.
bool PitchClass(const std::string& name, int& pc)
{
    static const std::map<char, int> letters = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.empty() || letters.count(static_cast<char>(std::toupper(name[0]))) == 0 || name.size() > 2)
        return false;
    pc = letters.at(static_cast<char>(std::toupper(name[0])));
    if (name.size() == 2)
    {
        if (name[1] == '#')
            ++pc;
        else if (name[1] == 'b')
            --pc;
        else
            return false;
    }
    pc = (pc + 12) % 12;
    return true;
}

// The number must fill the whole word, so "96x" is refused; the value may be overwritten even
// then.
bool Number(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// Splits at white space only, so bar lines need spaces around them: "I|vi" stays one word and then
// fails as a chord.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

} // namespace

// Reads from left to right: accidental, numeral, triad sign, then one ending that must match
// completely. On false the chord may be partly filled, so callers should drop it.
bool ParseChord(const std::string& text, ChordSymbol& chord)
{
    chord = ChordSymbol();
    if (text == "-")
    {
        chord.rest = true;
        return true;
    }
    std::size_t at = 0;
    int shift = 0;
    if (at < text.size() && (text[at] == 'b' || text[at] == '#'))
        shift = text[at++] == 'b' ? -1 : 1;
    // Longer numerals stand before the ones they begin with. If "i" were tried first, "iii" would
    // leave "ii" over as an unknown ending. The degrees below run in the same order and must be
    // moved along with the names.
    static const char* const kNumerals[] = {"vii", "iii", "vi", "iv", "ii", "v", "i"};
    static const int kDegrees[] = {11, 4, 9, 5, 2, 7, 0};
    bool minor = false;
    bool found = false;
    for (int k = 0; k < 7 && !found; ++k)
    {
        const std::string n = kNumerals[k];
        if (text.size() - at < n.size())
            continue;
        std::string word = text.substr(at, n.size());
        std::string lower = word;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != n)
            continue;
        const bool allUpper =
            std::all_of(word.begin(), word.end(), [](char c) { return std::isupper(c) != 0; });
        const bool allLower =
            std::all_of(word.begin(), word.end(), [](char c) { return std::islower(c) != 0; });
        // The case picks major or minor, so a mixed spelling such as "Iv" is refused.
        if (!allUpper && !allLower)
            return false;
        minor = allLower;
        // Roots count along the major scale whatever the song's mode, so a minor key's seventh
        // step is written "bVII": (11 - 1 + 12) % 12 = 10.
        chord.root = (kDegrees[k] + shift + 12) % 12;
        at += n.size();
        found = true;
    }
    if (!found)
        return false;
    std::vector<int> triad = minor ? std::vector<int>{0, 3, 7} : std::vector<int>{0, 4, 7};
    std::string rest = text.substr(at);
    // The sign overrides the third and fifth chosen by case: "viio7" gives 0, 3, 6 and then 9.
    if (!rest.empty() && rest[0] == 'o')
    {
        triad = {0, 3, 6};
        rest = rest.substr(1);
    }
    else if (!rest.empty() && rest[0] == '+')
    {
        triad = {0, 4, 8};
        rest = rest.substr(1);
    }
    // The suspended endings replace the triad, while the others add notes to it. "V9" becomes 0,
    // 4, 7, 10, 14, the last note lying above the octave.
    if (rest == "sus2")
        triad = {0, 2, 7};
    else if (rest == "sus4")
        triad = {0, 5, 7};
    else if (rest == "7")
        triad.push_back(triad[2] == 6 ? 9 : 10); // over a diminished triad, the diminished seventh
    else if (rest == "maj7")
        triad.push_back(11);
    else if (rest == "6")
        triad.push_back(9);
    else if (rest == "9")
    {
        triad.push_back(10);
        triad.push_back(14);
    }
    else if (!rest.empty())
        return false;
    chord.intervals = triad;
    return true;
}

// The pointer leads into the sections list and is good only until that list grows.
const Section* Song::FindSection(const std::string& name) const
{
    for (const Section& s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

// A section counts each time the form names it: A A2 B A2 with four bars each makes 16. Unknown
// names add nothing, but ParseSong refuses them.
int Song::FormBars() const
{
    int bars = 0;
    for (const std::string& name : form)
        if (const Section* s = FindSection(name))
            bars += static_cast<int>(s->bars.size());
    return bars;
}

// Statements may come in any order, except that a section copying another must follow it. Sections
// and parts add up, while repeating any other statement replaces the earlier one. On false the
// song is left partly filled.
bool ParseSong(const std::string& text, Song& song, std::string& error)
{
    song = Song();
    song.scale = Modes().at("major");
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line))
    {
        ++number;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        const std::vector<std::string> w = Words(line);
        if (w.empty())
            continue;
        const std::string& what = w[0];
        double v = 0;
        // Ranges are part of the conditions, so a known word with a bad value, such as "tempo
        // 400", falls through to the last branch and is reported as no statement.
        if (what == "file" && w.size() == 2)
            song.file = w[1];
        else if (what == "tempo" && w.size() == 2 && Number(w[1], v) && v >= 30 && v <= 300)
            song.tempo = v;
        else if (what == "meter" && w.size() == 2)
        {
            const std::size_t slash = w[1].find('/');
            const int top = std::atoi(w[1].substr(0, slash).c_str());
            const std::string bottom = slash == std::string::npos ? "" : w[1].substr(slash + 1);
            if (bottom == "4" && top >= 2 && top <= 4)
            {
                song.beatsPerBar = top;
                song.stepsPerBeat = 4;
            }
            else if (bottom == "8" && (top == 6 || top == 12))
            {
                // A beat here is three eighths: 12/8 gives four beats of six steps, and the tempo
                // counts those beats.
                song.beatsPerBar = top / 3;
                song.stepsPerBeat = 6;
            }
            else
                return fail("the meter is 2/4, 3/4, 4/4, 6/8 or 12/8");
        }
        else if (what == "swing" && w.size() == 2 && Number(w[1], v) && v >= 0 && v <= 0.5)
            song.swing = v;
        else if (what == "key" && w.size() == 3)
        {
            if (!PitchClass(w[1], song.tonic) || Modes().count(w[2]) == 0)
                return fail("the key is a note name and a mode");
            song.scale = Modes().at(w[2]);
        }
        else if (what == "seed" && w.size() == 2 && Number(w[1], v) && v >= 0)
            song.seed = static_cast<unsigned>(v);
        else if (what == "length" && w.size() == 2 && Number(w[1], v) && v > 0)
            song.minimumSeconds = v;
        else if (what == "room" && w.size() == 2 && Number(w[1], v) && v >= 0 && v <= 1)
            song.room = v;
        else if (what == "section" && w.size() >= 3)
        {
            if (song.FindSection(w[1]) != nullptr)
                return fail("section " + w[1] + " is described twice");
            Section s;
            s.name = w[1];
            s.motifOf = w[1];
            if (w[2] == "=")
            {
                const Section* like = w.size() == 4 ? song.FindSection(w[3]) : nullptr;
                if (like == nullptr)
                    return fail("\"section NAME = OTHER\" needs a section described before it");
                s.bars = like->bars;
                // Copying the motif's name rather than the section's keeps chains short: with A2 =
                // A and A3 = A2, all three point to A.
                s.motifOf = like->motifOf;
            }
            else
            {
                // The first bar is open from the start and each "|" opens another, so a bar line
                // at either end, or two in a row, leaves an empty bar, which the check below
                // refuses.
                s.bars.emplace_back();
                for (std::size_t i = 2; i < w.size(); ++i)
                {
                    if (w[i] == "|")
                    {
                        s.bars.emplace_back();
                        continue;
                    }
                    ChordSymbol c;
                    if (!ParseChord(w[i], c))
                        return fail("\"" + w[i] + "\" is not a chord");
                    s.bars.back().push_back(c);
                }
                for (const auto& bar : s.bars)
                    if (bar.empty())
                        return fail("section " + s.name + " has a bar without a chord");
            }
            song.sections.push_back(s);
        }
        else if (what == "form" && w.size() >= 2)
            song.form.assign(w.begin() + 1, w.end());
        else if (what == "part" && w.size() >= 3)
        {
            Part part;
            part.role = w[1];
            part.instrument = w[2];
            // The options text starts with the instrument's name, followed by the key=value words
            // joined again with single spaces.
            std::string options = w[2];
            for (std::size_t i = 3; i < w.size(); ++i)
                options += " " + w[i];
            std::string why;
            if (!part.options.Parse(options, why))
                return fail(why);
            song.parts.push_back(std::move(part));
        }
        else
            return fail("\"" + line + "\" is not a statement of a song");
    }
    number = 0;
    if (song.file.empty())
        return fail("the song names no file");
    if (song.form.empty() || song.parts.empty())
        return fail("the song needs a form and parts");
    // Checked only now because the form may stand above the sections it names.
    for (const std::string& name : song.form)
        if (song.FindSection(name) == nullptr)
            return fail("the form names section " + name + ", which is not described");
    // 16 bars of 3 beats at tempo 96 last 30 seconds, so "length 60" would refuse them. The form
    // is never stretched to fit.
    const double seconds = song.FormBars() * song.beatsPerBar * song.BeatSeconds();
    if (seconds < song.minimumSeconds)
        return fail("the form lasts " + std::to_string(seconds) + " seconds, less than its length " +
                    std::to_string(song.minimumSeconds));
    return true;
}

} // namespace Music
