// Language names to UTF-8 locales.
#include "game/data/TextLocale.h"

#include <cctype>
#include <clocale>

namespace
{

// Turns the text that names a language into a list of UTF-8 locale names and sets the first one
// the C runtime accepts. SetLanguageLocale gets the list from Utf8LocaleCandidates, which trims
// the text, cuts off the code page, splits the rest at the underscore and has FindLanguage look
// the language part up in the table. An empty list means an unknown language and leaves the locale
// untouched. Nothing is kept between calls except the runtime's own LC_CTYPE setting, which holds
// for the whole process.
constexpr const char* kFallbackLocale = "C.UTF-8";

// A language by its English name, the original platform's three-letter abbreviations and its
// two-letter code, with the locale of its main country.
struct Language
{
    const char* name;
    // Slots a row leaves out are null pointers, so a loop over them has to test for null before
    // comparing.
    const char* abbreviations[4];
    // Has no code page, and its first two characters must be the language code: both the lookup
    // and the country override cut them out.
    const char* locale;
};
// Names and abbreviations must be in lower case, because the text is lowered before it is compared
// with them.
constexpr Language kLanguages[] = {
    {"english", {"enu", "eng", "ena", "enc"}, "en_US"},
    {"russian", {"rus"}, "ru_RU"},
    {"german", {"deu", "dea", "des"}, "de_DE"},
    {"french", {"fra", "frb", "frc", "frs"}, "fr_FR"},
    {"spanish", {"esp", "esm", "esn"}, "es_ES"},
    {"italian", {"ita", "its"}, "it_IT"},
    {"portuguese", {"ptg", "ptb"}, "pt_PT"},
    {"dutch", {"nld", "nlb"}, "nl_NL"},
    {"polish", {"plk"}, "pl_PL"},
    {"czech", {"csy"}, "cs_CZ"},
    {"slovak", {"sky"}, "sk_SK"},
    {"hungarian", {"hun"}, "hu_HU"},
    {"swedish", {"sve"}, "sv_SE"},
    {"danish", {"dan"}, "da_DK"},
    {"norwegian", {"nor", "non"}, "nb_NO"},
    {"finnish", {"fin"}, "fi_FI"},
    {"turkish", {"trk"}, "tr_TR"},
    {"greek", {"ell"}, "el_GR"},
    {"ukrainian", {"ukr"}, "uk_UA"},
    {"bulgarian", {"bgr"}, "bg_BG"},
    {"romanian", {"rom"}, "ro_RO"},
    {"japanese", {"jpn"}, "ja_JP"},
    {"korean", {"kor"}, "ko_KR"},
    {"chinese", {"chs", "cht"}, "zh_CN"},
};

std::string Lower(const std::string& text)
{
    std::string out;
    // The cast keeps bytes above 127 from reaching tolower as negative numbers, for which its
    // behaviour is undefined.
    for (char c : text)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool IsLetters(const std::string& text, std::size_t count)
{
    if (text.size() != count)
        return false;
    for (char c : text)
    {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The locale of the language named by its English name, abbreviation or two-letter code.
const char* FindLanguage(const std::string& language)
{
    for (const Language& entry : kLanguages)
    {
        if (language == entry.name || language == std::string(entry.locale, 2))
            return entry.locale;
        for (const char* abbreviation : entry.abbreviations)
        {
            if (abbreviation != nullptr && language == abbreviation)
                return entry.locale;
        }
    }
    return nullptr;
}

} // namespace

std::vector<std::string> Utf8LocaleCandidates(const std::string& text)
{
    // "language_country.codepage": the code page is replaced by UTF-8 in any case.
    std::string name = Trimmed(text);
    // Without a dot, find gives npos and substr keeps the whole name; "French_France.1252" becomes
    // "French_France".
    std::string base = name.substr(0, name.find('.'));
    std::string lowerBase = Lower(base);
    std::vector<std::string> candidates;
    if (lowerBase.empty() || lowerBase == "c" || lowerBase == "posix")
        return {kFallbackLocale};

    std::size_t underscore = base.find('_');
    std::string language = Lower(base.substr(0, underscore));
    std::string country = underscore == std::string::npos ? std::string() : base.substr(underscore + 1);
    const char* known = FindLanguage(language);
    // The empty list is the sign for an unknown language, unlike an empty text, which gives the
    // fallback locale.
    if (known == nullptr)
        return candidates;

    std::string locale = known;
    // A locale name with its own country ("pt_BR") keeps it; a country spelled out in words
    // ("French_Canada") is not mapped, and the language's main country is used.
    if (IsLetters(country, 2))
    {
        std::string upper;
        for (char c : country)
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // "de_at" becomes "de_AT", and the list is then de_AT.UTF-8, de_AT.utf8, de_DE.UTF-8,
        // de_DE.utf8, C.UTF-8.
        locale = std::string(known, 2) + "_" + upper;
    }
    candidates.push_back(locale + ".UTF-8");
    candidates.push_back(locale + ".utf8");
    if (locale != known)
    {
        candidates.push_back(std::string(known) + ".UTF-8");
        candidates.push_back(std::string(known) + ".utf8");
    }
    candidates.push_back(kFallbackLocale);
    return candidates;
}

std::string SetLanguageLocale(const std::string& language)
{
    std::vector<std::string> candidates = Utf8LocaleCandidates(language);
    if (candidates.empty())
        return std::string();
    for (const std::string& locale : candidates)
    {
        // A refused name returns null and changes nothing, so the tries can simply follow each
        // other. Only LC_CTYPE is set, which leaves number formatting such as the decimal point
        // alone.
        if (std::setlocale(LC_CTYPE, locale.c_str()) != nullptr)
            return locale;
    }
    // A null name only asks for the current locale.
    const char* unchanged = std::setlocale(LC_CTYPE, nullptr);
    return unchanged != nullptr ? unchanged : kFallbackLocale;
}
