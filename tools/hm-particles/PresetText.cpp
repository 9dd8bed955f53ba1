// Reading and writing the readable form of particle presets.
#include "tools/hm-particles/PresetText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <vector>

namespace PresetText
{

namespace
{

using Values = std::vector<std::string>;

// The largest cell index a sprite word can hold as a non-negative signed byte, and the most
// particles per second a description may ask for.
constexpr int kMaxCell = 127;
constexpr long kMaxRate = 1000000;
constexpr int kHexRgb = 6;
constexpr int kHexRgba = 8;
// Angles beyond this many degrees are written in radians, never as long rows of digits.
constexpr double kMaxPlainDegrees = 1e9;

// A setting's reader fails by throwing its message.
struct Refusal
{
    std::string message;
};

// The exception ends in Parse, which puts the line number and the setting's name before the
// message, so callers give neither. Being noreturn, it can also close a function such as YesNo
// that has no value left to return.
[[noreturn]] void Refuse(const std::string& message)
{
    throw Refusal{message};
}

// Both bounds are inclusive. Readers call this, directly or through a helper, before they index v,
// since a line such as "rate =" hands them an empty list.
void ExpectCount(const Values& v, std::size_t low, std::size_t high)
{
    if (v.size() < low || v.size() > high)
    {
        Refuse(low == high ? "expects " + std::to_string(low) + " value(s)"
                           : "expects " + std::to_string(low) + " to " + std::to_string(high) + " values");
    }
}

// The whole token has to be used up, so "1.5x" is refused. from_chars ignores the locale, but it
// does accept "inf" and "nan", which is why the result is also tested for being finite. A number
// too large for a double comes back as an error and gets the same message.
double ParseDouble(const std::string& token)
{
    double value = 0.0;
    const char* end = token.data() + token.size();
    auto [stop, error] = std::from_chars(token.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        Refuse("\"" + token + "\" is not a number");
    return value;
}

// The limit is tested before the cast, because converting a double outside float's range is
// undefined; 1e39 is refused here. The token serves only the message, as the value may already
// have been converted from degrees.
float ToFloat(double value, const std::string& token)
{
    if (std::fabs(value) > std::numeric_limits<float>::max())
        Refuse("\"" + token + "\" is too large");
    return static_cast<float>(value);
}

float Number(const std::string& token)
{
    return ToFloat(ParseDouble(token), token);
}

// Degrees, or radians with the suffix "rad" ("deg" is accepted too).
float Angle(const std::string& token)
{
    // The token must be longer than the suffix, so a bare "rad" is not cut down to nothing but
    // goes on whole to ParseDouble, which refuses it.
    auto endsWith = [&token](const std::string& suffix) {
        return token.size() > suffix.size() &&
               token.compare(token.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith("rad"))
        return Number(token.substr(0, token.size() - 3));
    std::string degrees = endsWith("deg") ? token.substr(0, token.size() - 3) : token;
    // The conversion is done in double and rounded to float once. FormatAngle tests its texts with
    // this same expression, so the two have to change together, or a dumped angle may read back as
    // a different float.
    return ToFloat(ParseDouble(degrees) * std::numbers::pi / 180.0, token);
}

// Parsing into a long lets a value beyond int be compared with the limits before the cast, so high
// must itself fit an int. "2.5" is refused because parsing stops at the point.
int Integer(const std::string& token, long low, long high)
{
    long value = 0;
    const char* end = token.data() + token.size();
    auto [stop, error] = std::from_chars(token.data(), end, value);
    if (error != std::errc() || stop != end)
        Refuse("\"" + token + "\" is not a whole number");
    if (value < low || value > high)
        Refuse(token + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return static_cast<int>(value);
}

// The limits apply after rounding to float, so 1.00000001 becomes exactly 1 and is accepted.
float Fraction(const std::string& token)
{
    float value = Number(token);
    if (value < 0.0f || value > 1.0f)
        Refuse(token + " is outside 0..1");
    return value;
}

bool YesNo(const std::string& token)
{
    if (token == "yes" || token == "true")
        return true;
    if (token == "no" || token == "false")
        return false;
    Refuse("\"" + token + "\" is neither yes nor no");
}

// One value for both ends, or the two; the first may not exceed the second.
void Range(const Values& v, float& low, float& high, float (*convert)(const std::string&))
{
    ExpectCount(v, 1, 2);
    // Both ends are converted and compared before either output is written, so a refusal leaves
    // low and high as they were.
    float a = convert(v[0]);
    float b = v.size() == 2 ? convert(v[1]) : a;
    if (a > b)
        Refuse("the minimum is above the maximum");
    low = a;
    high = b;
}

// A birth value and an optional death value (the same when left out), in any order.
void BirthDeath(const Values& v, float& birth, float& death, float (*convert)(const std::string&))
{
    ExpectCount(v, 1, 2);
    birth = convert(v[0]);
    death = v.size() == 2 ? convert(v[1]) : birth;
}

Color ParseColor(const Values& v)
{
    ExpectCount(v, 1, 4);
    if (v.size() == 1)
    {
        const std::string& hex = v[0];
        unsigned long bits = 0;
        // No prefix is accepted: "0x" stops the parse at the x, and a '#' never gets this far
        // because Parse cuts the line there. The length is tested as well, since "FF" alone would
        // parse as a number.
        auto [stop, error] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
        bool whole = error == std::errc() && stop == hex.data() + hex.size();
        if (!whole || (hex.size() != kHexRgb && hex.size() != kHexRgba))
            Refuse("a colour is 3 or 4 numbers 0..1, or RRGGBB or RRGGBBAA in hexadecimal");
        // Six digits get an alpha of FF, so that one set of shifts serves both lengths: FF8000
        // becomes FF8000FF, which gives red 1, green 128/255 or about 0.502, blue 0 and alpha 1.
        if (hex.size() == kHexRgb)
            bits = bits << 8 | 0xFFu;
        auto channel = [bits](int shift) { return static_cast<float>((bits >> shift) & 0xFFu) / 255.0f; };
        return Color(channel(24), channel(16), channel(8), channel(0));
    }
    if (v.size() == 2)
        Refuse("a colour is 3 or 4 numbers 0..1, or RRGGBB or RRGGBBAA in hexadecimal");
    Color c(Fraction(v[0]), Fraction(v[1]), Fraction(v[2]), 1.0f);
    if (v.size() == 4)
        c.a = Fraction(v[3]);
    return c;
}

// What the description sets; the record fills from it at the end.
struct Description
{
    // The cell and the blend are kept outside the preset because SetSprite takes them together,
    // while their lines may come in either order or be left out. Left out, they mean cell 0 and
    // normal blending.
    Ruv::ParticlePreset preset;
    int cell = 0;
    int blend = 0;
};

using Reader = std::function<void(Description&, const Values&)>;

// Built on the first call and shared by later ones. The keys are the names that Format writes, so
// a setting added or renamed here needs the same change there, or a dump will lose it or no longer
// be understood.
const std::map<std::string, Reader>& Readers()
{
    static const std::map<std::string, Reader> readers = {
        {"cell",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             d.cell = Integer(v[0], 0, kMaxCell);
         }},
        {"blend",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             if (v[0] == "additive")
                 d.blend = Ruv::kParticleBlendAdditive;
             else if (v[0] == "normal")
                 d.blend = 0;
             else
                 Refuse("\"" + v[0] + "\" is neither normal nor additive");
         }},
        {"rate",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             d.preset.emission = Integer(v[0], 0, kMaxRate);
         }},
        {"lifetime",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             // The word is handled first and returns, so the marker constant never meets the test
             // for negative numbers. Format looks for the same constant to write the word again.
             if (v[0] == "forever")
             {
                 d.preset.lifetime = Ruv::kParticleLifetimeForever;
                 return;
             }
             d.preset.lifetime = Number(v[0]);
             // A refused value has already been stored in d, which does not matter: Parse returns
             // without copying d to the caller's preset. Other readers here rely on the same.
             if (d.preset.lifetime < 0.0f)
                 Refuse("a lifetime is 0 or more seconds, or forever");
         }},
        {"life",
         [](Description& d, const Values& v) {
             // Checking the minimum afterwards covers both ends, as Range has made sure that the
             // maximum is not below it.
             Range(v, d.preset.particleLifeMin, d.preset.particleLifeMax, Number);
             // A particle without life would divide its fades by zero.
             if (!(d.preset.particleLifeMin > 0.0f))
                 Refuse("a particle lives more than 0 seconds");
         }},
        {"direction",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             // The angle is stored in radians and not reduced to one turn, so 450 stays more than
             // a full circle, and negative angles are accepted.
             d.preset.direction = Angle(v[0]);
         }},
        {"spread",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             d.preset.spread = Angle(v[0]);
             if (d.preset.spread < 0.0f)
                 Refuse("a spread is not negative");
         }},
        {"relative",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             d.preset.relative = YesNo(v[0]);
         }},
        {"speed",
         [](Description& d, const Values& v) { Range(v, d.preset.speedMin, d.preset.speedMax, Number); }},
        {"gravity",
         [](Description& d, const Values& v) { Range(v, d.preset.gravityMin, d.preset.gravityMax, Number); }},
        {"radial",
         [](Description& d, const Values& v) {
             Range(v, d.preset.radialAccelMin, d.preset.radialAccelMax, Number);
         }},
        {"tangential",
         [](Description& d, const Values& v) {
             Range(v, d.preset.tangentialAccelMin, d.preset.tangentialAccelMax, Number);
         }},
        {"size", [](Description& d,
                    const Values& v) { BirthDeath(v, d.preset.sizeStart, d.preset.sizeEnd, Number); }},
        {"size-variation",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             d.preset.sizeVar = Fraction(v[0]);
         }},
        {"spin",
         [](Description& d, const Values& v) { BirthDeath(v, d.preset.spinStart, d.preset.spinEnd, Angle); }},
        {"spin-variation",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             d.preset.spinVar = Fraction(v[0]);
         }},
        {"color-birth", [](Description& d, const Values& v) { d.preset.colorStart = ParseColor(v); }},
        {"color-death", [](Description& d, const Values& v) { d.preset.colorEnd = ParseColor(v); }},
        {"color-variation",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             d.preset.colorVar = Fraction(v[0]);
         }},
        {"alpha-variation",
         [](Description& d, const Values& v) {
             ExpectCount(v, 1, 1);
             d.preset.alphaVar = Fraction(v[0]);
         }},
    };
    return readers;
}

// The '\r' matters for descriptions with Windows line ends, because getline removes only the '\n'.
// Text of nothing but spaces gives an empty string, which Parse skips as a blank line.
std::string Trim(const std::string& s)
{
    const char* space = " \t\r\n";
    std::size_t first = s.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// The shortest text that reads back as the same float.
std::string Shortest(float value)
{
    char buffer[64];
    // Without a format or precision, to_chars picks the fewest digits that still identify the
    // float: 0.1f gives "0.1", not "0.100000001". Such a text fits easily in 64 characters, so the
    // error is not examined. No terminator is written, hence the string built from two pointers.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::string(buffer, end);
}

// The shorter of the angle's exact texts in degrees and in radians ("90", "1.5rad").
std::string FormatAngle(float radians)
{
    std::string inRadians = Shortest(radians) + "rad";
    double degrees = static_cast<double>(radians) * 180.0 / std::numbers::pi;
    // Written as a negated "less than" so that a NaN takes this way out too. The limit also keeps
    // the text below within its buffer: a sign, at most 10 digits, a point and 17 decimals.
    if (!(std::fabs(degrees) < kMaxPlainDegrees))
        return inRadians;
    // Decimals are added one at a time, so the first text that reads back as the same float is the
    // shortest in degrees. The float nearest to a right angle is about 90.0000025 degrees, yet
    // "90" already reads back to it. For 1.5 radians it takes "85.94367", which is longer than
    // "1.5rad", so the radians win; a tie goes to degrees.
    for (int decimals = 0; decimals <= std::numeric_limits<double>::max_digits10; ++decimals)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, degrees);
        std::string text(buffer);
        if (static_cast<float>(std::strtod(buffer, nullptr) * std::numbers::pi / 180.0) == radians)
            return text.size() <= inRadians.size() ? text : inRadians;
    }
    return inRadians;
}

// Four numbers are written rather than hexadecimal, since a channel need not be a multiple of
// 1/255 and would then change when read back.
std::string FormatColor(const Color& c)
{
    return Shortest(c.r) + " " + Shortest(c.g) + " " + Shortest(c.b) + " " + Shortest(c.a);
}

} // namespace

// Stops at the first fault with its message in error. Everything is gathered in a local
// Description, so the caller's preset is changed only when the whole text is accepted.
bool Parse(const std::string& text, Ruv::ParticlePreset& preset, std::string& error)
{
    Description d;
    // These are the values for settings the text leaves out: an endless lifetime, size 1 and
    // white. Others that are not required keep what a new ParticlePreset holds.
    d.preset.lifetime = Ruv::kParticleLifetimeForever;
    d.preset.sizeStart = d.preset.sizeEnd = 1.0f;
    d.preset.colorStart = d.preset.colorEnd = Color::White;

    std::set<std::string> seen;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Counted before blank and comment lines are skipped, so that the number in a message
        // matches the one an editor shows.
        ++number;
        std::string where = "line " + std::to_string(number) + ": ";
        // The comment goes before the search for '=', so one inside a comment is not taken for a
        // setting.
        std::size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        line = Trim(line);
        if (line.empty())
            continue;
        // The line splits at its first '='. A second one stays among the values, where the
        // setting's reader refuses it.
        std::size_t equals = line.find('=');
        if (equals == std::string::npos)
        {
            error = where + "expected \"name = value\"";
            return false;
        }
        std::string name = Trim(line.substr(0, equals));
        auto reader = Readers().find(name);
        if (reader == Readers().end())
        {
            error = where + "unknown setting \"" + name + "\"";
            return false;
        }
        // Only known names get this far, and a repeated one is refused instead of replacing the
        // earlier value. The set also serves the check for required settings after the loop.
        if (!seen.insert(name).second)
        {
            error = where + "\"" + name + "\" is set twice";
            return false;
        }
        Values values;
        std::istringstream tokens(line.substr(equals + 1));
        for (std::string token; tokens >> token;)
            values.push_back(token);
        try
        {
            reader->second(d, values);
        }
        catch (const Refusal& refusal)
        {
            error = where + name + ": " + refusal.message;
            return false;
        }
    }
    // Only the presence of the line counts, so "rate = 0" is enough. The message names no line, as
    // there is none to point to.
    for (const char* required : {"rate", "life"})
    {
        if (seen.count(required) == 0)
        {
            error = std::string("\"") + required + "\" is missing";
            return false;
        }
    }
    // This waits until all lines are read, because only then are both the cell and the blend
    // final.
    d.preset.SetSprite(d.cell, d.blend);
    preset = d.preset;
    return true;
}

// Writes the settings under the names that Parse knows, one to a line, with numbers in a form that
// keeps the exact float. The order is for the reader only, as Parse takes the lines in any order.
std::string Format(const Ruv::ParticlePreset& p)
{
    std::ostringstream out;
    out << "cell = " << p.CellIndex() << "\n";
    // Any blend code other than the additive one is written as normal.
    out << "blend = " << (p.BlendCode() == Ruv::kParticleBlendAdditive ? "additive" : "normal") << "\n";
    out << "rate = " << p.emission << "\n";
    if (p.lifetime == Ruv::kParticleLifetimeForever)
        out << "lifetime = forever\n";
    else
        out << "lifetime = " << Shortest(p.lifetime) << "\n";
    // Ranges and pairs of birth and death values are written with both numbers even when they are
    // equal, so "life = 5" comes back as "life = 5 5", which means the same to Parse.
    out << "life = " << Shortest(p.particleLifeMin) << " " << Shortest(p.particleLifeMax) << "\n";
    out << "direction = " << FormatAngle(p.direction) << "\n";
    out << "spread = " << FormatAngle(p.spread) << "\n";
    out << "relative = " << (p.relative ? "yes" : "no") << "\n";
    out << "speed = " << Shortest(p.speedMin) << " " << Shortest(p.speedMax) << "\n";
    out << "gravity = " << Shortest(p.gravityMin) << " " << Shortest(p.gravityMax) << "\n";
    out << "radial = " << Shortest(p.radialAccelMin) << " " << Shortest(p.radialAccelMax) << "\n";
    out << "tangential = " << Shortest(p.tangentialAccelMin) << " " << Shortest(p.tangentialAccelMax) << "\n";
    out << "size = " << Shortest(p.sizeStart) << " " << Shortest(p.sizeEnd) << "\n";
    out << "size-variation = " << Shortest(p.sizeVar) << "\n";
    out << "spin = " << FormatAngle(p.spinStart) << " " << FormatAngle(p.spinEnd) << "\n";
    out << "spin-variation = " << Shortest(p.spinVar) << "\n";
    out << "color-birth = " << FormatColor(p.colorStart) << "\n";
    out << "color-death = " << FormatColor(p.colorEnd) << "\n";
    out << "color-variation = " << Shortest(p.colorVar) << "\n";
    out << "alpha-variation = " << Shortest(p.alphaVar) << "\n";
    return out.str();
}

} // namespace PresetText
