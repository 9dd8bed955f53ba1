// Reading the words of a sound description.
#include "tools/hm-content/SoundParams.h"

#include <cstdlib>
#include <sstream>

namespace Sound
{

namespace
{

// The number must fill the whole text, so "1.5s" is refused, as are infinities and NaN.
bool ReadNumber(const std::string& text, double& value)
{
    // On an empty text strtod stops where it began, which is also the end, and the test below
    // would accept it as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

} // namespace

// Adds to what the object holds and clears nothing, so use a new Params for each layer. After the
// family name, flags and KEY=VALUE words may come in any order.
bool Params::Parse(const std::string& text, std::string& error)
{
    std::istringstream words(text);
    std::string word;
    while (words >> word)
    {
        if (mFamily.empty())
        {
            if (word.find('=') != std::string::npos)
            {
                error = "\"" + text + "\" does not start with a family name";
                return false;
            }
            mFamily = word;
            continue;
        }
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos)
        {
            mFlags.insert(word);
            continue;
        }
        // Split at the first equals sign; a later one belongs to the value.
        const std::string key = word.substr(0, eq);
        if (key.empty() || eq + 1 == word.size())
        {
            error = "\"" + word + "\" is not KEY=VALUE";
            return false;
        }
        // emplace keeps the first value and reports the clash. A repeated flag, by contrast, is
        // accepted.
        if (!mValues.emplace(key, word.substr(eq + 1)).second)
        {
            error = "\"" + key + "\" is given twice";
            return false;
        }
    }
    if (mFamily.empty())
    {
        error = "an empty sound description";
        return false;
    }
    return true;
}

// The key must be present, or at() throws. One bad piece, including the empty one after a trailing
// separator, spoils the whole list; an empty result therefore means a failure already noted in
// mBadValues.
std::vector<double> Params::Numbers(const std::string& key, char separator)
{
    // Marked before the value is checked, so that a bad value is not reported as an unknown
    // parameter too.
    mRead.insert(key);
    std::vector<double> out;
    const std::string& text = mValues.at(key);
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, start);
        double v = 0;
        if (!ReadNumber(text.substr(start, end == std::string::npos ? std::string::npos : end - start), v))
        {
            mBadValues.push_back(key + "=" + text);
            return {};
        }
        out.push_back(v);
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

// A bad value does not stop the caller: it is noted, the fallback is used, and the trouble
// surfaces in Problems.
double Params::Num(const std::string& key, double fallback)
{
    if (mValues.count(key) == 0)
        return fallback;
    const std::vector<double> v = Numbers(key, ',');
    if (v.size() != 1)
    {
        if (!v.empty())
            mBadValues.push_back(key + " takes one number");
        return fallback;
    }
    return v[0];
}

int Params::Int(const std::string& key, int fallback)
{
    // Rounds to the nearest whole number, so 2.6 becomes 3.
    return static_cast<int>(std::lround(Num(key, fallback)));
}

Synth::Contour Params::Curve(const std::string& key, const Synth::Contour& fallback)
{
    if (mValues.count(key) == 0)
        return fallback;
    Synth::Contour c{Numbers(key, '>')};
    return c.points.empty() ? fallback : c;
}

std::vector<double> Params::List(const std::string& key, const std::vector<double>& fallback)
{
    if (mValues.count(key) == 0)
        return fallback;
    std::vector<double> v = Numbers(key, ',');
    return v.empty() ? fallback : v;
}

std::string Params::Word(const std::string& key, const std::string& fallback)
{
    const auto it = mValues.find(key);
    if (it == mValues.end())
        return fallback;
    mRead.insert(key);
    return it->second;
}

bool Params::Flag(const std::string& key)
{
    if (mFlags.count(key) == 0)
        return false;
    mRead.insert(key);
    return true;
}

// Call this after the family routine has run: a key or flag counts as unknown if nothing has asked
// for it by then. Bad values come first, ahead of the unknown ones.
std::vector<std::string> Params::Problems() const
{
    std::vector<std::string> out = mBadValues;
    for (const auto& [key, value] : mValues)
        if (mRead.count(key) == 0)
            out.push_back("unknown parameter " + key + "=" + value);
    for (const std::string& flag : mFlags)
        if (mRead.count(flag) == 0)
            out.push_back("unknown word " + flag);
    return out;
}

// The spaces are part of the separator, so "a+b" stays one layer. An empty text gives one empty
// layer, which Parse then rejects.
std::vector<std::string> SplitLayers(const std::string& text)
{
    std::vector<std::string> layers;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t plus = text.find(" + ", start);
        layers.push_back(text.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos)
            return layers;
        start = plus + 3;
    }
}

} // namespace Sound
