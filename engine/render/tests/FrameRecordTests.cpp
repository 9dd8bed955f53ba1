// Recorded frames compared: the changed areas are the places of the triangles that one record
// lacks, wherever they come in the order; and what a recorded frame hides under its opaque
// pictures: which quads paint a part of their picture over whole (at their size or scaled,
// mirrored, filtered or not, but never turned, tinted translucent or added), the changed areas
// that leave out what the pictures at the frame's end paint over, and frames drawn again only
// within those areas that meet the frame drawn directly, in a memory image and through the 3D
// stand-in.
#include "engine/render/FrameRecord.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"

#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The puff's side: large enough that a cover taking in a part of it cuts its area.
constexpr int kPuff = 40;
// Where the scene draws: only these pixels are put back and compared.
constexpr Vesk::Rect<int> kScene{120, 80, 360, 280};

// A picture with a see-through margin of two texels, a translucent rim of one and an opaque
// middle whose texels all differ.
std::unique_ptr<Vesk::MemoryImage> Framed(int width, int height)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
            const std::uint32_t alpha = edge < 2 ? 0 : edge == 2 ? 160 : 255;
            pixels.push_back(alpha << 24 | static_cast<std::uint32_t>(x * 41 % 256) << 16 |
                             static_cast<std::uint32_t>(y * 67 % 256) << 8 |
                             static_cast<std::uint32_t>((x * y) % 256));
        }
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), width, height);
    return image;
}

// A translucent square of changing colours.
std::unique_ptr<Vesk::MemoryImage> Puff(int side)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels.push_back(0xB0000000u | static_cast<std::uint32_t>(x * 13 % 256) << 16 |
                             static_cast<std::uint32_t>(200 - y * 5) << 8 | 0x40u);
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), side, side);
    return image;
}

struct CoverCase
{
    const char* name;
    FRect dest;  // of the framed picture
    Matrix turn; // about its centre
    bool filtered;
    Color colour;
    bool added;
    bool hides; // what lies under its middle
};

const CoverCase kCases[] = {
    {"at its size on whole pixels",
     {200.0, 150.0, 200.0, 140.0},
     Matrix::Identity,
     false,
     Color::White,
     false,
     true},
    {"filtered between texel centres",
     {200.37, 150.61, 200.0, 140.0},
     Matrix::Identity,
     true,
     Color::White,
     false,
     true},
    {"enlarged", {190.5, 140.25, 260.0, 170.0}, Matrix::Identity, true, Color::White, false, true},
    {"mirrored",
     {200.0, 150.5, 200.0, 140.0},
     Matrix::Scaling(-1.0f, 1.0f, 1.0f),
     true,
     Color::White,
     false,
     true},
    {"upside down and smaller",
     {210.25, 160.0, 150.0, 100.0},
     Matrix::Scaling(1.0f, -1.0f, 1.0f),
     false,
     Color::White,
     false,
     true},
    {"tinted at full opacity",
     {200.0, 150.0, 200.0, 140.0},
     Matrix::Identity,
     true,
     Color(0.5f, 1.0f, 0.2f, 1.0f),
     false,
     true},
    {"translucent",
     {200.0, 150.0, 200.0, 140.0},
     Matrix::Identity,
     false,
     Color(1.0f, 1.0f, 1.0f, 0.99f),
     false,
     false},
    {"added", {200.0, 150.0, 200.0, 140.0}, Matrix::Identity, false, Color::White, true, false},
    {"turned", {200.0, 150.0, 200.0, 140.0}, Matrix::RotationZ(0.02f), true, Color::White, false, false},
};

struct Pictures
{
    std::unique_ptr<Vesk::MemoryImage> framed = Framed(200, 140);
    std::unique_ptr<Vesk::MemoryImage> puff = Puff(kPuff);
};

// A grey ground, the puff at (x, y) in a colour that changes with the frame, the framed picture
// as the case draws it, and a translucent strip over its lower edge.
void DrawScene(Graphics& g, const Pictures& pictures, const CoverCase& c, float x, float y, int frame)
{
    g.FillRect(FRect(kScene.x, kScene.y, kScene.width, kScene.height), Color(0.4f, 0.4f, 0.45f, 1.0f));
    g.PushFilter(kFilterLinear);
    const float shade = 0.5f + 0.05f * static_cast<float>(frame % 10);
    DrawImageRect(g, pictures.puff.get(), FRect(x, y, kPuff, kPuff), Matrix::Identity,
                  Color(shade, 1.0f, 1.0f - shade, 0.9f));
    g.PopFilter();
    g.PushFilter(c.filtered ? kFilterLinear : kFilterPoint);
    if (c.added)
        g.PushAdditiveDrawMode();
    DrawImageRect(g, pictures.framed.get(), c.dest, c.turn, c.colour);
    if (c.added)
        g.PopDrawMode();
    g.PopFilter();
    g.FillRect(FRect(c.dest.x - 10.0, c.dest.y + c.dest.height - 12.0, 60.0, 20.0),
               Color(0.0f, 0.2f, 0.0f, 0.5f));
    g.Flush();
}

// A target the scene is drawn onto: put back to black, read back, and how a frame ends on it.
struct Target
{
    std::string name;
    Vesk::VeskAppBase* app = nullptr;
    Vesk::Image* image = nullptr;
    std::function<void()> reset;
    std::function<std::vector<std::uint32_t>()> read;
    std::function<void()> endFrame = [] {};
    std::uint32_t compared = 0xFFFFFFFF;
};

// The changed areas between consecutive frames of the case, with the puff at each place: the
// frames are recorded, each drawn within the areas onto the frame before it, and each must come
// out as the frame drawn directly onto a fresh target.
std::vector<std::vector<Vesk::Rect<int>>> DrawFramesInPart(const Target& target, const CoverCase& c,
                                                           const std::vector<FPoint>& places)
{
    Pictures pictures;
    // One context for every frame, as the game keeps one: its white picture is the same in all.
    Graphics g(target.app);
    FrameRecord records[2];
    std::vector<std::vector<Vesk::Rect<int>>> changed;
    for (std::size_t i = 0; i < places.size(); ++i)
    {
        const auto x = static_cast<float>(places[i].x);
        const auto y = static_cast<float>(places[i].y);
        const int frame = static_cast<int>(i);
        target.reset();
        {
            Vesk::Graphics context(target.image);
            Testing::BeginScreenFrame(g, &context);
            DrawScene(g, pictures, c, x, y, frame);
            g.EndDraw();
        }
        target.endFrame();
        const std::vector<std::uint32_t> direct = target.read();

        // The frame before, drawn whole, then this one within what changed.
        target.reset();
        FrameRecord& before = records[i % 2];
        FrameRecord& now = records[1 - i % 2];
        for (int step = 0; step < 2; ++step)
        {
            FrameRecord& made = step == 0 ? before : now;
            made.Clear();
            Vesk::Graphics context(target.image);
            Testing::BeginScreenFrame(g, &context);
            g.BeginRecording(&made);
            if (step == 0 && i > 0)
                DrawScene(g, pictures, c, static_cast<float>(places[i - 1].x),
                          static_cast<float>(places[i - 1].y), frame - 1);
            else
                DrawScene(g, pictures, c, x, y, frame);
            g.StopRecording();
            if (step == 0)
            {
                g.DrawRecord(made, nullptr);
            }
            else
            {
                changed.push_back(FrameRecord::ChangedAreas(before, now));
                for (const Vesk::Rect<int>& area : changed.back())
                    g.DrawRecord(made, &area);
            }
            g.EndDraw();
            target.endFrame();
        }
        const std::vector<std::uint32_t> inPart = target.read();
        int differing = 0;
        for (std::size_t p = 0; p < direct.size(); ++p)
        {
            if ((direct[p] & target.compared) == (inPart[p] & target.compared))
                continue;
            if (differing++ < 3)
                ADD_FAILURE() << target.name << ", " << c.name << ", puff at (" << x << ", " << y
                              << "): pixel (" << kScene.x + static_cast<int>(p) % kScene.width << ", "
                              << kScene.y + static_cast<int>(p) / kScene.width << ") " << std::hex
                              << inPart[p] << " drawn in part, " << direct[p] << " directly";
        }
        EXPECT_EQ(differing, 0) << target.name << ", " << c.name;
    }
    return changed;
}

// Places of the puff that cross every edge of the picture, then two under its middle.
std::vector<FPoint> Sweep(const FRect& dest)
{
    std::vector<FPoint> places;
    for (double x = dest.x - kPuff - 3.3; x < dest.x + dest.width + 3.0; x += 6.1)
        places.emplace_back(x, dest.y - kPuff +
                                   (x - dest.x + kPuff) * (dest.height + kPuff) / (dest.width + kPuff));
    for (double y = dest.y + dest.height + 3.0; y > dest.y - kPuff - 3.0; y -= 5.7)
        places.emplace_back(dest.x + dest.width - kPuff / 2 - 0.4, y);
    places.emplace_back(dest.x + dest.width / 2 - kPuff / 2, dest.y + dest.height / 2 - kPuff / 2);
    places.emplace_back(dest.x + dest.width / 2 - kPuff / 2 + 3.5,
                        dest.y + dest.height / 2 - kPuff / 2 + 2.0);
    return places;
}

void CheckCases(const Target& target)
{
    for (const CoverCase& c : kCases)
    {
        const std::vector<std::vector<Vesk::Rect<int>>> changed = DrawFramesInPart(target, c, Sweep(c.dest));
        // The last move lies wholly under the picture's middle: hidden there, drawn elsewhere.
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.back().empty(), c.hides) << target.name << ", " << c.name;
    }
}

// The rows of the scene's part of a picture, each handed on with its number.
template <typename Body> void SceneRows(std::uint32_t* pixels, std::ptrdiff_t pitch, Body body)
{
    for (int y = kScene.y; y < kScene.y + kScene.height; ++y)
        body(pixels + y * pitch + kScene.x, y - kScene.y);
}

std::vector<std::uint32_t> ReadScene(std::uint32_t* pixels, std::ptrdiff_t pitch)
{
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kScene.width) * kScene.height);
    SceneRows(pixels, pitch, [&](const std::uint32_t* row, int y) {
        std::copy_n(row, kScene.width, picture.data() + y * kScene.width);
    });
    return picture;
}

TEST(FrameCovers, OpaquePicturesHideWhatChangesUnderThemInAMemoryImage)
{
    Vesk::MemoryImage screen(nullptr);
    const std::vector<std::uint32_t> black(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
    screen.SetBits(black.data(), kWidth, kHeight);
    Target target;
    target.name = "memory image";
    target.image = &screen;
    target.reset = [&] {
        SceneRows(screen.GetBits(), kWidth,
                  [](std::uint32_t* row, int) { std::fill_n(row, kScene.width, 0xFF000000u); });
        screen.BitsChanged();
    };
    target.read = [&] { return ReadScene(screen.GetBits(), kWidth); };
    CheckCases(target);
}

TEST(FrameCovers, OpaquePicturesHideWhatChangesUnderThemThroughThreeD)
{
    Testing::DisplayHarness harness(Testing::k888, kWidth, kHeight, 0, 0, 1024, 768);
    harness.display->is3D = true;
    ASSERT_EQ(harness.InitWindowed(), 0) << harness.display->errorText;
    Vesk::DDImage* screen = harness.display->GetScreenImage();
    ASSERT_TRUE(screen->DrawsThrough3D());
    Platform::IDirectDrawSurface* surface = harness.display->drawSurface;
    auto locked = [&](auto use) {
        Platform::DDSURFACEDESC desc;
        desc.dwSize = Platform::kDDSurfaceDescSize;
        EXPECT_EQ(surface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT, nullptr), 0);
        auto result = use(static_cast<std::uint32_t*>(desc.lpSurface), desc.lPitch / 4);
        surface->Unlock(nullptr);
        return result;
    };
    Target target;
    target.name = "3D";
    target.app = &harness.app;
    target.image = screen;
    target.reset = [&] {
        locked([](std::uint32_t* pixels, std::ptrdiff_t pitch) {
            SceneRows(pixels, pitch,
                      [](std::uint32_t* row, int) { std::fill_n(row, kScene.width, 0xFF000000u); });
            return 0;
        });
    };
    target.read = [&] {
        return locked([](std::uint32_t* pixels, std::ptrdiff_t pitch) { return ReadScene(pixels, pitch); });
    };
    target.endFrame = [&] { harness.display->renderer->Flush(); };
    target.compared = 0xFFFFFF;
    CheckCases(target);
}

TEST(FrameRecordComparison, ChangedAreasAreThePlacesOfTheTrianglesOneRecordLacks)
{
    Vesk::MemoryImage screen(nullptr);
    const std::vector<std::uint32_t> black(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
    screen.SetBits(black.data(), kWidth, kHeight);
    Graphics g(nullptr);
    // Translucent bars of 10 x 60 pixels on a row, 40 apart (far enough for areas of their own),
    // with the given ones left out, moved down by 3 pixels, in another colour or drawn twice.
    struct Row
    {
        std::vector<int> left, moved, recoloured, doubled;
    };
    auto record = [&](FrameRecord& made, const Row& row) {
        made.Clear();
        Vesk::Graphics context(&screen);
        Testing::BeginScreenFrame(g, &context);
        g.BeginRecording(&made);
        for (int i = 0; i < 18; ++i)
        {
            auto is = [i](const std::vector<int>& list) {
                return std::find(list.begin(), list.end(), i) != list.end();
            };
            if (is(row.left))
                continue;
            const double y = is(row.moved) ? 103.0 : 100.0;
            for (int times = is(row.doubled) ? 2 : 1; times > 0; --times)
                g.FillRect(FRect(20.0 + 40.0 * i, y, 10.0, 60.0),
                           Color(1.0f, 1.0f, is(row.recoloured) ? 0.0f : 1.0f, 0.5f));
        }
        g.StopRecording();
        g.EndDraw();
    };
    // The box of bar i, moved down by dy, with the pixels kept about it for the corners' rounding.
    auto box = [](int i, int dy) { return Vesk::Rect<int>(18 + 40 * i, 98 + dy, 14, 64); };
    struct Case
    {
        const char* name;
        Row before, after;
        std::vector<Vesk::Rect<int>> areas;
    };
    const Case cases[] = {
        {"the same bars", {}, {}, {}},
        {"one left out in the middle", {}, {{7}, {}, {}, {}}, {box(7, 0)}},
        {"one put in, another taken out", {{3}, {}, {}, {}}, {{12}, {}, {}, {}}, {box(3, 0), box(12, 0)}},
        {"the first and the last in another colour", {}, {{}, {}, {0, 17}, {}}, {box(0, 0), box(17, 0)}},
        {"two moved", {}, {{}, {5, 9}, {}, {}}, {box(5, 0).Union(box(5, 3)), box(9, 0).Union(box(9, 3))}},
        // The second drawing matches a triangle of the other record, but not in its place.
        {"one drawn twice, then once", {{}, {}, {}, {6}}, {}, {box(6, 0)}},
        {"another one drawn twice", {{}, {}, {}, {4}}, {{}, {}, {}, {11}}, {box(4, 0), box(11, 0)}},
        // Among others that change, with nothing to match: the script is found among the rest.
        {"others drawn twice, between bars in other colours",
         {{}, {}, {1, 2}, {11}},
         {{}, {}, {15}, {6}},
         {box(1, 0).Union(box(2, 0)), box(6, 0), box(11, 0), box(15, 0)}},
    };
    for (const Case& c : cases)
    {
        FrameRecord before, after;
        record(before, c.before);
        record(after, c.after);
        std::vector<Vesk::Rect<int>> areas = FrameRecord::ChangedAreas(before, after);
        auto order = [](const Vesk::Rect<int>& p, const Vesk::Rect<int>& q) { return p.x < q.x; };
        std::sort(areas.begin(), areas.end(), order);
        EXPECT_EQ(areas, c.areas) << c.name;
    }
}

TEST(FrameCovers, OnlyTheFramesEndCountsAndACoverThatChangesIsDrawn)
{
    Pictures pictures;
    const CoverCase& c = kCases[0];
    Vesk::MemoryImage screen(nullptr);
    const std::vector<std::uint32_t> black(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
    screen.SetBits(black.data(), kWidth, kHeight);
    Graphics g(nullptr);
    auto record = [&](FrameRecord& made, const std::function<void(Graphics&)>& draw) {
        Vesk::Graphics context(&screen);
        Testing::BeginScreenFrame(g, &context);
        g.BeginRecording(&made);
        draw(g);
        g.StopRecording();
        g.EndDraw();
    };
    const FPoint middle(c.dest.x + 50.0, c.dest.y + 30.0);
    auto puff = [&](Graphics& g, const FPoint& at, float alpha) {
        DrawImageRect(g, pictures.puff.get(), FRect(at.x, at.y, 16.0, 16.0), Matrix::Identity,
                      Color(1.0f, 1.0f, 1.0f, alpha));
    };
    auto framed = [&](Graphics& g, const FRect& dest) {
        DrawImageRect(g, pictures.framed.get(), dest, Matrix::Identity, Color::White);
    };

    // A puff that changes over the picture is drawn, though the picture would hide one under it.
    FrameRecord a, b;
    record(a, [&](Graphics& g) {
        framed(g, c.dest);
        puff(g, middle, 0.5f);
    });
    record(b, [&](Graphics& g) {
        framed(g, c.dest);
        puff(g, middle, 0.6f);
    });
    EXPECT_FALSE(FrameRecord::ChangedAreas(a, b).empty());

    // The picture itself moves: its old and new places are drawn, with what lies under them.
    record(a, [&](Graphics& g) {
        puff(g, middle, 0.5f);
        framed(g, c.dest);
    });
    record(b, [&](Graphics& g) {
        puff(g, middle, 0.6f);
        framed(g, FRect(c.dest.x + 1.0, c.dest.y, c.dest.width, c.dest.height));
    });
    const std::vector<Vesk::Rect<int>> moved = FrameRecord::ChangedAreas(a, b);
    ASSERT_FALSE(moved.empty());
    const Vesk::Rect<int> puffMiddle(static_cast<int>(middle.x) + 8, static_cast<int>(middle.y) + 8, 1, 1);
    bool drawsThePuff = false;
    for (const Vesk::Rect<int>& area : moved)
        drawsThePuff = drawsThePuff || area.Intersection(puffMiddle) == puffMiddle;
    EXPECT_TRUE(drawsThePuff);

    // Under the picture at the end, a change of the puff alone is hidden; the record keeps the
    // picture's cover, which a part taken from it and one appended to another keep as well.
    record(a, [&](Graphics& g) {
        puff(g, middle, 0.5f);
        framed(g, c.dest);
    });
    record(b, [&](Graphics& g) {
        puff(g, middle, 0.6f);
        framed(g, c.dest);
    });
    EXPECT_TRUE(FrameRecord::ChangedAreas(a, b).empty());
    ASSERT_EQ(b.Covers().size(), 1u);
    const FrameRecord::Cover cover = b.Covers()[0];
    // The opaque middle, the texels from 3 to 196 across and to 136 down, less a pixel at each edge.
    EXPECT_EQ(cover.area, Vesk::Rect<int>(204, 154, 192, 132));
    FrameRecord part;
    part.KeepFrom(b, FrameRecord::Mark{1, 0});
    ASSERT_EQ(part.Covers().size(), 1u);
    EXPECT_EQ(part.Covers()[0].firstItem, cover.firstItem - 2);
    FrameRecord joined = a;
    joined.Append(b);
    ASSERT_EQ(joined.Covers().size(), 2u);
    EXPECT_EQ(joined.Covers()[1].firstItem, cover.firstItem + 4);

    // Two triangles on the box's corners that do not make its two halves leave a part of it open.
    record(b, [&](Graphics& g) {
        Vertex corners[6];
        const float left = 200.0f, top = 150.0f, right = 400.0f, bottom = 290.0f;
        const float at[6][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {left, bottom, 0, 1},
                                {left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}};
        for (int i = 0; i < 6; ++i)
        {
            corners[i].x = at[i][0];
            corners[i].y = at[i][1];
            corners[i].u = at[i][2];
            corners[i].v = at[i][3];
        }
        g.DrawVertices(pictures.framed.get(), corners, 2);
    });
    EXPECT_TRUE(b.Covers().empty());
}

} // namespace
