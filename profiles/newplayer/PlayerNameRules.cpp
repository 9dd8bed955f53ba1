// The new player's name: cleaning and the checks against the players that exist.
#include "profiles/newplayer/PlayerNameRules.h"

#include "game/data/Player.h"

namespace
{

bool IsBlank(char16_t c)
{
    // The zero-width characters 0x200B and 0xFEFF count as blanks too, so a name made only of them
    // is trimmed to nothing.
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

String Trim(const String& text)
{
    // The kept text is the half-open range from first to last: "  ANNA  " gives 2 and 6, while all
    // blanks make the two meet and yield an empty string.
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

String CleanPlayerName(const String& typed)
{
    String name = Trim(typed);
    if (name.size() > static_cast<std::size_t>(kPlayerNameMaxLength))
    {
        // A surrogate pair is never split: the cut goes before its first half.
        std::size_t cut = kPlayerNameMaxLength;
        // With a limit of 9, index 8 is the last unit kept; a leading surrogate there shortens the
        // cut to 8.
        if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF)
            --cut;
        name = Trim(name.substr(0, cut));
    }
    return name;
}

// Expects a name already cleaned by CleanPlayerName, since nothing is trimmed here.
PlayerNameProblem CheckNewPlayerName(const String& cleaned, const List<gc<Player*>>& players)
{
    if (cleaned.empty())
        return PlayerNameProblem::kEmpty;
    const String wanted = ToUpper(cleaned);
    for (int i = 0; i < players.Count(); ++i)
    {
        const gc<Player*>& player = players.At(i);
        // Empty entries in the list are skipped.
        if (player && ToUpper(player->name) == wanted)
            return PlayerNameProblem::kTaken;
    }
    return PlayerNameProblem::kNone;
}
