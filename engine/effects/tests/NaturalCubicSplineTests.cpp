// The natural cubic spline: the solutions (through every point, natural ends, smooth across the
// wrap of a closed curve), sampling and arc-length queries, editing, the refusals of too few
// points and of granularities out of range, debug drawing, and the XML file: its round trip,
// exact names, skipped points, and damaged files that leave the spline as it was.
#include "engine/effects/NaturalCubicSpline.h"

#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "framework/files/XMLParser.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Builds splines from short point lists with easily computed shapes and checks coefficients,
// samples, lengths, edits, drawing and XML loading against them. Spline sets the closed flag and
// then adds the points, and Points reads them back so that a whole list can be compared at once.
// Many expected counts rest on the default granularity of 24 samples per segment plus one final
// sample, so changing that default changes them. The file tests share a fixture that owns a
// scratch folder. Each test builds its own splines, so none depends on another's result.
NaturalCubicSpline Spline(const std::vector<SplinePoint>& points, bool closed = false)
{
    NaturalCubicSpline s;
    s.SetClosed(closed);
    for (const SplinePoint& p : points)
        s.AddPoint(p.x, p.y);
    return s;
}

// Evenly spaced points on one axis give a curve of constant speed, so every sample, length and
// tangent can be worked out by hand.
const std::vector<SplinePoint> kLine = {{0, 0}, {100, 0}, {200, 0}};
// Uneven spacing in both axes keeps the curve from collapsing into a straight line. The copy and
// file tests also use it as the content that must survive unchanged.
const std::vector<SplinePoint> kWave = {{0, 0}, {60, 80}, {150, -20}, {230, 40}, {300, 10}};

std::vector<SplinePoint> Points(NaturalCubicSpline& s)
{
    std::vector<SplinePoint> points;
    for (int i = 0; i < s.GetPointCount(); ++i)
        points.push_back(s.GetPoint(i));
    return points;
}

TEST(NaturalCubicSpline, StraightLineOfThreePoints)
{
    NaturalCubicSpline s = Spline(kLine);
    ASSERT_EQ(s.GetSegmentCount(), 2);
    for (int seg = 0; seg < 2; ++seg)
    {
        // A segment is a + b*t + c*t^2 + d*t^3 for t from 0 to 1. On this line a is the starting x
        // (0, then 100), b is the constant 100, and the bending terms vanish.
        EXPECT_FLOAT_EQ(s.GetXCubic(seg).a, 100.0f * seg);
        EXPECT_FLOAT_EQ(s.GetXCubic(seg).b, 100.0f);
        EXPECT_NEAR(s.GetXCubic(seg).c, 0.0f, 1e-4);
        EXPECT_NEAR(s.GetXCubic(seg).d, 0.0f, 1e-4);
    }
    // Two segments of 24 samples plus the end point: 2 * 24 + 1 = 49.
    ASSERT_EQ(s.GetSamples().Count(), 49);
    for (int i = 0; i < 49; ++i)
    {
        // Neighbouring samples are 200 / 48, about 4.17, apart, so sample 24 lands on the middle
        // point at x = 100.
        EXPECT_NEAR(s.GetSamples().At(i).x, 200.0 * i / 48, 1e-3) << i;
        EXPECT_EQ(s.GetSamples().At(i).y, 0.0);
    }
    EXPECT_NEAR(s.GetLength(), 200.0f, 1e-3);
    FPoint p = s.GetPointAt(50.0f);
    EXPECT_NEAR(p.x, 50.0, 1e-3);
    EXPECT_NEAR(p.y, 0.0, 1e-6);
    // The tangent has unit length: the cubic's slope here is 100, yet the result is (1, 0).
    EXPECT_EQ(s.GetTangentAt(50.0f), FPoint(1.0, 0.0));
    EXPECT_EQ(s.GetPointAt(-1.0f), FPoint(0.0, 0.0));
    EXPECT_EQ(s.GetPointAt(s.GetLength() + 1.0f), FPoint(200.0, 0.0));
    // Outside the curve a position is held at the nearer end, but the tangent becomes the zero
    // vector, so a caller cannot count on unit length there.
    EXPECT_EQ(s.GetTangentAt(-1.0f), FPoint(0.0, 0.0));
    EXPECT_EQ(s.GetTangentAt(s.GetLength() + 1.0f), FPoint(0.0, 0.0));
}

TEST(NaturalCubicSpline, ClosedLineReturnsToItsStart)
{
    NaturalCubicSpline s = Spline(kLine, true);
    // Closing adds a segment from the last point back to the first, giving 3 segments and 3 * 24 +
    // 1 = 73 samples.
    ASSERT_EQ(s.GetSegmentCount(), 3);
    ASSERT_EQ(s.GetSamples().Count(), 73);
    const FPoint& last = s.GetSamples().At(72);
    EXPECT_NEAR(last.x, 0.0, 1e-3);
    EXPECT_NEAR(last.y, 0.0, 1e-3);
    // Sample 48 = 2 * 24 ends the second segment, so it must be the third point, before the curve
    // turns back.
    EXPECT_NEAR(s.GetSamples().At(48).x, 200.0, 1e-3);
    // Past its end a closed curve is back at its first point.
    EXPECT_EQ(s.GetPointAt(s.GetLength() + 1.0f), FPoint(0.0, 0.0));
}

TEST(NaturalCubicSpline, OpenCurvePassesItsPointsWithNaturalEnds)
{
    NaturalCubicSpline s = Spline(kWave);
    int g = s.GetGranularity();
    ASSERT_EQ(s.GetSegmentCount(), 4);
    for (int i = 0; i < 5; ++i)
    {
        // Every g-th sample is the start of a segment and so a control point. For i = 4 this is
        // sample 96, the extra one that ends the curve.
        EXPECT_NEAR(s.GetSamples().At(i * g).x, kWave[i].x, 1e-3) << i;
        EXPECT_NEAR(s.GetSamples().At(i * g).y, kWave[i].y, 1e-3) << i;
    }
    // Four segments of an open curve meet at three joints, so the last segment has no successor to
    // compare with.
    for (int seg = 0; seg + 1 < 4; ++seg)
    {
        for (const SplineCubic* c : {&s.GetXCubic(seg), &s.GetYCubic(seg)})
        {
            // The address tells which axis c belongs to, so that an x cubic is compared with the
            // next x cubic and a y cubic with the next y cubic.
            const SplineCubic& next = c == &s.GetXCubic(seg) ? s.GetXCubic(seg + 1) : s.GetYCubic(seg + 1);
            // The slope at t = 1 is b + 2c + 3d. At t = 0 only b remains, so the next segment's b
            // must match it.
            EXPECT_NEAR(c->Slope(1.0f), next.b, 1e-2) << seg;
            // The second derivative is 2c + 6d*t: 2c + 6d at this segment's end against 2c at the
            // start of the next.
            EXPECT_NEAR(2 * c->c + 6 * c->d, 2 * next.c, 1e-2) << seg; // curvature
        }
    }
    // No curvature at either end.
    EXPECT_NEAR(s.GetXCubic(0).c, 0.0f, 1e-3);
    EXPECT_NEAR(s.GetYCubic(0).c, 0.0f, 1e-3);
    // The far end is t = 1 of the last segment, so d counts here too, while at the near end c
    // alone had to be zero.
    EXPECT_NEAR(2 * s.GetXCubic(3).c + 6 * s.GetXCubic(3).d, 0.0f, 1e-2);
    EXPECT_NEAR(2 * s.GetYCubic(3).c + 6 * s.GetYCubic(3).d, 0.0f, 1e-2);
}

TEST(NaturalCubicSpline, ClosedCurveIsSmoothAcrossItsWrap)
{
    NaturalCubicSpline s = Spline(kWave, true);
    ASSERT_EQ(s.GetSegmentCount(), 5);
    for (int seg = 0; seg < 5; ++seg)
    {
        // The modulo pairs segment 4 with segment 0, so the wrap is held to the same conditions as
        // the inner joints.
        int next = (seg + 1) % 5;
        EXPECT_NEAR(s.GetXCubic(seg).Eval(1.0f), s.GetXCubic(next).a, 1e-2) << seg;
        EXPECT_NEAR(s.GetYCubic(seg).Eval(1.0f), s.GetYCubic(next).a, 1e-2) << seg;
        EXPECT_NEAR(s.GetXCubic(seg).Slope(1.0f), s.GetXCubic(next).b, 1e-2) << seg;
        EXPECT_NEAR(s.GetYCubic(seg).Slope(1.0f), s.GetYCubic(next).b, 1e-2) << seg;
        EXPECT_NEAR(2 * s.GetYCubic(seg).c + 6 * s.GetYCubic(seg).d, 2 * s.GetYCubic(next).c, 1e-2) << seg;
    }
}

TEST(NaturalCubicSpline, FewerThanThreePointsAreNotSolved)
{
    NaturalCubicSpline s;
    List<float> two;
    two.Add(1.0f);
    two.Add(5.0f);
    List<SplineCubic> out;
    // The stale entry makes the check meaningful: a refused solve must empty the output list, not
    // just leave it untouched.
    out.Add(SplineCubic{});
    s.SolveOpen(two, out);
    EXPECT_EQ(out.Count(), 0);
    s.SolveClosed(two, out);
    EXPECT_EQ(out.Count(), 0);

    EXPECT_EQ(s.GetPointAt(10.0f), FPoint(0.0, 0.0));
    EXPECT_EQ(s.FindNearestPoint(0, 0), -1);
    // Two points are stored but give no segments or samples, even when closed. Every distance,
    // negative ones included, then yields the last point added.
    s = Spline({{10, 20}, {70, 20}}, true);
    EXPECT_EQ(s.GetSegmentCount(), 0);
    EXPECT_EQ(s.GetSamples().Count(), 0);
    EXPECT_EQ(s.GetLength(), 0.0f);
    for (float d : {-5.0f, 0.0f, 30.0f, 1000.0f})
        EXPECT_EQ(s.GetPointAt(d), FPoint(70.0, 20.0)) << d;
    EXPECT_EQ(s.GetTangentAt(10.0f), FPoint(0.0, 0.0));
    // With no curve to measure, the answer is 0, which is also the distance of the curve's start.
    // FindNearestSample tells the cases apart by returning -1.
    EXPECT_EQ(s.DistanceAlongAt(40, 20), 0.0f);
    EXPECT_EQ(s.FindNearestSample(40, 20), -1);
    EXPECT_EQ(s.GetSegmentLength(1), 0.0f);
}

TEST(NaturalCubicSpline, ArcLengthQueries)
{
    NaturalCubicSpline s = Spline(kLine);
    // The distance between neighbouring samples, about 4.17.
    float chord = 200.0f / 48.0f;
    EXPECT_EQ(s.GetSegmentLength(0), 0.0f);
    // The length is counted from the start of the curve, not of the segment, and ends one chord
    // before the point: about 95.83 for index 1 and 195.83 for index 2.
    EXPECT_NEAR(s.GetSegmentLength(1), 100.0f - chord, 1e-3);
    EXPECT_NEAR(s.GetSegmentLength(2), s.GetLength() - chord, 1e-3);
    EXPECT_EQ(s.GetSegmentLength(7), s.GetSegmentLength(2)); // clamped
    EXPECT_EQ(s.GetSegmentLength(-3), 0.0f);

    EXPECT_NEAR(s.DistanceAlongAt(50, 5), 50.0f, 1e-3);
    // Sample 36 is at x = 150 and sample 37 at about 154.17, so getting 151 takes a projection
    // onto the chord between them, not just the nearest sample's distance.
    EXPECT_NEAR(s.DistanceAlongAt(151, -10), 151.0f, 1e-3);
    EXPECT_EQ(s.DistanceAlongAt(50, 25), 0.0f); // farther than 20 from every sample

    EXPECT_EQ(s.FindNearestSample(100, 3), 1); // sample g, the end of segment 0
    // The result is a segment number, not a sample index: the nearest sample is number 10, at
    // about x = 41.67, which belongs to segment 0.
    EXPECT_EQ(s.FindNearestSample(40, 0), 0);
    EXPECT_EQ(s.FindNearestSample(40, 30), -1);
    // Unlike the sample search, this one has no distance limit. In x the query is 40 from point 1
    // and 60 from point 2.
    EXPECT_EQ(s.FindNearestPoint(140, 900), 1);
    EXPECT_EQ(s.FindNearestPoint(50, 0), 0); // a tie keeps the lower index
}

TEST(NaturalCubicSpline, ChordParameterAndDistance)
{
    NaturalCubicSpline s;
    FPoint a(10, 10);
    FPoint b(30, 10);
    // (15 - 10) / (30 - 10) = 0.25. The chord is horizontal, so the y of 40 has no influence.
    EXPECT_FLOAT_EQ(s.SegmentParameter(a, b, 15, 40), 0.25f);
    EXPECT_FLOAT_EQ(s.SegmentParameter(a, b, 50, 0), 2.0f); // not clamped
    // The result is a distance, not a point: the foot of the perpendicular is (15, 10), and 40 -
    // 10 = 30.
    EXPECT_FLOAT_EQ(s.ClosestPointOnSegment(a, b, 15, 40), 30.0f);
    EXPECT_EQ(s.SegmentParameter(a, a, 15, 40), 0.0f); // a chord of no length
    // With both ends equal, the distance to that one point remains: offsets 3 and 4 give 5.
    EXPECT_FLOAT_EQ(s.ClosestPointOnSegment(a, a, 13, 14), 5.0f);
}

TEST(NaturalCubicSpline, EditingRebuildsTheCurve)
{
    NaturalCubicSpline s = Spline(kLine);
    // The new point is taken from the middle of segment 1, x = 150, and inserted between its two
    // ends.
    s.SplitSegment(1);
    EXPECT_EQ(Points(s), (std::vector<SplinePoint>{{0, 0}, {100, 0}, {150, 0}, {200, 0}}));
    EXPECT_EQ(s.GetSamples().Count(), 3 * 24 + 1);
    s.RemovePoint(0);
    EXPECT_EQ(Points(s), (std::vector<SplinePoint>{{100, 0}, {150, 0}, {200, 0}}));
    EXPECT_NEAR(s.GetLength(), 100.0f, 1e-3);
    s.SetPoint(2, 300, 0);
    // The spacing is now uneven (100, 150, 300), but x still rises all the way, so the length
    // stays 300 - 100.
    EXPECT_NEAR(s.GetLength(), 200.0f, 1e-2);
    // Out of range: nothing happens.
    s.SetPoint(3, 1, 1);
    s.RemovePoint(-1);
    // Three open points have only segments 0 and 1.
    s.SplitSegment(2);
    EXPECT_EQ(s.GetPointCount(), 3);
    // A bad index reads as (0, 0), which cannot be told from a real point at the origin.
    EXPECT_EQ(s.GetPoint(5), (SplinePoint{0, 0}));

    // The closing segment of a closed curve splits at the end of the list.
    NaturalCubicSpline closed = Spline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    // Segment 3 runs from (0, 100) back to (0, 0). Its new point is appended as index 4, since
    // inserting it before index 0 would change where the curve starts.
    closed.SplitSegment(3);
    ASSERT_EQ(closed.GetPointCount(), 5);
    // Halfway down the left side, which bulges out past x = 0.
    EXPECT_LE(closed.GetPoint(4).x, 0);
    EXPECT_NEAR(closed.GetPoint(4).y, 50, 1);

    ASSERT_FALSE(s.SetGranularity(0));
    ASSERT_FALSE(s.SetGranularity(-4));
    ASSERT_FALSE(s.SetGranularity(kSplineMaxGranularity + 1));
    // A refused value leaves the previous granularity in force.
    EXPECT_EQ(s.GetGranularity(), 24);
    ASSERT_TRUE(s.SetGranularity(2));
    // An accepted value resamples at once: 2 segments * 2 + 1 = 5.
    EXPECT_EQ(s.GetSamples().Count(), 5);
    s.Clear();
    EXPECT_EQ(s.GetPointCount(), 0);
    EXPECT_EQ(s.GetSamples().Count(), 0);
    EXPECT_EQ(s.GetLength(), 0.0f);
}

TEST(NaturalCubicSpline, CopiesAreIndependent)
{
    NaturalCubicSpline s = Spline(kWave);
    NaturalCubicSpline copy;
    copy = s;
    s.AddPoint(400, 400);
    EXPECT_EQ(copy.GetPointCount(), 5);
    EXPECT_EQ(Points(copy), kWave);
    // The added point must lengthen only the source. Shared storage would make the two lengths
    // equal.
    EXPECT_LT(copy.GetLength(), s.GetLength());
}

TEST(NaturalCubicSpline, DebugDrawing)
{
    Vesk::MemoryImage image(nullptr);
    std::vector<std::uint32_t> black(64 * 32, 0xFF000000u);
    image.SetBits(black.data(), 64, 32);
    Vesk::Graphics g(&image);
    // Reads the row-major buffer without a bounds check, so x must stay within 0 to 63 and y
    // within 0 to 31. As onLine also looks one row up and down, its y must be 1 to 30.
    auto pixel = [&image](int x, int y) { return image.GetBits()[y * 64 + x]; };
    // Smoothed lines may cover a pixel only in part: the curve's colour shows in its blue.
    auto onLine = [&pixel](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            if ((pixel(x, y + dy) & 0xFFu) > 0x80u)
                return true;
        return false;
    };

    // Two points: one straight line between them, a square on each.
    NaturalCubicSpline two = Spline({{10, 20}, {50, 20}});
    two.DebugDraw(&g);
    EXPECT_EQ(pixel(9, 19), 0xFFAAFFAAu);
    // Halfway between the points, clear of both squares, so only the line can colour this spot.
    EXPECT_TRUE(onLine(30, 20));
    EXPECT_EQ(pixel(30, 25), 0xFF000000u);

    // A curve: its samples joined by lines.
    image.SetBits(black.data(), 64, 32);
    NaturalCubicSpline curve = Spline({{4, 4}, {30, 28}, {60, 4}});
    curve.DebugDraw(&g);
    FPoint mid = curve.GetPointAt(curve.GetLength() / 2.0f);
    EXPECT_TRUE(onLine(static_cast<int>(mid.x), static_cast<int>(mid.y)));
    // This pixel lies on the straight line between the first and last points; black shows that the
    // open curve was not joined back to its start.
    EXPECT_EQ(pixel(30, 4), 0xFF000000u);
    curve.DebugDraw(nullptr);

    // Points far beyond any screen are left out of the drawing; the near ones still show.
    image.SetBits(black.data(), 64, 32);
    NaturalCubicSpline far = Spline({{10, 10}, {50, 10}, {2147483647, -2147483647}});
    // Segment 1 leads from the near point (50, 10) to the far one, so this call meets the extreme
    // coordinates directly.
    far.DrawSegment(&g, 1);
    far.DebugDraw(&g);
    EXPECT_EQ(pixel(10, 10), 0xFFAAFFAAu);
    EXPECT_EQ(pixel(50, 10), 0xFFAAFFAAu);
}

// Spline files in a scratch folder.
class SplineFileTest : public ::testing::Test
{
protected:
    // Returns the full path of the written file, so a call can be passed straight to LoadFile.
    std::string Write(const std::string& name, const std::string& text)
    {
        return folder.Write(name, text).string();
    }

    Testing::TempFolder folder;
};

TEST_F(SplineFileTest, SavedSplineLoadsBack)
{
    NaturalCubicSpline s = Spline(kWave, true);
    // A value other than the default 24, so that a loader ignoring the attribute would be noticed.
    ASSERT_TRUE(s.SetGranularity(10));
    ASSERT_TRUE(s.SaveFile(folder.Str() + "track.xml"));
    std::string text = Testing::TempFolder::Read(folder.Path() / "track.xml");
    EXPECT_NE(text.find("isClosed=\"true\""), std::string::npos) << text;
    EXPECT_LT(text.find("isClosed"), text.find("granularity"));

    // Starts with a point of its own to show that loading replaces the points instead of adding to
    // them.
    NaturalCubicSpline loaded = Spline({{1, 1}});
    ASSERT_TRUE(loaded.LoadFile(folder.Str() + "track.xml"));
    EXPECT_EQ(Points(loaded), kWave);
    EXPECT_TRUE(loaded.IsClosed());
    EXPECT_EQ(loaded.GetGranularity(), 10);
    // Exact equality holds because the same points and granularity go through the same calculation
    // again.
    EXPECT_EQ(loaded.GetLength(), s.GetLength());
    EXPECT_EQ(loaded.GetSamples().Count(), s.GetSamples().Count());

    // A spline of fewer points than a curve needs is kept as it is too.
    NaturalCubicSpline two = Spline({{5, 6}, {7, 8}});
    ASSERT_TRUE(two.SaveFile(folder.Str() + "two.xml"));
    ASSERT_TRUE(loaded.LoadFile(folder.Str() + "two.xml"));
    EXPECT_EQ(Points(loaded), (std::vector<SplinePoint>{{5, 6}, {7, 8}}));
    // The target was closed with granularity 10 before this load. Both values change, so the file
    // must carry them even when they are the defaults.
    EXPECT_FALSE(loaded.IsClosed());
    EXPECT_EQ(loaded.GetGranularity(), 24);

    // Nowhere to write: false, and nothing left behind.
    EXPECT_FALSE(s.SaveFile(folder.Str() + "no/such/folder/track.xml"));
}

TEST_F(SplineFileTest, LoadsFromTheArchives)
{
    PakWriter writer;
    ASSERT_TRUE(
        writer.AddFile("Data\\Tracks\\map.xml",
                       "<NaturalCubicSpline isClosed=\"false\" granularity=\"4\"><Point x=\"1\" y=\"2\"/>"
                       "<Point x=\"3\" y=\"4\"/><Point x=\"5\" y=\"7\"/></NaturalCubicSpline>",
                       {}));
    ASSERT_TRUE(writer.WriteArchive(folder.Str() + "tracks.pak"));
    ASSERT_NE(GetPakPtr(), nullptr);
    ASSERT_TRUE(GetPakPtr()->AddPakFile(folder.Str() + "tracks.pak"));
    NaturalCubicSpline s;
    // The archive lookup ignores case: the entry was stored as Data\Tracks\map.xml.
    ASSERT_TRUE(s.LoadFile("data\\tracks\\MAP.xml"));
    EXPECT_EQ(Points(s), (std::vector<SplinePoint>{{1, 2}, {3, 4}, {5, 7}}));
    EXPECT_EQ(s.GetSamples().Count(), 9);
}

TEST_F(SplineFileTest, NamesAndValuesAreComparedExactly)
{
    NaturalCubicSpline s;
    // One file gathers the reading rules. "True" does not count as true, and numbers take an
    // optional space and sign and stop at the first other character, so " +6abc" is 6 and "7px" is
    // 7. A Point without y, the lower-case point, the Other element and the Point after the
    // closing tag are all passed over, leaving three points.
    ASSERT_TRUE(s.LoadFile(Write("a.xml", "<NaturalCubicSpline isClosed=\"True\" granularity=\" +6abc\">"
                                          "<Point x=\"1\" y=\"2\"/><Point x=\"3\"/><point x=\"9\" y=\"9\"/>"
                                          "<Point y=\"4\" x=\"-5\"/><Other/><Point x=\"7px\" y=\"8\"/>"
                                          "</NaturalCubicSpline><Point x=\"100\" y=\"100\"/>")));
    EXPECT_EQ(Points(s), (std::vector<SplinePoint>{{1, 2}, {-5, 4}, {7, 8}}));
    EXPECT_FALSE(s.IsClosed());
    EXPECT_EQ(s.GetGranularity(), 6);
    EXPECT_EQ(s.GetSamples().Count(), 2 * 6 + 1);

    // Attributes left out keep the spline's own.
    s.SetClosed(true);
    ASSERT_TRUE(
        s.LoadFile(Write("b.xml", "<NaturalCubicSpline><Point x=\"0\" y=\"0\"/></NaturalCubicSpline>")));
    EXPECT_TRUE(s.IsClosed());
    EXPECT_EQ(s.GetGranularity(), 6);
    // The points, unlike the attributes, are replaced: one remains, not the earlier three plus
    // one.
    EXPECT_EQ(s.GetPointCount(), 1);
}

TEST_F(SplineFileTest, DamagedFilesLeaveTheSplineAsItWas)
{
    const std::string fixtures = std::string(HM_SOURCE_DIR) + "/engine/effects/tests/fixtures/splines/";
    // Granularities of zero, below zero, without digits and too large for a 32-bit int, then a
    // file that breaks off inside an attribute. In the last a valid point comes first, so nothing
    // may reach the spline until the whole file has been read.
    std::vector<std::string> damaged = {
        Write("zero.xml",
              "<NaturalCubicSpline granularity=\"0\"><Point x=\"1\" y=\"1\"/></NaturalCubicSpline>"),
        Write("negative.xml", "<NaturalCubicSpline granularity=\"-3\"/>"),
        Write("none.xml", "<NaturalCubicSpline granularity=\"many\"/>"),
        Write("huge.xml", "<NaturalCubicSpline granularity=\"99999999999\"/>"),
        Write("cut.xml", "<NaturalCubicSpline><Point x=\"1\" y=\"2\"/><Point x=\"3"),
    };
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
        damaged.push_back(entry.path().string());
    // Five files are written above, so more than five proves that the fixture folder supplied at
    // least one.
    ASSERT_GT(damaged.size(), 5u);
    for (const std::string& file : damaged)
    {
        NaturalCubicSpline s = Spline(kWave);
        EXPECT_FALSE(s.LoadFile(file)) << file;
        EXPECT_EQ(Points(s), kWave) << file;
        EXPECT_EQ(s.GetGranularity(), 24) << file;
    }

    NaturalCubicSpline s = Spline(kWave);
    EXPECT_FALSE(s.LoadFile(folder.Str() + "absent.xml"));
    EXPECT_EQ(Points(s), kWave);
    // Nothing to read from clears the spline.
    EXPECT_FALSE(s.LoadXml(nullptr, nullptr));
    EXPECT_EQ(s.GetPointCount(), 0);
}

TEST_F(SplineFileTest, ReadsFromAGivenElement)
{
    // A spline inside a larger file: its caller has met the start tag already.
    std::string path =
        Write("level.xml", "<Level><NaturalCubicSpline isClosed=\"true\" granularity=\"3\">"
                           "<Point x=\"0\" y=\"0\"/><Point x=\"10\" y=\"0\"/><Point x=\"5\" y=\"9\"/>"
                           "</NaturalCubicSpline><Point x=\"1\" y=\"1\"/></Level>");
    Vesk::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(path));
    Vesk::XMLElement element;
    // Stops with element holding the spline's start tag. LoadXml needs it for the attributes, as
    // the parser has already moved past it.
    while (parser.NextElement(&element) && element.mValue != u"NaturalCubicSpline")
    {
    }
    NaturalCubicSpline s;
    ASSERT_TRUE(s.LoadXml(&parser, &element));
    EXPECT_TRUE(s.IsClosed());
    EXPECT_EQ(s.GetGranularity(), 3);
    EXPECT_EQ(s.GetPointCount(), 3);
    // Closed, three points make three segments: 3 * 3 + 1 = 10.
    EXPECT_EQ(s.GetSamples().Count(), 10);
    // The reader stopped at the spline's end: the rest is the caller's.
    ASSERT_TRUE(parser.NextElement(&element));
    // Stopping before the spline's end tag would give that tag here, and reading too far would
    // lose this Point.
    EXPECT_EQ(element.mValue, u"Point");
}

} // namespace
