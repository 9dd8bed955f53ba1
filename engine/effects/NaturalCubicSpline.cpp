// The natural cubic spline: solving, sampling, arc-length queries, debug drawing and its file.
#include "engine/effects/NaturalCubicSpline.h"

#include "engine/core/String.h"
#include "framework/files/XMLParser.h"
#include "framework/files/XMLWriter.h"
#include "graphics/draw/Graphics.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{

// A curve needs this many control points; with fewer there is nothing to solve.
constexpr int kMinCurvePoints = 3;
constexpr int kControlPointSize = 4;
const Vesk::Color kControlPointColor(170, 255, 170, 255);
const Vesk::Color kCurveColor(170, 170, 255, 255);

const String kSplineElement = u"NaturalCubicSpline";
const String kPointElement = u"Point";
const String kTrue = u"true";

double Distance(const FPoint& a, const FPoint& b)
{
    double dx = a.x - b.x;
    double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Truncation toward zero, held inside the int range (a value that is not a number gives 0), so
// that a curve overshooting huge control points still converts safely.
int TruncateToInt(double v)
{
    // Only a value that is not a number differs from itself; casting it, or a double beyond the
    // int range, to int is undefined behaviour.
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The leading decimal number of the text after optional white space and a sign; 0 when there
// is none. Values beyond the int range are held at its ends.
int LeadingInt(const String& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    std::int64_t value = 0;
    // One above the largest int, so that -2147483648 survives the sign change exactly; without a
    // minus the value is lowered to 2147483647 at the end.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    {
        value = value * 10 + (text[i] - u'0');
        // Holding the value after each digit keeps the next multiplication by ten far inside 64
        // bits, however long the run of digits is.
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

bool Drawable(double x, double y)
{
    return std::fabs(x) <= kSplineMaxCoordinate && std::fabs(y) <= kSplineMaxCoordinate;
}

const String* FindAttribute(const Vesk::XMLElement& element, const String& name)
{
    auto it = element.mAttributes.find(name);
    return it == element.mAttributes.end() ? nullptr : &it->second;
}

// What a spline file holds, gathered before anything of the spline changes.
struct SplineFile
{
    int granularity;
    bool closed;
    std::vector<SplinePoint> points;

    // A missing attribute leaves its field as it was, which lets LoadXml start from the spline's
    // present settings. Any isClosed text other than exactly "true" means open.
    void ReadAttributes(const Vesk::XMLElement& element)
    {
        if (const String* g = FindAttribute(element, u"granularity"))
            granularity = LeadingInt(*g);
        if (const String* c = FindAttribute(element, u"isClosed"))
            closed = *c == kTrue;
    }

    // A granularity outside its range, or a curve too large to sample, marks a damaged file.
    bool Acceptable() const
    {
        if (granularity < kSplineMinGranularity || granularity > kSplineMaxGranularity)
            return false;
        for (const SplinePoint& p : points)
        {
            if (!Drawable(p.x, p.y))
                return false;
        }
        // Counted in 64 bits so the product cannot overflow. A closed curve has one segment per
        // point, an open one has one fewer: four points at granularity 20 give 4 * 20 + 1 = 81
        // samples closed and 61 open.
        auto n = static_cast<std::int64_t>(points.size());
        std::int64_t segments = n < kMinCurvePoints ? 0 : (closed ? n : n - 1);
        return n <= kSplineMaxFileSamples && segments * granularity + 1 <= kSplineMaxFileSamples;
    }
};

// The cubic of each segment from value i to value i + 1 with the derivatives D at its ends.
void AppendSegments(const List<float>& values, const std::vector<float>& D, List<SplineCubic>& out)
{
    for (int i = 0; i + 1 < values.Count(); ++i)
    {
        float x0 = values.At(i);
        float x1 = values.At(i + 1);
        // Constant term first. At t = 1 the four terms add up to x1 and the slope comes to D[i +
        // 1], so neighbouring segments meet in both value and slope.
        out.Add(SplineCubic{x0, D[i], 3.0f * (x1 - x0) - 2.0f * D[i] - D[i + 1],
                            2.0f * (x0 - x1) + D[i] + D[i + 1]});
    }
}

} // namespace

void NaturalCubicSpline::SolveOpen(const List<float>& values, List<SplineCubic>& out)
{
    out.Clear();
    int count = values.Count();
    if (count < kMinCurvePoints)
        return;
    auto x = [&values](int i) { return values.At(i); };
    int n = count - 1;
    std::vector<float> w(static_cast<std::size_t>(count));
    std::vector<float> v(static_cast<std::size_t>(count));
    std::vector<float> D(static_cast<std::size_t>(count));
    // The tridiagonal system of the natural end conditions: diagonal 2, 4, ..., 4, 2 and
    // neighbours 1, by forward elimination and back substitution.
    w[0] = 0.5f;
    // Each w stays between 0 and 0.5, so the divisors here never fall below 3.5 and need no check
    // for zero.
    for (int i = 1; i < n; ++i)
        w[i] = 1.0f / (4.0f - w[i - 1]);
    w[n] = 1.0f / (2.0f - w[n - 1]);
    v[0] = 3.0f * (x(1) - x(0)) * w[0];
    for (int i = 1; i < n; ++i)
        v[i] = (3.0f * (x(i + 1) - x(i - 1)) - v[i - 1]) * w[i];
    v[n] = (3.0f * (x(n) - x(n - 1)) - v[n - 1]) * w[n];
    D[n] = v[n];
    // Runs backwards because each slope needs the next one. For the values 0, 1, 0 the factors w
    // are 0.5, 0.286, 0.583, the v are 1.5, -0.429, -1.5, and the slopes come out as 1.5, 0, -1.5.
    for (int i = n - 1; i >= 0; --i)
        D[i] = v[i] - w[i] * D[i + 1];
    AppendSegments(values, D, out);
}

void NaturalCubicSpline::SolveClosed(const List<float>& values, List<SplineCubic>& out)
{
    out.Clear();
    int count = values.Count();
    if (count < kMinCurvePoints)
        return;
    auto x = [&values](int i) { return values.At(i); };
    int n = count - 1;
    std::vector<float> p(static_cast<std::size_t>(count));
    std::vector<float> q(static_cast<std::size_t>(count));
    std::vector<float> r(static_cast<std::size_t>(count));
    std::vector<float> D(static_cast<std::size_t>(count));
    // The cyclic system (diagonal 4, neighbours 1, wrapping around): elimination that carries
    // the wrapped-around column in q and the last row in H, F and G.
    p[1] = q[1] = 0.25f;
    r[0] = 0.75f * (x(1) - x(n));
    float H = 4.0f;
    float F = 3.0f * (x(0) - x(n - 1));
    float G = 1.0f;
    // Each pass removes one unknown from the last row: H is that row's diagonal, F its right-hand
    // side and G what is left of its wrapped-around entry. The column entry q changes sign and
    // shrinks with each pass.
    for (int k = 1; k < n; ++k)
    {
        float z = 1.0f / (4.0f - p[k]);
        p[k + 1] = z;
        q[k + 1] = -z * q[k];
        r[k] = z * (3.0f * (x(k + 1) - x(k - 1)) - r[k - 1]);
        H = H - G * q[k];
        F = F - G * r[k - 1];
        G = -p[k] * G;
    }
    // In row n - 1 the ordinary neighbour and the wrapped-around column fall on the same unknown,
    // D[n], hence the sums of p[n] and q[n].
    H = H - (G + 1.0f) * (p[n] + q[n]);
    r[n] = F - (G + 1.0f) * r[n - 1];
    D[n] = r[n] / H;
    D[n - 1] = r[n - 1] - (p[n] + q[n]) * D[n];
    // The last two slopes are already known. For the closed values 0, 3, 0 the steps give H = 3.6,
    // r[n] = -10.8 and the slopes 3, 0, -3.
    for (int k = n - 2; k >= 0; --k)
        D[k] = r[k] - p[k + 1] * D[k + 1] - q[k + 1] * D[n];
    AppendSegments(values, D, out);
    out.Add(SplineCubic{x(n), D[n], 3.0f * (x(0) - x(n)) - 2.0f * D[n] - D[0],
                        2.0f * (x(n) - x(0)) + D[n] + D[0]});
}

// Projects the point onto the line through a and b, as a fraction of the way from a to b. The
// result is not held to 0..1: with a = (0, 0) and b = (10, 0), a px of 15 gives 1.5.
float NaturalCubicSpline::SegmentParameter(const FPoint& a, const FPoint& b, int px, int py)
{
    auto ax = static_cast<float>(a.x);
    auto ay = static_cast<float>(a.y);
    float dx = static_cast<float>(b.x) - ax;
    float dy = static_cast<float>(b.y) - ay;
    float squared = dx * dx + dy * dy;
    // A chord of no length projects every point onto its start.
    if (squared == 0.0f)
        return 0.0f;
    return ((static_cast<float>(px) - ax) * dx + (static_cast<float>(py) - ay) * dy) / squared;
}

float NaturalCubicSpline::ClosestPointOnSegment(const FPoint& a, const FPoint& b, int px, int py)
{
    float t = SegmentParameter(a, b, px, py);
    auto ax = static_cast<float>(a.x);
    auto ay = static_cast<float>(a.y);
    float qx = ax + t * (static_cast<float>(b.x) - ax);
    float qy = ay + t * (static_cast<float>(b.y) - ay);
    float dx = static_cast<float>(px) - qx;
    float dy = static_cast<float>(py) - qy;
    return std::sqrt(dx * dx + dy * dy);
}

void NaturalCubicSpline::DebugDraw(Vesk::Graphics* g)
{
    if (g == nullptr)
        return;
    g->SetColor(kControlPointColor);
    for (int i = 0; i < points.Count(); ++i)
        DrawControlPoint(g, i, kControlPointSize);
    g->SetColor(kCurveColor);
    if (samples.Count() > 2)
    {
        for (int s = 0; s < GetSegmentCount(); ++s)
            DrawSegment(g, s);
        return;
    }
    for (int i = 1; i < points.Count(); ++i)
    {
        const SplinePoint& a = points.At(i);
        const SplinePoint& b = points.At(i - 1);
        if (Drawable(a.x, a.y) && Drawable(b.x, b.y))
            g->DrawLineSmooth(a.x, a.y, b.x, b.y);
    }
}

void NaturalCubicSpline::DrawControlPoint(Vesk::Graphics* g, int index, int size)
{
    if (g == nullptr || index < 0 || index >= points.Count())
        return;
    const SplinePoint& p = points.At(index);
    // Far beyond any screen the framework's positions would leave the int range.
    if (!Drawable(p.x, p.y) || size < 0 || size > kSplineMaxCoordinate)
        return;
    g->FillRect(p.x - size / 2, p.y - size / 2, size, size);
}

void NaturalCubicSpline::DrawSegment(Vesk::Graphics* g, int segment)
{
    if (g == nullptr || segment < 0 || segment >= GetSegmentCount())
        return;
    // Segment s covers samples granularity * s to granularity * (s + 1), sharing its end samples
    // with its neighbours; at granularity 20, segment 2 runs from sample 40 to 60.
    for (int j = 0; j < granularity; ++j)
    {
        const FPoint& to = samples.At(granularity * segment + j + 1);
        const FPoint& from = samples.At(granularity * segment + j);
        if (!Drawable(to.x, to.y) || !Drawable(from.x, from.y))
            continue;
        g->DrawLineSmooth(TruncateToInt(to.x), TruncateToInt(to.y), TruncateToInt(from.x),
                          TruncateToInt(from.y));
    }
}

// points, xValues and yValues are parallel lists: an edit must change all three at the same index
// and then call Rebuild, or the cubics no longer match the points.
void NaturalCubicSpline::AddPoint(int x, int y)
{
    points.Add(SplinePoint{x, y});
    xValues.Add(static_cast<float>(x));
    yValues.Add(static_cast<float>(y));
    Rebuild();
}

// Recomputes what is derived from the control points: cubics, samples, segment lengths and the
// total length. A change of points, closed flag or granularity has to end here, because other
// methods index the samples by granularity.
void NaturalCubicSpline::Rebuild()
{
    if (isClosed)
    {
        SolveClosed(xValues, xCubics);
        SolveClosed(yValues, yCubics);
    }
    else
    {
        SolveOpen(xValues, xCubics);
        SolveOpen(yValues, yCubics);
    }
    samples.Clear();
    segmentLengths.Clear();
    if (xCubics.Count() > 0 && yCubics.Count() == xCubics.Count())
    {
        // The starting sample is added once; each segment then adds only its samples for t above
        // 0, so a shared end is not stored twice. Two segments at granularity 20 give 41 samples.
        samples.Add(FPoint(xCubics.At(0).Eval(0.0f), yCubics.At(0).Eval(0.0f)));
        for (int s = 0; s < xCubics.Count(); ++s)
        {
            float& segmentLength = segmentLengths.Add(0.0f);
            for (int j = 1; j <= granularity; ++j)
            {
                float t = static_cast<float>(j) / static_cast<float>(granularity);
                FPoint sample(xCubics.At(s).Eval(t), yCubics.At(s).Eval(t));
                // Has to come before the sample is added, while the last stored sample is still
                // the previous one.
                segmentLength += static_cast<float>(Distance(sample, samples.At(samples.Count() - 1)));
                samples.Add(sample);
            }
        }
    }
    // Summed separately in float, so rounding may leave it slightly different from the sum of
    // segmentLengths; GetPointAt therefore also handles a distance that Locate cannot place.
    length = 0.0f;
    for (int i = 1; i < samples.Count(); ++i)
        length += static_cast<float>(Distance(samples.At(i), samples.At(i - 1)));
}

// Walks the segments, taking each length off the distance until it turns negative. With lengths 10
// and 20, a distance of 15 leaves 5, then -15, so the result is segment 1 at t = 5 / 20 = 0.25.
// Callers rule out negative distances first; when the segments run out it returns false and leaves
// segment and t alone.
bool NaturalCubicSpline::Locate(float distance, int& segment, float& t) const
{
    float u = distance;
    for (int s = 0; s < segmentLengths.Count(); ++s)
    {
        float segmentLength = segmentLengths.At(s);
        u = u - segmentLength;
        if (u < 0.0f)
        {
            // u was not negative before this segment, so its length is above 0.
            segment = s;
            t = (u + segmentLength) / segmentLength;
            return true;
        }
    }
    return false;
}

FPoint NaturalCubicSpline::EndPoint() const
{
    const SplinePoint& p = isClosed ? points.At(0) : points.At(points.Count() - 1);
    return FPoint(p.x, p.y);
}

// Falls back in order: the origin without points, the last control point without a curve, the
// first one for a negative distance, and EndPoint for a distance past the length or one that
// Locate cannot place.
FPoint NaturalCubicSpline::GetPointAt(float distance)
{
    if (points.Count() == 0)
        return FPoint(0.0, 0.0);
    if (samples.Count() == 0)
    {
        const SplinePoint& last = points.At(points.Count() - 1);
        return FPoint(last.x, last.y);
    }
    if (distance < 0.0f)
        return FPoint(points.At(0).x, points.At(0).y);
    int s = 0;
    float t = 0.0f;
    // A closed curve ends where it began, at its first control point.
    if (distance > length || !Locate(distance, s, t))
        return EndPoint();
    return FPoint(xCubics.At(s).Eval(t), yCubics.At(s).Eval(t));
}

FPoint NaturalCubicSpline::GetTangentAt(float distance)
{
    int s = 0;
    float t = 0.0f;
    // Written as a negated range so that a distance that is not a number is turned away too.
    if (xCubics.Count() == 0 || samples.Count() == 0 || !(distance >= 0.0f && distance <= length) ||
        !Locate(distance, s, t))
        return FPoint(0.0, 0.0);
    double dx = xCubics.At(s).Slope(t);
    double dy = yCubics.At(s).Slope(t);
    double norm = std::sqrt(dx * dx + dy * dy);
    // A zero slope stays the zero vector instead of being divided by zero.
    if (norm > 0.0)
    {
        dx /= norm;
        dy /= norm;
    }
    return FPoint(dx, dy);
}

void NaturalCubicSpline::SetClosed(bool closed)
{
    isClosed = closed;
    Rebuild();
}

bool NaturalCubicSpline::SetGranularity(int samplesPerSegment)
{
    if (samplesPerSegment < kSplineMinGranularity || samplesPerSegment > kSplineMaxGranularity)
        return false;
    granularity = samplesPerSegment;
    Rebuild();
    return true;
}

// Inserts a control point where the curve passes at t = 0.5, cut to whole coordinates. The curve
// is then solved anew through it, so its shape can shift a little.
void NaturalCubicSpline::SplitSegment(int segment)
{
    if (segment < 0 || segment >= GetSegmentCount())
        return;
    int x = TruncateToInt(xCubics.At(segment).Eval(0.5f));
    int y = TruncateToInt(yCubics.At(segment).Eval(0.5f));
    // After control point `segment`: for the closing segment of a closed curve that is the end
    // of the list, between the last point and the first.
    int at = segment + 1;
    points.Insert(at, SplinePoint{x, y});
    xValues.Insert(at, static_cast<float>(x));
    yValues.Insert(at, static_cast<float>(y));
    Rebuild();
}

void NaturalCubicSpline::RemovePoint(int index)
{
    if (index < 0 || index >= points.Count())
        return;
    points.RemoveAt(index);
    xValues.RemoveAt(index);
    yValues.RemoveAt(index);
    Rebuild();
}

// Keeps the closed flag and the granularity; Rebuild on the empty lists clears the cubics, samples
// and segment lengths.
void NaturalCubicSpline::Clear()
{
    points.Clear();
    xValues.Clear();
    yValues.Clear();
    length = 0.0f;
    Rebuild();
}

float NaturalCubicSpline::DistanceAlongAt(int x, int y)
{
    if (samples.Count() < 2)
        return 0.0f;
    FPoint target(x, y);
    // k names the piece ending at sample k, so the search begins at 1 and sample k - 1 is there
    // for the projection.
    int k = 1;
    double best = Distance(samples.At(1), target);
    for (int i = 2; i < samples.Count(); ++i)
    {
        double d = Distance(samples.At(i), target);
        if (d < best)
        {
            best = d;
            k = i;
        }
    }
    if (!(best < kSplineNearDistance))
        return 0.0f;
    // Subtracting 1 puts a sample on a boundary into the segment it ends. At granularity 20, k =
    // 45 gives s = 2 and r = 5: the lengths of segments 0 and 1 are added, then the pieces ending
    // at samples 41 to 44, then the share t of the piece from 44 to 45.
    int s = (k - 1) / granularity;
    int r = k - granularity * s;
    float t = SegmentParameter(samples.At(k - 1), samples.At(k), x, y);
    float along = 0.0f;
    for (int i = 0; i < s; ++i)
        along += segmentLengths.At(i);
    for (int j = granularity * s + 1; j <= granularity * s + r - 1; ++j)
        along += static_cast<float>(Distance(samples.At(j), samples.At(j - 1)));
    return along + t * static_cast<float>(Distance(samples.At(k), samples.At(k - 1)));
}

int NaturalCubicSpline::FindNearestPoint(int x, int y)
{
    int nearest = -1;
    double best = 0.0;
    FPoint target(x, y);
    for (int i = 0; i < points.Count(); ++i)
    {
        double d = Distance(FPoint(points.At(i).x, points.At(i).y), target);
        if (nearest < 0 || d < best)
        {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

// Returns the nearest sample's index divided by the granularity, not the index itself: sample 45
// at granularity 20 gives 2. When no sample lies within kSplineNearDistance the result is -1.
int NaturalCubicSpline::FindNearestSample(int x, int y)
{
    int nearest = -1;
    double best = 0.0;
    FPoint target(x, y);
    for (int i = 0; i < samples.Count(); ++i)
    {
        double d = Distance(samples.At(i), target);
        if (nearest < 0 || d < best)
        {
            best = d;
            nearest = i;
        }
    }
    if (nearest < 0 || !(best < kSplineNearDistance))
        return -1;
    return nearest / granularity;
}

SplinePoint NaturalCubicSpline::GetPoint(int index)
{
    if (index < 0 || index >= points.Count())
        return SplinePoint{};
    return points.At(index);
}

void NaturalCubicSpline::SetPoint(int index, int x, int y)
{
    if (index < 0 || index >= points.Count())
        return;
    points.At(index) = SplinePoint{x, y};
    xValues.At(index) = static_cast<float>(x);
    yValues.At(index) = static_cast<float>(y);
    Rebuild();
}

float NaturalCubicSpline::GetSegmentLength(int index)
{
    int segments = GetSegmentCount();
    if (index < 0)
        index = 0;
    if (index > segments)
        index = segments;
    float along = 0.0f;
    for (int j = 1; j <= granularity * index - 1; ++j)
        along += static_cast<float>(Distance(samples.At(j), samples.At(j - 1)));
    return along;
}

bool NaturalCubicSpline::LoadXml(Vesk::XMLParser* parser, Vesk::XMLElement* element)
{
    // Missing arguments empty the spline, whereas a parser that has already failed leaves it
    // untouched.
    if (parser == nullptr || element == nullptr)
    {
        Clear();
        return false;
    }
    if (parser->HasFailed())
        return false;
    SplineFile file{granularity, isClosed, {}};
    // The caller may already have read the spline's start element; if not, the loop below meets it
    // and reads the attributes there.
    if (element->mValue == kSplineElement)
        file.ReadAttributes(*element);
    Vesk::XMLElement e;
    while (parser->NextElement(&e))
    {
        if (e.mType == Vesk::XMLElement::TYPE_START && e.mValue == kPointElement)
        {
            const String* x = FindAttribute(e, u"x");
            const String* y = FindAttribute(e, u"y");
            if (x != nullptr && y != nullptr)
                file.points.push_back(SplinePoint{LeadingInt(*x), LeadingInt(*y)});
        }
        else if (e.mType == Vesk::XMLElement::TYPE_START && e.mValue == kSplineElement)
        {
            file.ReadAttributes(e);
        }
        else if (e.mType == Vesk::XMLElement::TYPE_END && e.mValue == kSplineElement)
        {
            // Stopping at the end element leaves the parser placed for whatever follows the spline
            // in a larger document.
            break;
        }
    }
    // A file broken part of the way, or asking for a curve it cannot have, is not taken in
    // part: the spline stays as it was.
    if (parser->HasFailed() || !file.Acceptable())
        return false;

    points.Clear();
    xValues.Clear();
    yValues.Clear();
    for (const SplinePoint& p : file.points)
    {
        points.Add(p);
        xValues.Add(static_cast<float>(p.x));
        yValues.Add(static_cast<float>(p.y));
    }
    // Set directly rather than through the setters, so the curve is solved once, after the points
    // and settings are all in place.
    granularity = file.granularity;
    isClosed = file.closed;
    Rebuild();
    return true;
}

// Only the control points and settings are written; the curve itself is rebuilt by LoadXml.
void NaturalCubicSpline::SaveXml(Vesk::XMLWriter* writer)
{
    if (writer == nullptr)
        return;
    writer->StartElement(kSplineElement);
    writer->WriteAttribute(u"isClosed", isClosed ? kTrue : String(u"false"));
    writer->WriteAttribute(u"granularity", granularity);
    for (const SplinePoint& p : points)
    {
        writer->StartElement(kPointElement);
        writer->WriteAttribute(u"x", p.x);
        writer->WriteAttribute(u"y", p.y);
        writer->StopElement();
    }
    writer->StopElement();
}

bool NaturalCubicSpline::SaveFile(std::string fileName)
{
    Vesk::XMLWriter writer;
    // The name is UTF-8: widened as such, a folder or file name outside ASCII survives.
    bool opened = writer.OpenFile(WidenString(fileName)) && !writer.HasFailed();
    if (opened)
        SaveXml(&writer);
    // Closed whether or not opening succeeded, and its result counts, so a failure reported only
    // at closing is passed on too.
    bool written = writer.CloseFile();
    return opened && written;
}

bool NaturalCubicSpline::LoadFile(std::string fileName)
{
    Vesk::XMLParser parser;
    if (!parser.OpenFile(fileName) || parser.HasFailed())
        return false;
    Vesk::XMLElement element;
    return LoadXml(&parser, &element);
}
