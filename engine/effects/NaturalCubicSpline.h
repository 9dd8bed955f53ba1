// NaturalCubicSpline: a curve through a list of integer control points, a natural cubic spline
// solved separately for x and y, open or closed, sampled into a polyline at a fixed number of
// samples per segment and addressed by arc length along that polyline. The game's tracks are
// splines: the level map's points, the clock's track, walkers' tracks, flights and the coin,
// star and time trails. Splines are kept in small XML files:
//
//   <NaturalCubicSpline isClosed="false" granularity="24">
//       <Point x="10" y="20"/> ...
//   </NaturalCubicSpline>
//
// Every change of the control points, the closed flag or the granularity rebuilds the curve, so
// readers always see coefficients, samples and lengths that match the points. With fewer than
// three control points there is no curve: positions fall back to the control points, tangents
// are (0, 0) and the length is 0. Splines belong to the main thread.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"

#include <string>

namespace Vesk
{
class Graphics;
class XMLElement;
class XMLParser;
class XMLWriter;
} // namespace Vesk

// Samples per segment of a new spline, and the range a granularity must lie in: a file may ask
// for no more than the upper bound.
inline constexpr int kSplineDefaultGranularity = 24;
inline constexpr int kSplineMinGranularity = 1;
inline constexpr int kSplineMaxGranularity = 1000;
// A spline file whose curve would need more samples than this is refused.
inline constexpr int kSplineMaxFileSamples = 1 << 20;
// Control points of a spline file lie within this distance of the origin on each axis: the
// curve keeps its control values in single precision, which holds every whole number up to here.
// The debug drawing leaves out whatever lies farther.
inline constexpr int kSplineMaxCoordinate = 1 << 24;
// The nearest-sample queries answer only within this distance of the curve.
inline constexpr double kSplineNearDistance = 20.0;

struct SplinePoint
{
    int x = 0;
    int y = 0;

    bool operator==(const SplinePoint&) const = default;
};

// a + b t + c t² + d t³ over one segment, t in 0..1.
struct SplineCubic
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    float Eval(float t) const { return ((d * t + c) * t + b) * t + a; }
    // b + 2 c t + 3 d t².
    float Slope(float t) const { return (3.0f * d * t + 2.0f * c) * t + b; }
};

class NaturalCubicSpline
{
public:
    NaturalCubicSpline() = default;
    NaturalCubicSpline(const NaturalCubicSpline&) = default;
    NaturalCubicSpline& operator=(const NaturalCubicSpline&) = default;
    virtual ~NaturalCubicSpline() = default;

    // The coefficients of each segment through the values, into out (emptied first). Fewer than
    // three values have no curve: out stays empty.
    virtual void SolveOpen(const List<float>& values, List<SplineCubic>& out);
    // The same for a closed curve, with a closing segment from the last value back to the first.
    virtual void SolveClosed(const List<float>& values, List<SplineCubic>& out);
    // The parameter of the projection of (px, py) onto the line through a and b: 0 at a, 1 at b,
    // not clamped; 0 when a and b are the same point.
    virtual float SegmentParameter(const FPoint& a, const FPoint& b, int px, int py);
    // The distance from (px, py) to the line through a and b.
    virtual float ClosestPointOnSegment(const FPoint& a, const FPoint& b, int px, int py);

    // Control points as small squares, the sampled curve as lines (straight lines between the
    // control points while there is no curve).
    virtual void DebugDraw(Vesk::Graphics* g);
    virtual void DrawControlPoint(Vesk::Graphics* g, int index, int size);
    virtual void DrawSegment(Vesk::Graphics* g, int segment);

    virtual void AddPoint(int x, int y);
    virtual void Rebuild();
    // The point at the arc length along the curve: before its start the first control point,
    // past its end the end of the curve; without a curve the last control point, or (0, 0)
    // without points.
    virtual FPoint GetPointAt(float distance);
    // The unit direction of the curve at the arc length; (0, 0) outside the curve.
    virtual FPoint GetTangentAt(float distance);
    virtual int GetPointCount() { return points.Count(); }
    virtual int GetSegmentCount() { return xCubics.Count(); }
    virtual float GetLength() { return length; }
    virtual void SetClosed(bool closed);
    virtual bool IsClosed() { return isClosed; }
    virtual int GetGranularity() { return granularity; }
    // A granularity outside kSplineMinGranularity..kSplineMaxGranularity is refused: false, and
    // the spline stays as it is.
    virtual bool SetGranularity(int samplesPerSegment);
    // Adds a control point in the middle of the segment (between its two control points).
    virtual void SplitSegment(int segment);
    virtual void RemovePoint(int index);
    virtual void Clear();
    // The arc length of the curve's point nearest to (x, y); 0 when no sample lies within
    // kSplineNearDistance.
    virtual float DistanceAlongAt(int x, int y);
    // The control point nearest to (x, y), at any distance; -1 without points.
    virtual int FindNearestPoint(int x, int y);
    // The segment of the sample nearest to (x, y) (its index divided by the granularity); -1
    // when no sample lies within kSplineNearDistance.
    virtual int FindNearestSample(int x, int y);
    // (0, 0) for an index outside the points.
    virtual SplinePoint GetPoint(int index);
    virtual void SetPoint(int index, int x, int y);
    // The arc length to control point index (clamped to 0..segments) less the last chord before
    // it: where a walker heading for that control point stops.
    virtual float GetSegmentLength(int index);

    // Reads a spline from the parser: the attributes of "NaturalCubicSpline" (of the element
    // given, or met on the way) and every "Point" with both "x" and "y", up to the end of
    // "NaturalCubicSpline". Names and values are compared exactly. A damaged file (the parser
    // failed, a granularity outside its range, a point beyond kSplineMaxCoordinate, a curve of
    // too many samples) is refused: false, and the spline keeps what it had.
    virtual bool LoadXml(Vesk::XMLParser* parser, Vesk::XMLElement* element);
    virtual void SaveXml(Vesk::XMLWriter* writer);
    // Writes the spline file (UTF-8 name) whole or not at all; false when it could not.
    virtual bool SaveFile(std::string fileName);
    // Reads the spline file through the archives or as a loose file. False, and the spline kept
    // as it was, when the file is missing, unreadable or refused.
    virtual bool LoadFile(std::string fileName);

    // The sampled curve: 1 + segments x granularity points, or none without a curve.
    const List<FPoint>& GetSamples() const { return samples; }
    const SplineCubic& GetXCubic(int segment) const { return xCubics.At(segment); }
    const SplineCubic& GetYCubic(int segment) const { return yCubics.At(segment); }

private:
    // The segment holding the arc length and the cubic parameter in it; false when none does.
    bool Locate(float distance, int& segment, float& t) const;
    // The end point of the curve: the last control point, or the first of a closed curve.
    FPoint EndPoint() const;

    List<SplineCubic> yCubics;
    List<SplineCubic> xCubics;
    List<float> xValues;
    List<float> yValues;
    List<SplinePoint> points;
    List<FPoint> samples;
    List<float> segmentLengths;
    float length = 0.0f;
    int granularity = kSplineDefaultGranularity;
    bool isClosed = false;
};
