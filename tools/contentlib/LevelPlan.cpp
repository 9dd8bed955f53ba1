// The level plan's and the hints' readers.
#include "tools/contentlib/LevelPlan.h"

#include "tools/contentlib/ContentTables.h"

#include <set>

namespace Content
{

namespace
{

// Empty pieces are dropped, so "a=1  b=2" with a doubled blank still gives two words, and an empty
// field gives an empty list, not one empty word.
std::vector<std::string> Words(const std::string& text, char separator)
{
    std::vector<std::string> words;
    for (const std::string& w : SplitWords(text, separator))
        if (!w.empty())
            words.push_back(w);
    return words;
}

// "name=value" with a plain name and a whole number.
bool ReadPair(const std::string& word, std::string& name, std::string& value, bool numberOnly)
{
    // The split is at the first "=", so "a=3" gives "a" and "3", and a further "=" stays in the
    // value, where the number check meets it. Both outputs are already set when a bad name or
    // number returns false, so use them only on true.
    const auto equals = word.find('=');
    if (equals == std::string::npos)
        return false;
    name = word.substr(0, equals);
    value = word.substr(equals + 1);
    int number = 0;
    return IsPlainName(name) && (!numberOnly || ToInt(value, number));
}

// "element:attribute=value,attribute=value", or a global row's attributes blank-separated.
bool ReadElement(const std::string& element, const std::vector<std::string>& pairs, PlanElement& out)
{
    // An element without attributes is refused. The pairs are added in the order given, because
    // the element keeps its attributes as written. After a false return the output may hold the
    // first pairs; the callers here then drop the element with the whole row.
    if (!IsPlainName(element) || pairs.empty())
        return false;
    out.name = element;
    for (const std::string& pair : pairs)
    {
        std::string name, value;
        if (!ReadPair(pair, name, value, true))
            return false;
        out.attributes.emplace_back(name, value);
    }
    return true;
}

bool ReadPoint(const std::string& text, int& x, int& y)
{
    // Exactly two whole numbers are wanted: "120,45" gives x 120 and y 45. The first may already
    // be stored when the second fails.
    const std::vector<std::string> parts = SplitWords(text, ',');
    return parts.size() == 2 && ToInt(parts[0], x) && ToInt(parts[1], y);
}

} // namespace

std::string LevelFileName(int number)
{
    // One zero is put before numbers below ten, so 7 gives "level07.xml" and 12 gives
    // "level12.xml". The number's range is the caller's concern.
    return std::string("properties\\level") + (number < 10 ? "0" : "") + std::to_string(number) + ".xml";
}

// Works in two passes: the rows are first collected in the order of the file, then placed by
// number, so the rows may stand in any order. The plan is cleared at the start and may be partly
// filled after a failure, so it counts only when the result is true.
bool LoadLevelPlan(const std::string& file, LevelPlan& plan, std::string& error)
{
    plan = LevelPlan();
    std::vector<PlanLevel> levels;
    const bool read = ForEachRow(
        file,
        "a global row (global, element, attributes), a level row (number, home, day, money, goals, "
        "needs, settings, teaches) or a bonus row (number, bonus, name)",
        error, [&](const std::vector<std::string>& r) {
            // Tested before the number is read, since the first field of a global row is a word
            // and would fail as a level number.
            if (r[0] == "global")
            {
                PlanElement element;
                if (r.size() != 3 || !ReadElement(r[1], Words(r[2], ' '), element))
                    return false;
                plan.globals.push_back(element);
                return true;
            }
            PlanLevel level;
            // This range check also guards the placing below, which uses the number less one as an
            // index.
            if (!ToInt(r[0], level.number) || level.number < 1 || level.number > kLevelCount)
                return false;
            // A bonus row ends here and keeps the record's defaults: background 1, day 0, no goals
            // and no needs.
            if (r.size() == 3 && r[1] == "bonus")
            {
                level.bonusGame = r[2];
                levels.push_back(level);
                return IsPlainName(level.bonusGame);
            }
            if (r.size() != 8 || !ToInt(r[1], level.background) || !ToInt(r[2], level.day) ||
                !ToInt(r[3], level.money))
                return false;
            // Goals have no "-" for none, unlike needs and settings: a lone "-" lacks the "=" and
            // refuses the row. The order of the goals is kept.
            for (const std::string& goal : Words(r[4], ' '))
            {
                std::string name, value;
                int target = 0;
                if (!ReadPair(goal, name, value, true) || !ToInt(value, target))
                    return false;
                level.goals.emplace_back(name, target);
            }
            // A need written twice is stored twice, as the repetition is the count.
            if (r[5] != "-")
                for (const std::string& need : Words(r[5], ' '))
                {
                    if (!IsPlainName(need))
                        return false;
                    level.needs.push_back(need);
                }
            // Each blank-separated setting is one element with comma-separated attributes:
            // "a:b=2,c=30" becomes element "a" with b 2 and c 30.
            if (r[6] != "-")
                for (const std::string& setting : Words(r[6], ' '))
                {
                    const auto colon = setting.find(':');
                    PlanElement element;
                    // The missing colon must be tested first: npos + 1 wraps to 0, and the whole
                    // word would then be taken as both the element and its attributes.
                    if (colon == std::string::npos ||
                        !ReadElement(setting.substr(0, colon), Words(setting.substr(colon + 1), ','),
                                     element))
                        return false;
                    level.settings.push_back(element);
                }
            level.teaches = r[7];
            levels.push_back(level);
            return true;
        });
    if (!read)
        return false;
    // Sized in full before the placing, so that level n always lands at index n - 1.
    plan.levels.resize(kLevelCount);
    std::set<int> seen;
    for (const PlanLevel& level : levels)
    {
        // The insertion fails for a number already seen, so a second row is reported and does not
        // silently replace the first.
        if (!seen.insert(level.number).second)
        {
            error = file + ": level " + std::to_string(level.number) + " is given twice";
            return false;
        }
        plan.levels[level.number - 1] = level;
    }
    // Every number was in range and unique up to here, so only gaps can remain; the lowest missing
    // level is the one reported.
    for (int n = 1; n <= kLevelCount; ++n)
        if (seen.count(n) == 0)
        {
            error = file + ": level " + std::to_string(n) + " is missing";
            return false;
        }
    return true;
}

// Hints are kept in the order of the file. A repeated id does not stop the reading but is
// remembered and reported at the end, with a message of its own in place of the one for a badly
// formed row.
bool LoadPlanHints(const std::string& file, std::vector<PlanHint>& hints, std::string& error)
{
    hints.clear();
    std::set<int> ids;
    // -1 can mean "none" because the row check refuses negative ids.
    int duplicate = -1;
    const bool read =
        ForEachRow(file, "id, teaches, first level, last level, window x,y, hand x,y, options, text", error,
                   [&](const std::vector<std::string>& r) {
                       PlanHint h;
                       // The teaches and text fields must not be empty, and the window's point is
                       // required; only the last level, the hand and the options may be "-".
                       if (r.size() != 8 || !ToInt(r[0], h.id) || h.id < 0 || !ToInt(r[2], h.first) ||
                           h.first < 1 || r[1].empty() || r[7].empty() || !ReadPoint(r[4], h.x, h.y))
                           return false;
                       // "-" leaves the last level at 0, which means no end. Otherwise it may
                       // equal the first level: 3 to 3 is a hint for one level, 3 to 2 is refused.
                       if (r[3] != "-" && (!ToInt(r[3], h.last) || h.last < h.first))
                           return false;
                       // The hand flag is set only along with a point that was read; without one,
                       // px and py stay at -1.
                       if (r[5] != "-")
                       {
                           if (!ReadPoint(r[5], h.px, h.py))
                               return false;
                           h.hand = true;
                       }
                       // Options may come in any order, as in "go,large". An unknown word refuses
                       // the row, so a misspelt option cannot pass unnoticed.
                       if (r[6] != "-")
                           for (const std::string& option : Words(r[6], ','))
                           {
                               if (option == "go")
                                   h.go = true;
                               else if (option == "click")
                                   h.click = true;
                               else if (option == "large")
                                   h.large = true;
                               else if (option == "flipx")
                                   h.flipX = true;
                               else if (option == "flipy")
                                   h.flipY = true;
                               else if (option == "later")
                                   h.later = true;
                               else
                                   return false;
                           }
                       h.teaches = r[1];
                       h.text = r[7];
                       if (!ids.insert(h.id).second)
                           duplicate = h.id;
                       hints.push_back(h);
                       return true;
                   });
    // A row that could not be read comes first: its error is left as it is. With several repeated
    // ids, the last one found is named.
    if (read && duplicate >= 0)
    {
        error = file + ": hint " + std::to_string(duplicate) + " is given twice";
        return false;
    }
    return read;
}

} // namespace Content
