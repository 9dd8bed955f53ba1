// The vehicle speeds, the spline tracks, the particle presets and the hints.
#include "engine/effects/NaturalCubicSpline.h"
#include "engine/effects/ParticlePreset.h"
#include "framework/files/PakInterface.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Common.h"
#include "game/data/StringTable.h"
#include "tools/hm-validate/HomesteadParts.h"
#include "tools/hm-validate/PakRead.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace Validate
{

namespace
{

// The vehicles in the order of their kinds, each bought after the one before.
constexpr const char* kVehicles[] = {"bike", "scooter", "motorcycle", "minitruck", "truck"};
// Must equal the number of names in kVehicles: it sizes the arrays in CheckVehicles and bounds the
// loops over the names.
constexpr int kVehicleCount = 5;
// A speed of -100 or less would stop the vehicle or drive it backwards.
constexpr int kSlowestSpeed = -100;

// The play screen, and what the tracks lead to.
constexpr double kScreenWidth = 800;
constexpr double kScreenHeight = 600;
// How near a hare track's last point lies to a planting place, and a trail's end to its target.
constexpr double kNearPlantingPlace = 80;
// The limits are inclusive. For a target at (100, 100), a last point at (103, 100) is 3 away and
// passes; (103, 103) is about 4.24 away and is reported.
constexpr double kNearTarget = 4;
// How far a keeper's control point may lie from a place it serves.
constexpr double kNearServedPlace = 90;
// Steps along a curve at which its points are tested, in pixels.
constexpr float kCurveStep = 2.0f;
// The messages in CheckTrack spell out this minimum and the next as digits, so a change here needs
// the same change there.
constexpr int kHarePoints = 4;
constexpr int kCurvePoints = 3;

// The borders count as on the screen: (0, 0) and (800, 600) are inside, (-1, 0) is not.
bool OnScreen(double x, double y)
{
    return x >= 0 && x <= kScreenWidth && y >= 0 && y <= kScreenHeight;
}

double Distance(double ax, double ay, double bx, double by)
{
    return std::hypot(ax - bx, ay - by);
}

// The form of a spline file, with the line of each control point: what the spline reader
// would skip or take otherwise is a fault here.
std::vector<int> LintSpline(const std::string& file, const Report& report)
{
    std::vector<int> pointLines;
    Vesk::XMLParser parser;
    if (!parser.OpenFile(file))
    {
        report(file + " cannot be opened");
        return pointLines;
    }
    bool sawRoot = false;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        if (e.mType != Vesk::XMLElement::TYPE_START)
            continue;
        const int line = parser.GetCurrentLineNum();
        const std::string name = Vesk::WStringToString(e.mValue);
        // A missing attribute reads as "?", so it fails the same tests as a badly written one and
        // needs no branch of its own.
        auto attribute = [&](const char* key) {
            const auto it = e.mAttributes.find(Vesk::StringToWString(key));
            return it == e.mAttributes.end() ? std::string("?") : Vesk::WStringToString(it->second);
        };
        if (!sawRoot)
        {
            sawRoot = true;
            if (name != "NaturalCubicSpline")
                report.At(file, line, "the root is \"" + name + "\", not \"NaturalCubicSpline\"");
            const std::string closed = attribute("isClosed");
            if (closed != "true" && closed != "false")
                report.At(file, line, "isClosed must be \"true\" or \"false\", not \"" + closed + "\"");
            int granularity = 0;
            // The order matters: the range is compared only after ToInt has filled granularity.
            // The message states the limits as digits, so it must follow the two constants.
            if (!IsWholeNumber(attribute("granularity")) ||
                !Content::ToInt(attribute("granularity"), granularity) ||
                granularity < kSplineMinGranularity || granularity > kSplineMaxGranularity)
                report.At(file, line, "granularity must be a whole number from 1 to 1000");
            continue;
        }
        if (name != "Point")
        {
            report.At(file, line, "\"" + name + "\" is no part of a spline");
            continue;
        }
        // Only whether the conversions succeed matters; the value is thrown away, since CheckTrack
        // takes the coordinates from the loaded spline.
        int v = 0;
        if (!IsWholeNumber(attribute("x")) || !IsWholeNumber(attribute("y")) ||
            !Content::ToInt(attribute("x"), v) || !Content::ToInt(attribute("y"), v))
            report.At(file, line, "a Point needs whole numbers x and y");
        // The reader takes a point that has both attributes, and skips one that lacks either.
        if (e.mAttributes.count(u"x") != 0 && e.mAttributes.count(u"y") != 0)
            pointLines.push_back(line);
    }
    // NextElement ends the loop both at the end of the file and on a parse error, so the two are
    // told apart here. The lines gathered up to the error are still returned.
    if (parser.HasFailed())
        report.At(file, parser.GetCurrentLineNum(),
                  "does not parse: " + Vesk::WStringToString(parser.GetErrorText()));
    return pointLines;
}

// Reports the form of the file first, then tests the loaded spline by one rule. "hare" and
// "inside" are handled by name, then the rule is looked up among those that serve places and those
// that have a target; each branch returns, so at most one applies.
void CheckTrack(const std::string& file, const std::string& rule, const Report& report)
{
    const std::vector<int> lines = LintSpline(file, report);
    NaturalCubicSpline spline;
    if (!spline.LoadFile(file))
        return; // said by the lint
    const int n = spline.GetPointCount();
    // Gives 0 in place of a line when the lint listed fewer points than the spline holds, which
    // keeps the lookup inside the vector.
    auto lineOf = [&](int i) { return i < static_cast<int>(lines.size()) ? lines[i] : 0; };
    if (rule == "hare")
    {
        if (n < kHarePoints)
        {
            report(file + ": a hare track needs at least 4 points, it has " + std::to_string(n));
            return;
        }
        const SplinePoint first = spline.GetPoint(0);
        if (OnScreen(first.x, first.y))
            report.At(file, lineOf(0), "point 0 must lie off the screen, where the hare comes in");
        // Starts at 1 because each point is compared with the one before it. Equal x is refused
        // too: for -40, 60, 60, point 2 is reported.
        for (int i = 1; i < n; ++i)
        {
            const SplinePoint p = spline.GetPoint(i), before = spline.GetPoint(i - 1);
            if (p.x <= before.x)
                report.At(
                    file, lineOf(i),
                    "x must rise along a hare track (a kicked hare falls back to the points left of it)");
            if (!OnScreen(p.x, p.y))
                report.At(file, lineOf(i), "only point 0 may lie off the screen");
        }
        const SplinePoint last = spline.GetPoint(n - 1);
        // Starts above any distance near the screen, so the first planting place replaces it. Only
        // the nearest place counts, and one exactly 80 pixels away is near enough.
        double nearest = 1e9;
        for (const auto& place : Content::kPlantingPlaces)
            nearest = std::min(nearest, Distance(last.x, last.y, place.x, place.y));
        if (nearest > kNearPlantingPlace)
            report.At(file, lineOf(n - 1), "the last point must lie beside the planting places");
        return;
    }
    // Comes before the rule is looked up, so every rule except "hare" needs these points, and the
    // accesses to the last point below are within range.
    if (n < kCurvePoints)
    {
        report(file + ": a track needs at least 3 points to be a curve, it has " + std::to_string(n));
        return;
    }
    if (rule == "inside")
    {
        // Walks the curve itself, because a spline can bulge past the border between control
        // points that all lie on the screen. A length of 7 is tested at 0, 2, 4 and 6. The first
        // point outside ends the check, so a track gives one message, not one for every step
        // beyond the border.
        for (float d = 0; d <= spline.GetLength(); d += kCurveStep)
        {
            const FPoint p = spline.GetPointAt(d);
            if (!OnScreen(p.x, p.y))
            {
                char where[96];
                std::snprintf(where, sizeof where, "the curve leaves the screen at (%.0f, %.0f)", p.x, p.y);
                report(file + ": " + where);
                return;
            }
        }
        return;
    }
    std::vector<Content::ServedPlace> served;
    if (Content::RuleServes(rule, served))
    {
        // The keeper walks straight from a control point to the work point of its target, so
        // each control point must lie near every place it serves.
        for (const Content::ServedPlace& place : served)
        {
            // Control points count from 0, so a track of 5 has 0 to 4. A missing one is reported
            // and skipped before GetPoint is asked for it, and the remaining places are still
            // checked.
            if (place.point >= n)
            {
                report(file + ": the track has no control point " + std::to_string(place.point));
                continue;
            }
            const SplinePoint p = spline.GetPoint(place.point);
            if (Distance(p.x, p.y, place.at.x, place.at.y) > kNearServedPlace)
                report.At(file, lineOf(place.point),
                          "control point " + std::to_string(place.point) + " must lie within " +
                              std::to_string(static_cast<int>(kNearServedPlace)) + " pixels of (" +
                              std::to_string(place.at.x) + ", " + std::to_string(place.at.y) + ")");
        }
        return;
    }
    Content::TrackPoint target;
    if (Content::RuleTarget(rule, target))
    {
        const SplinePoint last = spline.GetPoint(n - 1);
        if (Distance(last.x, last.y, target.x, target.y) > kNearTarget)
            report.At(file, lineOf(n - 1),
                      "the last point must be at (" + std::to_string(target.x) + ", " +
                          std::to_string(target.y) + ")");
        return;
    }
    // Reached only when no branch knew the rule, so a misspelled rule in the track table is
    // reported and does not pass as a track without faults.
    report("the track table has no rule \"" + rule + "\" for " + file);
}

} // namespace

// Reads the vehicle speeds by the speed loader's rules: start elements whose enclosing path is
// exactly "Bikes" (compared as written), their names lower-cased giving the kind (another name
// keeps the kind before it), attributes "inspeed" and "outspeed" in hundredths.
void CheckVehicles(const Report& report)
{
    const std::string file = Content::kVehicleFile;
    Vesk::XMLParser parser;
    if (!parser.OpenFile(file))
    {
        report(file + " cannot be opened");
        return;
    }
    // The speeds start without values; an entry may be read only where its hasIn or hasOut flag is
    // true.
    int in[kVehicleCount], out[kVehicleCount], lines[kVehicleCount] = {};
    bool hasIn[kVehicleCount] = {}, hasOut[kVehicleCount] = {};
    bool sawRoot = false;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        if (e.mType != Vesk::XMLElement::TYPE_START)
            continue;
        const int line = parser.GetCurrentLineNum();
        if (!sawRoot)
        {
            // A wrong root does not stop the reading, but the elements below it then fail the path
            // test. With a root "bikes", all five vehicles are also reported as lacking their
            // speeds.
            sawRoot = true;
            if (Vesk::WStringToString(e.mValue) != "Bikes")
                report.At(file, line,
                          "the root must be spelled \"Bikes\", not \"" + Vesk::WStringToString(e.mValue) +
                              "\" (the loader compares it as written)");
            continue;
        }
        if (Vesk::WStringToString(e.mSection) != "Bikes")
            continue;
        const std::string name = LowerName(e);
        int kind = -1;
        for (int k = 0; k < kVehicleCount; ++k)
            if (name == kVehicles[k])
                kind = k;
        if (kind < 0)
        {
            report.At(file, line,
                      "\"" + name + "\" is no vehicle (its speeds would go to the vehicle before)");
            continue;
        }
        // A vehicle listed twice keeps the line of its last element, and a later speed replaces
        // the earlier one.
        lines[kind] = line;
        for (const auto& [attribute, value] : LowerAttributes(e))
        {
            if (attribute != "inspeed" && attribute != "outspeed")
                continue;
            int speed = 0;
            // An unreadable speed leaves its flag false, so the vehicle is reported again below as
            // lacking a speed, and the comparison with its neighbours never uses the value.
            if (!IsWholeNumber(value) || !Content::ToInt(value, speed))
            {
                report.At(file, line, name + ": " + attribute + " \"" + value + "\" is no whole number");
                continue;
            }
            // A speed that is too low is reported but still stored, so the order of the vehicles
            // is checked as well. -99 passes and -100 does not.
            if (speed <= kSlowestSpeed)
                report.At(file, line, name + ": " + attribute + " " + value + " must be above -100");
            (attribute == "inspeed" ? in : out)[kind] = speed;
            (attribute == "inspeed" ? hasIn : hasOut)[kind] = true;
        }
    }
    if (parser.HasFailed())
        report.At(file, parser.GetCurrentLineNum(),
                  "does not parse: " + Vesk::WStringToString(parser.GetErrorText()));
    for (int k = 0; k < kVehicleCount; ++k)
    {
        if (!hasIn[k] || !hasOut[k])
        {
            report(file + ": " + kVehicles[k] + " needs both \"inspeed\" and \"outspeed\"");
            continue;
        }
        // Both speeds must rise strictly: after 10 and 20, the pair 15 and 20 is reported because
        // the second did not grow. The flags of the vehicle before come first, so its unset speeds
        // are never read; after an incomplete vehicle, the next has nothing to be compared with.
        if (k > 0 && hasIn[k - 1] && hasOut[k - 1] && (in[k] <= in[k - 1] || out[k] <= out[k - 1]))
            report.At(file, lines[k],
                      std::string(kVehicles[k]) + " is no quicker than the " + kVehicles[k - 1] +
                          " before it");
    }
}

void CheckTracks(const Content::HomesteadFiles& files, const Report& report)
{
    std::string error;
    std::vector<Content::TrackRule> tracks;
    // Without the table there are no tracks to go through, so its error is the only report.
    if (!Content::LoadTrackRules(files.trackFiles, tracks, error))
    {
        report(error);
        return;
    }
    for (const auto& track : tracks)
        CheckTrack(track.path, track.rule, report);
}

void CheckPresets(const Content::HomesteadFiles& files, int particleCels, const Report& report)
{
    std::vector<std::string> names;
    std::string error;
    if (!Content::ReadList(files.presetFiles, names, error))
    {
        report(error);
        return;
    }
    for (const std::string& name : names)
    {
        std::string bytes;
        if (!ReadWhole(name, bytes))
        {
            report(name + ": no particle preset");
            continue;
        }
        Ruv::ParticlePreset p;
        // The length is tested before Read, so bytes of another length never reach it.
        if (bytes.size() != Ruv::kParticlePresetSize ||
            !p.Read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        {
            report(name + ": " + std::to_string(bytes.size()) + " bytes, a preset holds " +
                   std::to_string(Ruv::kParticlePresetSize));
            continue;
        }
        // Reports without leaving the loop body, so one preset can collect several faults in a
        // single run.
        auto refuse = [&](const std::string& what) { report(name + ": " + what); };
        if (p.emission <= 0)
            refuse("it emits no particles");
        // Written as negated comparisons on purpose: the floats come from raw bytes and may be
        // NaN, for which every comparison is false. The negation refuses it, where "<= 0" would
        // let it through. The lifetime and colour tests do the same.
        if (!(p.particleLifeMin > 0) || !(p.particleLifeMax >= p.particleLifeMin))
            refuse("a particle's life must be above 0, the longest no shorter than the shortest");
        if (p.lifetime != Ruv::kParticleLifetimeForever && !(p.lifetime > 0))
            refuse("the system must emit for a while or for ever");
        // Cells count from 0: with 16 cels, 15 is the last that exists and 16 is refused.
        if (p.CellIndex() < 0 || p.CellIndex() >= particleCels)
            refuse("cell " + std::to_string(p.CellIndex()) + " is not in the particle image's " +
                   std::to_string(particleCels) + " cels (the whole image would be drawn)");
        if (p.BlendCode() != 0 && p.BlendCode() != Ruv::kParticleBlendAdditive)
            refuse("its blend code is neither normal nor additive");
        // Tests each channel separately, so two channels out of range give the same message twice.
        for (const Color& c : {p.colorStart, p.colorEnd})
            for (float v : {c.r, c.g, c.b, c.a})
                if (!(v >= 0.0f && v <= 1.0f))
                    refuse("its colours must lie in 0..1");
    }
}

void CheckHints(const Content::HomesteadFiles& files, const Report& report)
{
    std::vector<std::string> ids;
    std::string error;
    if (!Content::ReadList(files.hintIds, ids, error))
    {
        report(error);
        return;
    }
    const std::string file = "properties\\hints.xml";
    // An absent hints file is a notice on the standard output, not a report, and ends the check
    // before the string table is looked at. The file is opened here only to learn whether it
    // exists; the parser opens it again by name.
    PakFile* hints = PakFOpen(file.c_str(), "rb");
    if (hints == nullptr)
    {
        std::printf("hm-validate: %zu hints of the homestead wait for %s\n", ids.size(), file.c_str());
        return;
    }
    PakFClose(hints);
    std::set<int> listed;
    Vesk::XMLParser parser;
    parser.OpenFile(file);
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        if (e.mType != Vesk::XMLElement::TYPE_START || LowerSection(e) != "hints" || LowerName(e) != "hint")
            continue;
        const auto attributes = LowerAttributes(e);
        int id = 0;
        const auto it = attributes.find("id");
        // An entry without a numeric id is not listed. If the homestead needs that hint, it shows
        // up below as missing.
        if (it != attributes.end() && Content::ToInt(it->second, id))
            listed.insert(id);
    }
    if (parser.HasFailed())
        report.At(file, parser.GetCurrentLineNum(),
                  "does not parse: " + Vesk::WStringToString(parser.GetErrorText()));
    const StringTable strings(StringTable::kFileName);
    for (const std::string& text : ids)
    {
        int id = 0;
        if (!Content::ToInt(text, id))
        {
            report("the hint table lists \"" + text + "\", no number");
            continue;
        }
        // The hints file and the string table are tested independently, so a hint absent from both
        // gives two reports.
        if (listed.count(id) == 0)
            report(file + " has no hint " + text);
        if (strings.GetHint(id).id.empty())
            report("the string table has no \"HINT " + text + "\"");
    }
}

} // namespace Validate
